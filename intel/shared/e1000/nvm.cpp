// The NVM above its pins: defaults, geometry, the read register and the checksum.
#include "intel/shared/e1000/nvm.h"

#include "intel/shared/e1000/api.h"
#include "intel/shared/e1000/mac.h"
#include "intel/shared/e1000/steps.h"

using namespace e1000;

namespace {

// Describes the NVM part in hw->nvm, installs its operations, and supplies those that do not drive
// the pins: reads through EERD, the checksum and the reload. The table is first filled with
// defaults, then the Use functions replace individual slots. The checksum code and MarkAndCommit
// reach the NVM through the installed operations, so they work with whichever read and write are
// in place.
s32 e1000_null_read_nvm(e1000_hw*, u16, u16, u16*) { return E1000_SUCCESS; }
s32 e1000_null_write_nvm(e1000_hw*, u16, u16, u16*) { return E1000_SUCCESS; }
s32 e1000_null_led_default(e1000_hw*, u16*) { return E1000_SUCCESS; }
void e1000_null_nvm_generic(e1000_hw*) {}

// The sum is meant to wrap at 16 bits. On a failed read it holds only the words added so far, so
// callers must check the result first.
s32 SumFirstWords(e1000_hw* hw, u16 count, u16* sum) {
  *sum = 0;
  for (u16 offset = 0; offset < count; ++offset) {
    u16 word = 0;
    E1000_TRY(ReadNvmWord(hw, offset, &word));
    *sum += word;
  }
  return E1000_SUCCESS;
}

}  // namespace

void e1000_init_nvm_ops_generic(e1000_hw* hw) {
  // The whole table is overwritten, so this must come before any Use function, or their slots are
  // lost.
  hw->nvm.ops = {
      .init_nvm_params = e1000_null_ops_generic,
      .acquire_nvm = e1000_null_ops_generic,
      .read_nvm = e1000_null_read_nvm,
      .release_nvm = e1000_null_nvm_generic,
      .reload_nvm = e1000_reload_nvm_generic,
      .update_nvm_checksum = e1000_null_ops_generic,
      .valid_led_default = e1000_null_led_default,
      .validate_nvm_checksum = e1000_null_ops_generic,
      .write_nvm = e1000_null_write_nvm,
  };
}

void e1000::UseGenericNvmContents(e1000_hw* hw) {
  hw->nvm.ops.update_nvm_checksum = e1000_update_nvm_checksum_generic;
  hw->nvm.ops.validate_nvm_checksum = e1000_validate_nvm_checksum_generic;
  hw->nvm.ops.valid_led_default = e1000_valid_led_default_generic;
}

void e1000::UseMicrowireEeprom(e1000_hw* hw, bool large) {
  hw->nvm.type = e1000_nvm_microwire;
  hw->nvm.delay_usec = 50;
  hw->nvm.opcode_bits = 3;
  // The address width and word count go together: 8 bits reach 256 words and 6 bits reach 64.
  hw->nvm.address_bits = large ? 8 : 6;
  hw->nvm.word_size = large ? 256 : 64;
  hw->nvm.ops.read_nvm = e1000_read_nvm_microwire;
  hw->nvm.ops.write_nvm = e1000_write_nvm_microwire;
}

void e1000::UseSpiEeprom(e1000_hw* hw, bool wide_address) {
  hw->nvm.type = e1000_nvm_spi;
  hw->nvm.delay_usec = 1;
  hw->nvm.opcode_bits = 8;
  hw->nvm.address_bits = wide_address ? 16 : 8;
  hw->nvm.page_size = wide_address ? 32 : 8;
  hw->nvm.ops.read_nvm = e1000_read_nvm_spi;
  hw->nvm.ops.write_nvm = e1000_write_nvm_spi;
}

bool e1000::HasWideSpiAddress(const e1000_hw* hw, u32 eecd_value) {
  // An override for 8 bits has to be tested first, because the EECD bit could otherwise still
  // select the wide address.
  if (hw->nvm.override == e1000_nvm_spi_8_address_bits) return false;
  return hw->nvm.override == e1000_nvm_spi_16_address_bits || (eecd_value & eecd::kWideAddress);
}

void e1000::UseSpiEepromBehindEerd(e1000_hw* hw, u32 eecd_value) {
  constexpr u32 kLargestSizeCode = 8;
  UseSpiEeprom(hw, HasWideSpiAddress(hw, eecd_value));
  // A size code of 4 gives 64 << 4 = 1024 words; codes above 8 are held at 64 << 8 = 16384.
  hw->nvm.word_size = 64 << std::min(Field(eecd_value, eecd::kSizeMask), kLargestSizeCode);
  // Must follow UseSpiEeprom, which has just installed the pin-level read. Writes still go through
  // the pins.
  hw->nvm.ops.read_nvm = e1000_read_nvm_eerd;
}

s32 e1000::CheckNvmRange(const e1000_hw* hw, u16 offset, u16 words) {
  // The sum is computed as an int, so offset 0xFFFF with 2 words gives 65537 and is refused
  // instead of wrapping to 1.
  if (words != 0 && offset + words <= hw->nvm.word_size) return E1000_SUCCESS;
  return E1000_EXPLAIN(E1000_ERR_NVM, "%s: nvm parameter(s) out of bounds\n");
}

void e1000::ForceNvmBits(ForcedNvmBits forced, u16 offset, u16 words, u16* data) {
  // The first test keeps the subtraction from going negative. For word 0x19, a write of 2 words at
  // 0x18 covers it as data[1], while a write of 1 word there leaves the data alone.
  if (forced.word < offset || forced.word - offset >= words) return;
  u16& word = data[forced.word - offset];
  word = (word & ~forced.clear) | forced.set;
}

s32 e1000::MarkAndCommit(e1000_hw* hw, u16 offset, u16 mark) {
  u16 word = 0;
  E1000_TRY(ReadNvmWord(hw, offset, &word));
  // Repeated calls cost only a read: a word that already has any bit of the mark is not rewritten.
  if (word & mark) return E1000_SUCCESS;
  word |= mark;
  E1000_TRY(e1000_write_nvm(hw, offset, 1, &word));
  // The changed word alters the sum, so validation would fail without a new checksum.
  return e1000_update_nvm_checksum(hw);
}

s32 e1000_poll_eerd_eewr_done(e1000_hw* hw, e1000_nvm_register ee_reg) {
  const u32 offset = ee_reg == e1000_eerd ? reg::EERD : reg::EEWR;
  return PollUntilSet(hw, offset, eerw::kDone, 100'000, 5_us) ? E1000_SUCCESS : E1000_ERR_NVM;
}

s32 e1000_read_nvm_eerd(e1000_hw* hw, u16 offset, u16 words, u16* data) {
  E1000_TRY(CheckNvmRange(hw, offset, words));
  for (u16 i = 0; i < words; ++i) {
    // Words are fetched one at a time: writing the address with the start bit begins a read, and
    // the data appears in the same register once done is set. If a later word times out, the
    // earlier ones are already in the caller's buffer.
    E1000_WRITE_REG(hw, reg::EERD, InField(offset + i, eerw::kAddressMask) | eerw::kStart);
    E1000_TRY(e1000_poll_eerd_eewr_done(hw, e1000_eerd));
    data[i] = Field(E1000_READ_REG(hw, reg::EERD), eerw::kDataMask);
  }
  return E1000_SUCCESS;
}

s32 e1000_validate_nvm_checksum_generic(e1000_hw* hw) {
  u16 sum = 0;
  // The count is one more than in the update below because validation includes the checksum word
  // itself.
  E1000_TRY(E1000_EXPLAIN(SumFirstWords(hw, nvm::CHECKSUM + 1, &sum), "%s: NVM Read Error\n"));
  return sum == NAL_EEPROM_SUM ? E1000_SUCCESS : E1000_EXPLAIN(E1000_ERR_NVM, "%s: NVM Checksum Invalid\n");
}

s32 e1000_update_nvm_checksum_generic(e1000_hw* hw) {
  u16 sum = 0;
  E1000_TRY(
      E1000_EXPLAIN(SumFirstWords(hw, nvm::CHECKSUM, &sum), "%s: NVM Read Error while updating checksum.\n"));
  // The result is cut to 16 bits, so it is also right when the sum is larger than NAL_EEPROM_SUM.
  u16 checksum = NAL_EEPROM_SUM - sum;
  return E1000_EXPLAIN(e1000_write_nvm(hw, nvm::CHECKSUM, 1, &checksum),
                       "%s: NVM Write Error while updating checksum.\n");
}

void e1000_reload_nvm_generic(e1000_hw* hw) {
  Wait(10_us);
  SetBits(hw, reg::CTRL_EXT, ctrl_ext::kEepromReload);
  // Pushes the register write out to the device, so the reload request is not left waiting on the
  // bus.
  E1000_WRITE_FLUSH(hw);
}
