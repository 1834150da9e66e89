// One interface's flags, metric, MTU, map and addresses, through the interface ioctls.
#include "network/rawsocket.h"

#include <sys/ioctl.h>

#include <sstream>

#include "network/interfacerequest.h"
#include "platform/zelcommon/streams.h"
#include "platform/zelcommon/trace.h"

namespace {

struct FlagName {
  // Sixteen bits, like ifr_flags. The braces in the table refuse a narrowing constant, so a flag
  // above bit 15 fails to compile.
  uint16_t bit;
  const char* text;
};

constexpr FlagName kFlagNames[] = {
    {IFF_ALLMULTI, "AllMulti"},
    {IFF_BROADCAST, "Broadcast"},
    {IFF_DEBUG, "DEBUG"},
    {IFF_LOOPBACK, "Loopback"},
    {IFF_MULTICAST, "Multicast"},
    {IFF_PROMISC, "Promisc."},
    {IFF_NOTRAILERS, "No trailers"},
    {IFF_NOARP, "NO arp"},
    {IFF_POINTOPOINT, "Point to Point"},
    {IFF_SLAVE, "slave"},
    {IFF_MASTER, "master"},
    {IFF_RUNNING, "Running"},
    {IFF_UP, "UP"},
};

}  // namespace

int RawSocket::Open(int domain, int type, int protocol) {
  Close();
  // SOCK_CLOEXEC keeps programs started later from inheriting the socket.
  fd = FileDescriptor(socket(domain, type | SOCK_CLOEXEC, protocol));
  return fd.Get();
}

const char* RawSocket::SetName(const char* interfaceName) {
  // Stores the name as it comes back from the request block, cut to fit. The pointer returned
  // below lasts until the next SetName().
  name = MakeInterfaceRequest(interfaceName).ifr_name;
  return name.c_str();
}

int RawSocket::ifr_ioctl_request(int code) {
  // Rebuilt for each query because the kernel writes its answer into a union in this block. Copy a
  // result out before the next query.
  request = MakeInterfaceRequest(name);
  return ioctl(fd.Get(), code, &request);
}

uint16_t RawSocket::GetFlags() {
  // The stored flags keep their earlier value here. Callers must compare with kNoFlags before
  // testing bits, as it has every bit set.
  if (ifr_ioctl_request(SIOCGIFFLAGS) < 0) return kNoFlags;
  flags = request.ifr_flags;
  return flags;
}

int RawSocket::GetMetric() {
  // A failure also resets the stored value, unlike in GetFlags().
  metric = ifr_ioctl_request(SIOCGIFMETRIC) < 0 ? 0 : request.ifr_metric;
  return metric;
}

int RawSocket::GetMTU() {
  mtu = ifr_ioctl_request(SIOCGIFMTU) < 0 ? 0 : request.ifr_mtu;
  return mtu;
}

const ifmap& RawSocket::GetMap() {
  dbgprintf("GetMap \n");
  const int result = ifr_ioctl_request(SIOCGIFMAP);
  dbgprintf("ifr_ioctl_request returns %d\n", result);
  if (result < 0) return map;

  if (DebugOutputEnabled()) {
    std::ostringstream line;
    line << "map is located at address " << &map << '\n';
    StreamWrite(stdout, line.str());
  }
  dbgprintf("set map to zero.  attempting to copy the returned map.\n");
  map = request.ifr_map;
  return map;
}

int RawSocket::GetIPAddress(std::string& address) {
  ipValid = ifr_ioctl_request(SIOCGIFADDR) >= 0;
  if (ipValid) address = FormatIPAddress(request.ifr_addr);
  return ipValid;
}

int RawSocket::GetHardwareAddress(std::string& address) {
  if (ifr_ioctl_request(SIOCGIFHWADDR) < 0) return 0;
  dbgprintf("Hardware address of MAC is %p\n", static_cast<void*>(request.ifr_hwaddr.sa_data));
  address = FormatMacAddress(request.ifr_hwaddr);
  return 1;
}

void RawSocket::DumpFlags() const {
  if (flags == 0) dbgprintf("[NO FLAGS]\n");
  // Flags of 0x1043 trace Broadcast, Multicast, Running and UP, in table order.
  for (const FlagName& flag : kFlagNames) {
    if (flags & flag.bit) dbgprintf("%s\n", flag.text);
  }
}
