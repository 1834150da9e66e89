// The whole of PCI Express configuration space: ranges of it, and its capability list.
#include <cstring>

#include "intel/src/linux/library/linuxpci.h"
#include "intel/src/nalpci.h"

namespace {

constexpr u16 kStatusHasCapabilities = 1u << 4;
constexpr u8 kEndOfCapabilities = 0xFF;
// A list with more entries than there are offsets has come back to one of them.
constexpr u32 kMostCapabilities = 254;

bool IsValidRange(u32 offset, u32 length, const void* buffer) {
  return buffer != nullptr && u64{offset} + length <= NAL_PCIEX_CONFIG_BYTES &&
         (length < 4 || offset % 4 == 0);
}

}  // namespace

NAL_STATUS NalGetPciExDeviceInformation(void* buffer, u32 dwords, NAL_DEVICE_LOCATION location) {
  if (buffer == nullptr || dwords == 0 || dwords > NAL_PCIEX_CONFIG_DWORDS) return NAL_INVALID_PARAMETER;
  auto* bytes = static_cast<u8*>(buffer);
  std::memset(bytes, 0, dwords * sizeof(u32));

  NAL_STATUS status = NAL_SUCCESS;
  for (u32 index = 0; index < dwords; ++index) {
    u32 value = 0;
    status = _NalOSReadPciExConfig32(index, &value, location);
    if (status != NAL_SUCCESS) break;
    std::memcpy(bytes + index * sizeof value, &value, sizeof value);
  }

  u16 ids[2] = {NAL_INTEL_VENDOR_ID};
  if (NalGetSubstitutedDeviceId(&location, &ids[1]) == NAL_SUCCESS) std::memcpy(bytes, ids, sizeof ids);
  return status;
}

NAL_STATUS NalReadPciExConfigspace(u32 offset, u32 length, void* buffer, NAL_DEVICE_LOCATION location) {
  if (!IsValidRange(offset, length, buffer)) return NAL_INVALID_PARAMETER;
  auto* bytes = static_cast<u8*>(buffer);
  u32 done = 0;
  for (u32 value = 0; length - done >= sizeof value; done += sizeof value) {
    _NalOSReadPciExConfig32((offset + done) / 4, &value, location);
    std::memcpy(bytes + done, &value, sizeof value);
  }
  for (; done < length; ++done) _NalOsReadPciExByteIoctl(offset + done, bytes + done, location);
  return NAL_SUCCESS;
}

NAL_STATUS NalWritePciExConfigSpace(u32 offset, u32 length, const void* buffer,
                                    NAL_DEVICE_LOCATION location) {
  if (!IsValidRange(offset, length, buffer)) return NAL_INVALID_PARAMETER;
  const auto* bytes = static_cast<const u8*>(buffer);
  u32 done = 0;
  for (u32 value = 0; length - done >= sizeof value; done += sizeof value) {
    std::memcpy(&value, bytes + done, sizeof value);
    _NalOSWritePciExConfig32((offset + done) / 4, value, location);
  }
  for (; done < length; ++done) _NalOsWritePciExByteIoctl(offset + done, bytes[done], location);
  return NAL_SUCCESS;
}

NAL_STATUS NalWritePciExConfig16(u32 offset, u16 value, NAL_DEVICE_LOCATION location) {
  return NalWritePciExConfigSpace(offset, sizeof value, &value, location);
}

const u8* NalFindPciExCapability(const void* configuration, u8 id, u32* offset) {
  if (configuration == nullptr || id == 0) return nullptr;
  PCI_DEVICE header;
  std::memcpy(&header, configuration, sizeof header);
  if ((header.Status & kStatusHasCapabilities) == 0) return nullptr;

  const auto* bytes = static_cast<const u8*>(configuration);
  u8 at = header.CapabilitiesPointer;
  for (u32 seen = 0; seen < kMostCapabilities && at != 0 && at != kEndOfCapabilities; ++seen) {
    if (bytes[at] == id) {
      if (offset != nullptr) *offset = at;
      return bytes + at;
    }
    at = bytes[at + 1];
  }
  return nullptr;
}
