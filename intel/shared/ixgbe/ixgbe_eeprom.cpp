// The EEPROM's description, reads through EERD, and the checksum.
#include "intel/shared/ixgbe/ixgbe_eeprom.h"

#include <algorithm>

#include "intel/shared/ixgbe/ixgbe_api.h"
#include "intel/shared/ixgbe/ixgbe_osdep.h"

using namespace ixgbe;

namespace {

// Adds up words, and remembers whether any could not be read.
class ImageSum {
 public:
  explicit ImageSum(ixgbe_hw* hw) : hw_(hw) {}

  // 0 from the first failure on, which also spares a dead part thousands of time-outs.
  u16 Word(u32 offset) {
    if (failed_) return 0;
    const std::optional<u16> value = ReadEepromWord(hw_, offset);
    if (!value) IXGBE_TRACE("%s: EEPROM read failed\n");
    failed_ = !value;
    return value.value_or(0);
  }

  void Add(u32 first, u32 end) {
    for (u32 offset = first; offset < end; ++offset) sum_ += Word(offset);
  }

  std::optional<u16> Checksum() const {
    if (failed_) return std::nullopt;
    return static_cast<u16>(NAL_EEPROM_SUM - sum_);
  }

 private:
  ixgbe_hw* hw_;
  u16 sum_ = 0;
  bool failed_ = false;
};

struct ChecksumRule {
  u32 skipped_pointers;    // bit n: the section of pointer word n does not count
  bool sums_cut_sections;  // a section that runs past the end counts as far as it is there
};

std::optional<u16> CalculateChecksum(ixgbe_hw* hw, ChecksumRule rule) {
  ImageSum sum(hw);
  sum.Add(0, word::kChecksum);
  const u32 size = hw->eeprom.word_size;
  for (u32 index = word::kFirstSectionPointer; index <= word::kLastSectionPointer; ++index) {
    if (rule.skipped_pointers & Bit(index)) continue;
    const u16 pointer = sum.Word(index);
    if (IsAbsent(pointer) || pointer >= size) continue;
    const u16 length = sum.Word(pointer);
    if (IsAbsent(length)) continue;
    const u32 end = pointer + length + 1;
    if (end <= size || rule.sums_cut_sections) sum.Add(pointer + 1, std::min(end, size));
  }
  return sum.Checksum();
}

// Reads one word first, so that an EEPROM that is out of reach reports its own reason.
s32 ComputeChecksum(ixgbe_hw* hw, u16* checksum) {
  u16 first_word = 0;
  if (const s32 error = ixgbe_read_eeprom(hw, word::kControl, &first_word)) {
    IXGBE_TRACE("%s: EEPROM read failed\n");
    return error;
  }
  const std::optional<u16> computed = hw->eeprom.ops.calc_checksum(hw);
  if (!computed) return kErrEeprom;
  *checksum = *computed;
  return kSuccess;
}

}  // namespace

bool ixgbe::HasEepromWord(ixgbe_hw* hw, u32 offset) {
  ixgbe_init_eeprom_params(hw);  // Without the operation the size stays 0.
  return offset < hw->eeprom.word_size;
}

std::optional<u16> ixgbe::ReadEepromWord(ixgbe_hw* hw, u32 offset) {
  u16 value = 0;
  if (!HasEepromWord(hw, offset) || ixgbe_read_eeprom(hw, offset, &value) != kSuccess) return std::nullopt;
  return value;
}

s32 ixgbe_init_eeprom_params_generic(ixgbe_hw* hw) {
  auto& eeprom = hw->eeprom;
  if (eeprom.type != EepromType::kUndetermined) return kSuccess;
  eeprom.type = EepromType::kNone;
  eeprom.semaphore_delay = 10;
  const u32 control = Read(hw, reg::EEC);
  if (control & eec::kPresent) {
    eeprom.type = EepromType::kSpi;
    eeprom.word_size =
        static_cast<u16>(Bit(((control & eec::kSizeMask) >> eec::kSizeShift) + kEepromSizeBias));
  }
  eeprom.address_bits = control & eec::kWideAddress ? 16 : 8;
  IXGBE_TRACE("%s: Eeprom params: type = %d, size = %d, address bits: %d\n", static_cast<int>(eeprom.type),
              eeprom.word_size, eeprom.address_bits);
  return kSuccess;
}

s32 ixgbe_read_eerd_generic(ixgbe_hw* hw, u16 offset, u16* data) {
  if (!HasEepromWord(hw, offset)) return kErrEeprom;
  Write(hw, reg::EERD, u32{offset} << eerw::kOffsetShift | eerw::kStart);
  if (const s32 error = ixgbe_poll_eerd_eewr_done(hw, kReadRegister)) {
    IXGBE_TRACE("%s: Eeprom read timed out\n");
    return error;
  }
  *data = Read(hw, reg::EERD) >> eerw::kDataShift;
  return kSuccess;
}

s32 ixgbe_poll_eerd_eewr_done(ixgbe_hw* hw, EepromRegister which) {
  const u32 offset = which == kWriteRegister ? reg::EEWR : reg::EERD;
  return NalPoll(100'000, Microseconds{5}, [&] { return AnySet(hw, offset, eerw::kDone); }) ? kSuccess
                                                                                            : kErrEeprom;
}

std::optional<u16> ixgbe_calc_eeprom_checksum_generic(ixgbe_hw* hw) {
  return CalculateChecksum(hw, {.skipped_pointers = 0, .sums_cut_sections = true});
}

std::optional<u16> ixgbe_calc_eeprom_checksum_X540(ixgbe_hw* hw) {
  return CalculateChecksum(hw, {.skipped_pointers = Bit(0x04) | Bit(0x05), .sums_cut_sections = false});
}

s32 ixgbe_validate_eeprom_checksum_generic(ixgbe_hw* hw, u16* checksum) {
  u16 computed = 0;
  if (const s32 error = ComputeChecksum(hw, &computed)) return error;
  if (checksum) *checksum = computed;
  u16 stored = 0;
  if (const s32 error = ixgbe_read_eeprom(hw, word::kChecksum, &stored)) return error;
  return stored == computed ? kSuccess : kErrEepromChecksum;
}

s32 ixgbe_update_eeprom_checksum_generic(ixgbe_hw* hw) {
  u16 computed = 0;
  if (const s32 error = ComputeChecksum(hw, &computed)) return error;
  return ixgbe_write_eeprom(hw, word::kChecksum, computed);
}
