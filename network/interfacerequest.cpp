// Interface requests and the text forms of their answers.
#include "network/interfacerequest.h"

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>

#include <bit>

#include "platform/zelcommon/text.h"

FileDescriptor OpenInterfaceSocket() { return FileDescriptor(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)); }

ifreq MakeInterfaceRequest(std::string_view interfaceName) {
  ifreq request{};
  interfaceName.copy(request.ifr_name, IFNAMSIZ - 1);
  return request;
}

bool AskDriver(const FileDescriptor& socket, std::string_view interfaceName, void* ethtoolBlock) {
  ifreq request = MakeInterfaceRequest(interfaceName);
  request.ifr_data = static_cast<char*>(ethtoolBlock);
  return ioctl(socket.Get(), SIOCETHTOOL, &request) >= 0;
}

std::string FormatMacAddress(const sockaddr& hardwareAddress) {
  const auto* mac = reinterpret_cast<const unsigned char*>(hardwareAddress.sa_data);
  return strprintf(MacAddrStrFormat, mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
}

std::string FormatIPAddress(const sockaddr& address) {
  const auto ipv4 = std::bit_cast<sockaddr_in>(address);
  char text[INET_ADDRSTRLEN];
  return inet_ntop(AF_INET, &ipv4.sin_addr, text, sizeof text);
}
