// What every user of the kernel's interface ioctls needs.
#pragma once

#include <net/if.h>
#include <sys/socket.h>

#include <string>
#include <string_view>

#include "platform/zelcommon/files.h"

inline constexpr char MacAddrStrFormat[] = "%02X-%02X-%02X-%02X-%02X-%02X";
inline constexpr size_t kMacAddressTextLength = 17;

// A socket to issue the requests on. When it could not be opened, every request on it fails.
FileDescriptor OpenInterfaceSocket();

// A zeroed request for the interface; a longer name is cut to 15 characters.
ifreq MakeInterfaceRequest(std::string_view interfaceName);

// Sends an ethtool block, its `cmd` filled in, to the interface's driver. False, with errno, on failure.
bool AskDriver(const FileDescriptor& socket, std::string_view interfaceName, void* ethtoolBlock);

// The first six bytes of a hardware address, in MacAddrStrFormat.
std::string FormatMacAddress(const sockaddr& hardwareAddress);

// An IPv4 address in dotted decimal.
std::string FormatIPAddress(const sockaddr& address);
