// The system's network interfaces: which one sits on an adapter, and taking it down and up.
#pragma once

#include <net/if.h>

#include <optional>
#include <string_view>

#include "intel/src/nalioctl.h"
#include "intel/src/naltypes.h"

// Looks through every interface of the machine. InvalidPciSlot and an empty name when none sits at
// `location`; IoctlFailed when the interfaces cannot be listed, so that one may well be there.
NAL_STATUS _NalScanDevicesForMatchingLocation(char (&interfaceName)[IFNAMSIZ], NAL_DEVICE_LOCATION location);

// The first 16 characters as a hexadecimal number; one that is no digit counts as 0. Null is 0.
u64 _NalLinuxAsciiToHex(std::string_view text);
u64 _NalLinuxAsciiToHex(const char* text);

// Reads "0000:0a:00.1" or "0a:00.1". Nothing for any other text, which interfaces that are not on the
// PCI bus give, and for a segment that a location cannot hold.
std::optional<NAL_DEVICE_LOCATION> _NalParseBusInformation(std::string_view text);

// An interface whose state cannot be read counts as up.
bool _NalIsLinuxDriverUp(const char* interfaceName);

// 0 or IoctlFailed.
NAL_STATUS _NalDownLinuxDriver(const char* interfaceName);
NAL_STATUS _NalUpLinuxDriver(const char* interfaceName);
