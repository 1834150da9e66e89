// The first 256 bytes of configuration space, and the scan of the bus.
#include <algorithm>
#include <optional>

#include "intel/src/linux/library/linuxpci.h"
#include "intel/src/nalpci.h"
#include "intel/src/nalstatus.h"
#include "intel/src/nalutil.h"

namespace {

constexpr u32 kLowWord = 0x3;  // byte masks
constexpr u32 kHighWord = 0xC;

constexpr u32 kCommandIoSpace = 1u << 0;
constexpr u32 kCommandMemorySpace = 1u << 1;
constexpr u32 kCommandBusMaster = 1u << 2;
constexpr u32 kMultiFunction = 1u << 23;  // in the header-type dword

constexpr u32 kSegments = 15;
constexpr u32 kBuses = 256;
constexpr u32 kDevices = 32;
constexpr u32 kFunctions = 8;
constexpr u32 kScanPasses = 5;

// All ones when it cannot be read.
u32 ReadDword(u32 index, NAL_DEVICE_LOCATION location) {
  u32 value = 0;
  _NalOSReadPciConfig32(index, &value, location);
  return value;
}

bool IsPresent(NAL_DEVICE_LOCATION location) {
  const u32 id = ReadDword(NAL_PCI_DWORD_ID, location);
  return id != 0 && id != NAL_ALL_ONES;
}

// One pass over the bus that ends after `limit` functions and returns their number. Without an array
// it only counts.
u32 _NalReadPciDevice(NAL_DEVICE_LOCATION* locations, u32 limit) {
  u32 found = 0;
  for (u32 slot = 0; slot < kSegments * kBuses * kDevices && found < limit; ++slot) {
    const auto at = [slot](u32 function) {
      return NAL_DEVICE_LOCATION::At(slot / kDevices / kBuses, slot / kDevices % kBuses, slot % kDevices,
                                     function);
    };
    if (!IsPresent(at(0))) continue;
    const u32 functions = ReadDword(NAL_PCI_DWORD_HEADER_TYPE, at(0)) & kMultiFunction ? kFunctions : 1;
    for (u32 function = 0; function < functions && found < limit; ++function) {
      if (function != 0 && !IsPresent(at(function))) continue;
      if (locations != nullptr) locations[found] = at(function);
      ++found;
    }
  }
  return found;
}

u32 _NalReadPciDeviceCount() { return _NalReadPciDevice(nullptr, NAL_ALL_ONES); }

// Scans the bus for the first function that `matches`.
template <typename Predicate>
std::optional<NAL_DEVICE_LOCATION> FindLocation(Predicate matches) {
  u32 count = NalGetDeviceCount();
  const auto all = NalNewArray<NAL_DEVICE_LOCATION>(count);
  if (count == 0 || all == nullptr || NalScanForDevices(all.get(), &count) != NAL_SUCCESS)
    return std::nullopt;
  const NAL_DEVICE_LOCATION* match = std::find_if(all.get(), all.get() + count, matches);
  if (match == all.get() + count) return std::nullopt;
  return *match;
}

}  // namespace

NAL_STATUS NalReadPciConfig32(u32 index, u32* value, NAL_DEVICE_LOCATION location) {
  if (index >= NAL_PCI_CONFIG_DWORDS) return NAL_INVALID_PARAMETER;
  return _NalOSReadPciConfig32(index, value, location);
}

NAL_STATUS NalWritePciConfig32(u32 index, u32 value, NAL_DEVICE_LOCATION location) {
  if (index >= NAL_PCI_CONFIG_DWORDS) return NAL_INVALID_PARAMETER;
  return _NalOSWritePciConfig32(index, value, location);
}

NAL_STATUS NalReadPciConfigVariable(u32 index, u32 byteMask, u32* value, NAL_DEVICE_LOCATION location) {
  if (const NAL_STATUS status = NalReadPciConfig32(index, value, location); status != NAL_SUCCESS)
    return status;
  for (u32 byte = 0; byte < 4; ++byte) {
    if ((byteMask >> byte & 1) == 0) *value &= ~(0xFFu << 8 * byte);
  }
  return NAL_SUCCESS;
}

NAL_STATUS NalWritePciConfigVariable(u32 index, u32 byteMask, u32 value, NAL_DEVICE_LOCATION location) {
  if (index >= NAL_PCI_CONFIG_DWORDS) return NAL_INVALID_PARAMETER;
  return _NalOSWritePciConfigVariable(index, static_cast<u8>(byteMask), value, location);
}

NAL_STATUS _NalWritePciConfig16(u32 offset, u16 value, NAL_DEVICE_LOCATION location) {
  if (offset % 4 == 0) return NalWritePciConfigVariable(offset / 4, kLowWord, value, location);
  return NalWritePciConfigVariable(offset / 4, kHighWord, u32{value} << 16 | value, location);
}

NAL_STATUS NalGetPciDeviceInformation(void* buffer, u32 dwords, NAL_DEVICE_LOCATION location) {
  // The header's own failure: made here so that its text is known to whoever meets the code.
  static_cast<void>(InvalidPciSlot());
  if (dwords > NAL_PCI_CONFIG_DWORDS) return NAL_INVALID_PARAMETER;
  return NalGetPciExDeviceInformation(buffer, dwords, location);
}

NAL_STATUS NalSetUpCommandRegister(const NAL_DEVICE_LOCATION* location, bool enableIo) {
  if (location == nullptr) return NAL_INVALID_PARAMETER;
  u32 command = 0;
  const NAL_STATUS status = NalReadPciConfigVariable(NAL_PCI_DWORD_COMMAND, kLowWord, &command, *location);
  const u32 wanted = command | kCommandMemorySpace | kCommandBusMaster | (enableIo ? kCommandIoSpace : 0);
  if (status != NAL_SUCCESS || wanted == command) return status;
  return NalWritePciConfigVariable(NAL_PCI_DWORD_COMMAND, kLowWord, wanted, *location);
}

NAL_STATUS NalScanPciBus(NAL_DEVICE_LOCATION* locations, u32* count) {
  if (count == nullptr) return NAL_INVALID_PARAMETER;
  const u32 room = std::exchange(*count, 0);
  for (u32 pass = 0; pass < kScanPasses && *count == 0; ++pass)
    *count = locations != nullptr ? _NalReadPciDevice(locations, room) : _NalReadPciDeviceCount();
  return locations != nullptr ? NAL_SUCCESS : NotEnoughSpace();
}

NAL_STATUS NalScanForPhysicalDevices(NAL_DEVICE_LOCATION* locations, u32* count) {
  const NAL_STATUS status = NalScanPciBus(locations, count);
  return count != nullptr && *count != 0 ? NAL_SUCCESS : status;
}

NAL_STATUS NalScanForDevices(NAL_DEVICE_LOCATION* locations, u32* count) {
  return NalScanForPhysicalDevices(locations, count);
}

u32 NalGetDeviceCount() {
  u32 count = 0;
  return NalScanPciBus(nullptr, &count) == NotEnoughSpace() ? count : 0;
}

NAL_STATUS NalGetDeviceLocationFromPciSlot(const NAL_DEVICE_LOCATION* address,
                                           NAL_DEVICE_LOCATION* location) {
  if (address == nullptr || location == nullptr) return NAL_INVALID_PARAMETER;
  const auto match =
      FindLocation([&](const NAL_DEVICE_LOCATION& found) { return found.IsSameFunction(*address); });
  if (!match) return NotAValidPciSlot();
  *location = *match;
  return NAL_SUCCESS;
}

NAL_STATUS NalGetDeviceLocationFromPciExpressSlot(u32 slot, NAL_DEVICE_LOCATION* location) {
  if (location == nullptr) return NAL_INVALID_PARAMETER;
  const auto match = FindLocation([&](const NAL_DEVICE_LOCATION& found) {
    return found.Bus == (slot & 0xFF) && found.DeviceFunction == (slot >> 8 & 0xFF);
  });
  if (match) *location = *match;
  return NAL_SUCCESS;
}
