// A query object for one network interface.
#pragma once

#include <net/if.h>

#include <cstdint>
#include <string>

#include "platform/zelcommon/files.h"

// Open a socket and set a name first. Where a query answers an int that is no value of the
// interface's, 1 is success and 0 is failure, which leaves the argument unchanged.
class RawSocket {
 public:
  static constexpr uint16_t kNoFlags = 0xFFFF;

  // Closes an open socket first. Returns the descriptor, negative on failure.
  int Open(int domain, int type, int protocol);
  // The result of close(); 0 when no socket was open.
  int Close() { return fd.Close(); }

  // Keeps the first 15 characters, and returns them.
  const char* SetName(const char* interfaceName);

  // Issues an interface ioctl on the request block; negative on failure.
  int ifr_ioctl_request(int code);

  uint16_t GetFlags();  // kNoFlags on failure
  int GetMetric();      // 0 on failure
  int GetMTU();         // 0 on failure
  // The hardware map; the one read last when the query fails.
  const ifmap& GetMap();
  int GetIPAddress(std::string& address);
  int GetHardwareAddress(std::string& address);

  // Linux keeps these in the hardware map, so there is nothing to do for them.
  int GetIRQ(std::string& /*text*/) { return 1; }
  int GetMemory(std::string& /*text*/) { return 1; }
  int GetDeviceMap(ifmap* /*deviceMap*/) { return 1; }
  void GetDeviceMap() {}

  // Traces the flags that were read last.
  void DumpFlags() const;

 private:
  FileDescriptor fd;
  std::string name;
  uint16_t flags = 0;
  int metric = 0;
  int mtu = 0;
  ifmap map{};
  int ipValid = 0;
  ifreq request{};
};
