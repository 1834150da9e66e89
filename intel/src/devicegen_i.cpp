// The slots that several modules share.
#include <algorithm>
#include <array>
#include <optional>

#include "intel/src/nal.h"

namespace {

constexpr u8 kCapabilityMsi = 0x05;
constexpr u8 kCapabilityMsiX = 0x11;
constexpr u32 kMsiXBarIndicator = 0x7;

using ConfigurationSpace = std::array<u32, NAL_PCIEX_CONFIG_DWORDS>;

// Reads the adapter's configuration space; what cannot be read is 0, and holds no capability.
bool FindCapability(NAL_ADAPTER_HANDLE adapter, u8 id, ConfigurationSpace& space, u32* offset) {
  *offset = 0;
  NalGetPciExDeviceInformation(space.data(), NAL_PCIEX_CONFIG_DWORDS, adapter->DeviceLocation);
  return NalFindPciExCapability(space.data(), id, offset) != nullptr;
}

u32 PagedRegister(u32 page, u32 reg) { return (page & 0x7FF) * 32 + (reg & 31); }

constexpr u32 kLargestEeprom = 16384;  // in words
constexpr u32 kSmallestCandidate = 128;
constexpr u32 kSmallestEeprom = 32;
constexpr u32 kSizeOfUnwritableEeprom = 256;

bool LastWordIs(NAL_ADAPTER_HANDLE adapter, u32 size, u16 value) {
  u16 word = 0;
  return NalReadEeprom16(adapter, size - 1, &word) == NAL_SUCCESS && word == value;
}

// A value that none of the words which the probe looks at holds already.
u16 ChoosePattern(NAL_ADAPTER_HANDLE adapter, u32 candidate) {
  std::array<u16, 10> held{};
  static_assert(kLargestEeprom >> (held.size() - 1) == kSmallestEeprom);
  for (u32 i = 0; candidate >> i >= kSmallestEeprom; ++i)
    NalReadEeprom16(adapter, (candidate >> i) - 1, &held[i]);
  u16 pattern = 0xA5A5;
  while (std::ranges::count(held, pattern) != 0) ++pattern;
  return pattern;
}

struct ProbeResult {
  u32 Size;
  NAL_STATUS Restored;
};

// Addresses wrap inside a smaller EEPROM, so a write to the last word of `candidate` shows in the last
// word of every multiple of the real size. Nothing when the write does not show at all and
// has done no harm, so that a smaller candidate may be tried.
std::optional<ProbeResult> ProbeEeprom(NAL_ADAPTER_HANDLE adapter, u32 candidate) {
  adapter->EepromInfo.EepromSize = candidate;  // makes the module accept the addresses
  u16 kept = 0;
  if (NalReadEeprom16(adapter, candidate - 1, &kept) != NAL_SUCCESS) return std::nullopt;
  const u16 pattern = ChoosePattern(adapter, candidate);

  const bool written = NalWriteEeprom16(adapter, candidate - 1, pattern) == NAL_SUCCESS;
  u32 size = 0;
  for (u32 n = candidate; n >= kSmallestEeprom && LastWordIs(adapter, n, pattern); n /= 2) size = n;
  const NAL_STATUS restored = NalWriteEeprom16(adapter, candidate - 1, kept);

  if (size != 0) return ProbeResult{size, restored};
  if (written && restored != NAL_SUCCESS) return ProbeResult{kSizeOfUnwritableEeprom, restored};
  return std::nullopt;
}

}  // namespace

u64 _NalGenericGetRegisterSetAddress(NAL_ADAPTER_HANDLE adapter, u64* physical) {
  const bool valid = _NalIsHandleValidFunc(adapter);
  if (physical != nullptr) *physical = valid ? adapter->RegisterSetPhysical : 0;
  return valid ? adapter->RegisterSet : 0;
}

NAL_STATUS _NalGenericGetLinkSettings(NAL_ADAPTER_HANDLE adapter, NAL_LINK_SETTINGS* settings) {
  if (settings == nullptr) return NAL_INVALID_PARAMETER;
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  *settings = adapter->LinkSettings;
  return NAL_SUCCESS;
}

NAL_STATUS _NalGenericReadPhyRegister16Ex(NAL_ADAPTER_HANDLE adapter, u32 page, u32 reg, u16* value) {
  return NalReadPhyRegister16(adapter, PagedRegister(page, reg), value);
}

NAL_STATUS _NalGenericWritePhyRegister16Ex(NAL_ADAPTER_HANDLE adapter, u32 page, u32 reg, u16 value) {
  return NalWritePhyRegister16(adapter, PagedRegister(page, reg), value);
}

NAL_STATUS _NalGenericGetMsiCapabilities(NAL_ADAPTER_HANDLE adapter, u32* capabilityOffset, bool* supported) {
  ConfigurationSpace space;
  *supported = FindCapability(adapter, kCapabilityMsi, space, capabilityOffset);
  return NAL_SUCCESS;
}

NAL_STATUS _NalGenericGetMsiXCapabilities(NAL_ADAPTER_HANDLE adapter, u32* vectorMask, u64* tableBar,
                                          u32* tableOffset, u32* capabilityOffset, bool* supported) {
  *vectorMask = *tableOffset = 0;
  *tableBar = 0;
  ConfigurationSpace space;
  *supported = FindCapability(adapter, kCapabilityMsiX, space, capabilityOffset);
  if (!*supported) return NAL_SUCCESS;

  const u32 table = space[*capabilityOffset / 4 + 1];
  const u32 bar = NAL_PCI_DWORD_BAR0 + (table & kMsiXBarIndicator);
  *tableOffset = table & ~kMsiXBarIndicator;
  *tableBar = space[bar];
  if (space[bar] & NAL_PCI_BAR_TYPE) *tableBar |= u64{space[bar + 1]} << 32;
  *vectorMask = NalGetAdapterMsiXInterruptMask(adapter);
  return NAL_SUCCESS;
}

NAL_STATUS _NalGenericDetectEepromSize(NAL_ADAPTER_HANDLE adapter, u32* words) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  if (words == nullptr) return NAL_INVALID_PARAMETER;
  std::optional<ProbeResult> result;
  for (u32 candidate = kLargestEeprom; candidate >= kSmallestCandidate && !result; candidate /= 2) {
    result = ProbeEeprom(adapter, candidate);
  }
  *words = adapter->EepromInfo.EepromSize = result ? result->Size : kSizeOfUnwritableEeprom;
  return result ? result->Restored : NAL_SUCCESS;
}
