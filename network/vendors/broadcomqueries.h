// Questions about one Broadcom adapter. Those with a handle need an initialised library.
#pragma once

#include <cstdint>

// Stores the library's handle of the interface's adapter, or throws ZelError and stores nothing.
void GetDeviceHandle(const char* interfaceName, unsigned int* handle);

// False when the library cannot tell. Is5706Nic is also false unless /root/extloopbacktest exists.
bool Is57710Nic(unsigned int handle);
bool Is5706Nic(unsigned int handle);

// Whether the factory's marker files, /tmp/bnx2.log and /tmp/bcm5700.log, exist.
bool IsBNX2MountPoint();
bool IsBCM5700MountPoint();

// True for success; any other status is traced with the library function's name.
bool BmapiSucceeded(const char* function, uint32_t status);

// One use of the library, for callers that go without when it does not start.
class BmapiUse {
 public:
  BmapiUse();
  BmapiUse(const BmapiUse&) = delete;
  BmapiUse& operator=(const BmapiUse&) = delete;
  ~BmapiUse();

  bool Started() const { return started_; }

 private:
  bool started_;
};
