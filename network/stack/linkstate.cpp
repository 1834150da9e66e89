// Link and speed, through the ethtool ioctl.
#include "network/stack/linkstate.h"

#include <linux/ethtool.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>

#include "network/interfacerequest.h"
#include "platform/zelcommon/timing.h"
#include "platform/zelcommon/trace.h"

namespace {

constexpr int kLinkUpWaitMs = 1000;

// False when there is no such interface.
bool BringUp(const FileDescriptor& socket, const std::string& interfaceName) {
  ifreq request = MakeInterfaceRequest(interfaceName);
  if (ioctl(socket.Get(), SIOCGIFFLAGS, &request) < 0) return false;
  if (request.ifr_flags & IFF_UP) {
    dbgprintf("Interface is up\n");
    return true;
  }

  dbgprintf("Bringing up Interface\n");
  request.ifr_flags |= IFF_UP | IFF_RUNNING;
  // Result ignored: the link query that follows decides.
  ioctl(socket.Get(), SIOCSIFFLAGS, &request);
  dbgprintf("Interface is braught up successfully\n");
  SleepMS(kLinkUpWaitMs);
  return true;
}

}  // namespace

bool IsActiveLink(const NetworkDevice* device) {
  const FileDescriptor socket = OpenInterfaceSocket();
  if (!BringUp(socket, device->GetInterface())) return false;

  ethtool_value link{.cmd = ETHTOOL_GLINK};
  if (!AskDriver(socket, device->GetInterface(), &link)) {
    dbgprintf("SIOCETHTOOL failed, %s\n", std::strerror(errno));
    return false;
  }
  dbgprintf("ethvalue.data value = %d\n", static_cast<int>(link.data));
  return link.data == 1;
}

unsigned short GetNetworkSpeed(const NetworkDevice* device) {
  ethtool_cmd settings{.cmd = ETHTOOL_GSET};
  const bool known = AskDriver(OpenInterfaceSocket(), device->GetInterface(), &settings) &&
                     settings.speed != static_cast<uint16_t>(SPEED_UNKNOWN);
  const unsigned short speed = known ? settings.speed : 0;
  dbgprintf("speed %d\n", speed);
  return speed;
}
