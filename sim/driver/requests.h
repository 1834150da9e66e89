// The driver's side of the request block: function numbers and field offsets. They are declared
// apart from the component's, so that a wrong offset cannot hide on both sides.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <optional>

#include "sim/driver/driver.h"

namespace sim {

enum RequestGroup : unsigned long { kSystemGroup = 0x801, kConfigurationGroup = 0x802, kDeviceGroup = 0x804 };

enum SystemFunction : u64 {
  kReadPort8 = 1,
  kReadPort16 = 2,
  kReadPort32 = 3,
  kWritePort8 = 7,
  kWritePort32 = 9,
  kReadRegister8 = 13,
  kReadRegister16 = 14,
  kReadRegister32 = 15,
  kWriteRegister8 = 19,
  kWriteRegister16 = 20,
  kWriteRegister32 = 21,
  kMapAddress = 25,
  kUnmapAddress = 26,
  kDelay = 36,
  kAllocateMemory = 38,
  kFreeMemory = 39,
  kFillMemory = 48,
  kCopyToProcess = 49,
  kCopyFromProcess = 51,
};

enum ConfigurationFunction : u64 { kReadDword = 4, kWriteDword = 5, kWriteMasked = 6 };

enum DeviceFunction : u64 {
  kIsInUse = 1,
  kMarkInUse = 2,
  kRequestRegions = 3,
  kReleaseRegions = 4,
  kGetUsers = 5,
  kAddUser = 6,
  kRemoveUser = 7,
  kGetVersion = 9,
  kReadExpressByte = 12,
  kWriteExpressByte = 13,
};

// What a caller hands the driver for one function: the size of the data part and the fields that
// it fills, by offset from the start of the block and width. Every other byte of the data part is
// sent as zero, except a status that is preset to 1.
struct InField {
  u8 offset;
  u8 width;
};
struct RequestLayout {
  unsigned long group;
  u64 function;
  u32 size;
  std::array<InField, 4> in;  // ends at the first of width 0
  bool status_preset_to_one = false;
};

inline constexpr InField kLocationField = {24, 16};
inline constexpr InField kClaimLocationField = {16, 16};
inline constexpr RequestLayout kRequestLayouts[] = {
    {kSystemGroup, kReadPort8, 16, {{{24, 2}}}},
    {kSystemGroup, kReadPort16, 16, {{{24, 2}}}},
    {kSystemGroup, kReadPort32, 16, {{{24, 2}}}},
    {kSystemGroup, kWritePort8, 16, {{{18, 2}, {24, 1}}}},
    {kSystemGroup, kWritePort32, 16, {{{18, 2}, {24, 4}}}},
    {kSystemGroup, kReadRegister8, 16, {{{24, 8}}}},
    {kSystemGroup, kReadRegister16, 16, {{{24, 8}}}},
    {kSystemGroup, kReadRegister32, 16, {{{24, 8}}}},
    {kSystemGroup, kWriteRegister8, 24, {{{24, 8}, {32, 1}}}},
    {kSystemGroup, kWriteRegister16, 24, {{{24, 8}, {32, 2}}}},
    {kSystemGroup, kWriteRegister32, 24, {{{24, 8}, {32, 4}}}},
    {kSystemGroup, kMapAddress, 40, {{{32, 8}, {40, 4}}}, true},
    {kSystemGroup, kUnmapAddress, 40, {{{24, 8}, {32, 8}, {40, 4}}}, true},
    {kSystemGroup, kDelay, 4, {{{16, 4}}}},
    {kSystemGroup, kAllocateMemory, 32, {{{24, 4}, {28, 4}}}},
    {kSystemGroup, kFreeMemory, 16, {{{16, 8}}}},
    {kSystemGroup, kFillMemory, 24, {{{16, 4}, {24, 8}, {32, 8}}}},
    {kSystemGroup, kCopyToProcess, 24, {{{16, 8}, {24, 8}, {32, 8}}}},
    {kSystemGroup, kCopyFromProcess, 24, {{{16, 8}, {24, 8}, {32, 8}}}},
    {kConfigurationGroup, kReadDword, 32, {{kLocationField, {40, 4}}}},
    {kConfigurationGroup, kWriteDword, 32, {{kLocationField, {40, 4}, {44, 4}}}},
    {kConfigurationGroup, kWriteMasked, 40, {{kLocationField, {40, 4}, {44, 1}, {48, 4}}}},
    {kDeviceGroup, kIsInUse, 24, {{kClaimLocationField}}},
    {kDeviceGroup, kMarkInUse, 24, {{kClaimLocationField, {33, 1}}}},
    {kDeviceGroup, kRequestRegions, 104, {{kLocationField}}, true},
    {kDeviceGroup, kReleaseRegions, 104, {{kLocationField, {112, 8}}}, true},
    {kDeviceGroup, kGetUsers, 4, {}},
    {kDeviceGroup, kAddUser, 4, {}},
    {kDeviceGroup, kRemoveUser, 4, {}},
    {kDeviceGroup, kGetVersion, 32, {}},
    {kDeviceGroup, kReadExpressByte, 32, {{kLocationField, {40, 4}}}},
    {kDeviceGroup, kWriteExpressByte, 32, {{kLocationField, {40, 4}, {44, 1}}}},
};

// The rows by group and function, for a look-up without a search.
inline constexpr u64 kFunctionsPerGroup = 64;
inline constexpr auto kLayoutIndex = [] {
  std::array<std::array<const RequestLayout*, kFunctionsPerGroup>, 3> index{};
  for (const RequestLayout& row : kRequestLayouts) {
    const size_t group = row.group == kSystemGroup ? 0 : row.group == kConfigurationGroup ? 1 : 2;
    index[group][row.function] = &row;
  }
  return index;
}();
static_assert(std::all_of(std::begin(kRequestLayouts), std::end(kRequestLayouts),
                          [](const RequestLayout& row) { return row.function < kFunctionsPerGroup; }));

// The same by a search of the table: slower, and the reference for the one below.
constexpr const RequestLayout* SearchLayout(unsigned long group, u64 function) {
  for (const RequestLayout& row : kRequestLayouts) {
    if (row.group == group && row.function == function) return &row;
  }
  return nullptr;
}

// Null for a function that the driver does not know.
constexpr const RequestLayout* LayoutOf(unsigned long group, u64 function) {
  if (function >= kFunctionsPerGroup) return nullptr;
  switch (group) {
    case kSystemGroup:
      return kLayoutIndex[0][function];
    case kConfigurationGroup:
      return kLayoutIndex[1][function];
    case kDeviceGroup:
      return kLayoutIndex[2][function];
    default:
      return nullptr;
  }
}

// The bytes of a function's data part that a caller must send as zero, as little-endian words of
// eight bytes from the start of the data part: 0xFF where a byte must be zero. Worked out once per
// function, so that a request is checked a word at a time.
inline constexpr size_t kLargestData = 104;
using ZeroMask = std::array<u64, (kLargestData + 7) / 8>;

constexpr ZeroMask ZeroMaskOf(const RequestLayout& layout) {
  constexpr size_t kData = 16;  // the header's size
  ZeroMask mask{};
  for (size_t offset = kData + (layout.status_preset_to_one ? 4 : 0); offset < kData + layout.size;
       ++offset) {
    bool passed = false;
    for (const InField& in : layout.in)
      passed = passed || (offset >= in.offset && offset < size_t{in.offset} + in.width);
    if (!passed) mask[(offset - kData) / 8] |= u64{0xFF} << (offset - kData) % 8 * 8;
  }
  return mask;
}

inline constexpr auto kZeroMasks = [] {
  std::array<ZeroMask, std::size(kRequestLayouts)> masks{};
  for (size_t row = 0; row < masks.size(); ++row) masks[row] = ZeroMaskOf(kRequestLayouts[row]);
  return masks;
}();

constexpr const ZeroMask& ZeroMaskFor(const RequestLayout& layout) {
  return kZeroMasks[&layout - std::begin(kRequestLayouts)];
}

static_assert(std::all_of(std::begin(kRequestLayouts), std::end(kRequestLayouts),
                          [](const RequestLayout& layout) { return layout.size <= kLargestData; }));

// The offset from the start of the block of the first byte of the data part that is set where the
// layout passes nothing, if any. The block holds the whole data part of the layout.
inline std::optional<size_t> StrayByte(const RequestLayout& layout, const u8* block) {
  static_assert(std::endian::native == std::endian::little);
  constexpr size_t kData = 16;
  constexpr size_t kWord = sizeof(u64);
  static_assert(kData >= kWord);
  const ZeroMask& mask = ZeroMaskFor(layout);
  const u8* data = block + kData;
  const size_t whole = layout.size / kWord;
  const size_t tail = layout.size % kWord;
  const auto strayIn = [&](size_t word) {
    u64 value = 0;
    if (word < whole) {
      std::memcpy(&value, data + word * kWord, kWord);
    } else {
      // The word that ends with the data, shifted down to its tail; the header before the data
      // keeps it inside the block.
      std::memcpy(&value, data + layout.size - kWord, kWord);
      value >>= (kWord - tail) * 8;
    }
    return value & mask[word];
  };

  // Almost every request is clean: look at all of it at once, and only then for the place.
  u64 anyStray = 0;
  for (size_t word = 0; word < whole; ++word) anyStray |= strayIn(word);
  if (tail != 0) anyStray |= strayIn(whole);
  if (anyStray == 0) return std::nullopt;
  for (size_t word = 0;; ++word) {
    if (const u64 stray = strayIn(word); stray != 0)
      return kData + word * kWord + std::countr_zero(stray) / 8;
  }
}

// The same, a byte at a time against the fields: slower, and the reference for the one above.
inline std::optional<size_t> StrayByteEachByte(const RequestLayout& layout, const u8* block) {
  constexpr size_t kData = 16;
  for (size_t offset = kData + (layout.status_preset_to_one ? 4 : 0); offset < kData + layout.size;
       ++offset) {
    const bool passed = std::any_of(layout.in.begin(), layout.in.end(), [&](const InField& in) {
      return offset >= in.offset && offset < size_t{in.offset} + in.width;
    });
    if (!passed && block[offset] != 0) return offset;
  }
  return std::nullopt;
}

// Offsets from the start of the block.
namespace field {
inline constexpr size_t kFunction = 0, kDataSize = 8, kHeaderUnused = 12, kData = 16, kResult = 16;
inline constexpr size_t kReadPort = 24, kWritePort = 18, kPortValue = 24;
inline constexpr size_t kAddress = 24, kRegisterValue = 32, kPhysical = 32, kMapLength = 40;
inline constexpr size_t kAllocationSize = 24, kAlignment = 28;
inline constexpr size_t kSource = 16, kDestination = 24, kLength = 32;
inline constexpr size_t kLocation = 24, kIndex = 40, kValue = 44, kByteMask = 44, kMaskedValue = 48;
inline constexpr size_t kClaimLocation = 16, kClaimAnswer = 32, kClaimWanted = 33;
inline constexpr size_t kResources = 40, kResourceSize = 12, kDeviceHandle = 112;
}  // namespace field

// One request block. Touching a field beyond the size that its header declares is a machine check.
class Driver::Request {
 public:
  explicit Request(void* block) : bytes_(static_cast<u8*>(block)) {
    std::memcpy(&function_, bytes_ + field::kFunction, sizeof function_);
    std::memcpy(&size_, bytes_ + field::kDataSize, sizeof size_);
  }

  u64 function() const { return function_; }
  u32 size() const { return size_; }

  template <typename T>
  T Get(size_t offset) const {
    T value;
    std::memcpy(&value, Field(offset, sizeof value), sizeof value);
    return value;
  }
  template <typename T>
  void Set(size_t offset, T value) const {
    std::memcpy(Field(offset, sizeof value), &value, sizeof value);
  }

  // A value of 1, 2 or 4 bytes.
  u32 GetValue(size_t offset, int width) const {
    return width == 4 ? Get<u32>(offset) : width == 2 ? Get<u16>(offset) : Get<u8>(offset);
  }
  void SetValue(size_t offset, int width, u32 value) const {
    std::memcpy(Field(offset, width), &value, width);
  }

  u8* Field(size_t offset, size_t length) const {
    if (offset + length > field::kData + size_) {
      MachineCheck("driver function %lu: %u bytes of data are too few", function_, size_);
    }
    return bytes_ + offset;
  }

 private:
  u8* bytes_;
  u64 function_;
  u32 size_;
};

}  // namespace sim
