// Hardware and software sequencing of flash cycles.
#include "sim/models/gigabit/chipset_flash.h"

#include <iterator>

#include "sim/models/gigabit/registers.h"

namespace sim::gigabit {
namespace {

// Simulates a flash controller that starts work when software writes a go bit in its register
// window. Hardware sequencing reads, programs or erases the cells directly, once the descriptor
// bit, the write permission and the cycle filter allow it. Software sequencing clocks opcode,
// address and data through the chip's pins instead. Both run within the register write and leave
// their result in status bits. The NVM side keeps two banks in the same cells, and EECD reports
// the bank that Reload last noted.
constexpr SerialFlash::Chip kChip = {0x90, {0xBF, 0x8D, 0xBF}, 512 * 1024, /*starts_protected=*/true};

// Signature, the component section at 0x30, one component; there its density, 512 KB.
constexpr u8 kDescriptor[] = {0x5A, 0xA5, 0xF0, 0x0F, 0x03, 0x00};
constexpr u32 kDensityAddress = 0x30;

// The top two bits must be 10, so neither an erased word, 0xFFFF, nor a cleared one, 0x0000, marks
// a valid bank.
constexpr u16 kSignatureMask = 0xC000;
constexpr u16 kValidSignature = 0x8000;

namespace hardware {
constexpr u32 kDone = 1 << 0;
constexpr u32 kError = 1 << 1;
constexpr u32 kResults = 0x7;  // cleared by writing ones
constexpr u32 kBlockSizeShift = 3;
constexpr u32 kBlockSizes[] = {256, 4096, 8192, 65536};
constexpr u32 kDescriptorValid = 1 << 14;
constexpr u32 kGo = 1 << 16;
constexpr u32 kCycleShift = 17;
constexpr u32 kCycleWrite = 2;
constexpr u32 kCycleErase = 3;
constexpr u32 kCountShift = 24;
constexpr u32 kSettings = 3 << kCycleShift | 3 << kCountShift;
}  // namespace hardware

namespace software {
constexpr u32 kDone = 1 << 2;
constexpr u32 kResults = 0xC;  // cleared by writing ones
constexpr u32 kGo = 1 << 9;
constexpr u32 kPrefixed = 1 << 10;
constexpr u32 kSecondPrefix = 1 << 11;
constexpr u32 kIndexShift = 12;
constexpr u32 kCountShift = 16;
constexpr u32 kHasData = 1 << 22;
// The go bit, bit 9, is left out, so it is seen only in the value being written and is never
// stored.
constexpr u32 kSettings = 0xFFFFFC00;
constexpr u32 kTypeWrites = 1 << 0;
constexpr u32 kTypeHasAddress = 1 << 1;
}  // namespace software

constexpr RegisterFile::Row kWindow[] = {
    {flash_reg::kRegion, 0, 2 << 16 | 1},  // last and first sector
    {flash_reg::kHardwareSequence, hardware::kSettings,
     hardware::kDescriptorValid | 1 << hardware::kBlockSizeShift},
    {flash_reg::kAddress, 0x00FFFFFF},
    {flash_reg::kData, kAllBits, 0, 16},
    {flash_reg::kSoftwareSequence, software::kSettings},
    {flash_reg::kPrefixesAndTypes, kAllBits},
    {flash_reg::kOpcodeMenu, kAllBits, 0, 2},
};

}  // namespace

ChipsetFlash::ChipsetFlash(RegisterFile& registers, const Controller& controller)
    : window_(kWindowSize), chip_(kChip), word_count_(controller.nvm.words) {
  for (u32 i = 0; i < std::size(kDescriptor); ++i) cells().Store(i, kDescriptor[i]);
  cells().Store(kDensityAddress, 0);

  window_.Define(kWindow);
  window_.OnWrite(flash_reg::kHardwareSequence, [this](u32 written) { OnHardwareSequencing(written); });
  window_.OnWrite(flash_reg::kSoftwareSequence, [this](u32 written) { OnSoftwareSequencing(written); });
  // Computed at each read from loaded_bank_, so a newly valid bank does not show until Reload.
  registers.OnRead(reg::kEecd, [this, reports_bank = controller.Has(kReportsBank)] {
    return eecd::kAutoReadDone | BitsIf(loaded_bank_.has_value(), eecd::kPresent) |
           BitsIf(reports_bank && loaded_bank_ == 1U, eecd::kSecondBankValid);
  });
}

std::optional<u32> ChipsetFlash::ValidBank() const {
  // Bank 0 is tried first and wins when both are valid. The signature's index counts words, hence
  // the doubling into a byte address.
  for (const u32 bank : {0, 1}) {
    const u16 signature = WordsIn(chip_.cells(), BankAddress(bank) + 2 * word::kBankSignature, 1)[0];
    if ((signature & kSignatureMask) == kValidSignature) return bank;
  }
  return std::nullopt;
}

NvmWords ChipsetFlash::Bank(u32 bank) const { return WordsIn(chip_.cells(), BankAddress(bank), word_count_); }

// Goes straight to the cells, so neither the filter, the write permission nor the write count
// plays a part.
void ChipsetFlash::Program(const NvmWords& words) {
  PutWords(cells(), BankAddress(ValidBank().value_or(0)), words);
}

void ChipsetFlash::OnHardwareSequencing(u32 written) {
  u32& state = window_[flash_reg::kHardwareSequence];
  // Old results go before the new cycle sets its own, so a single write can clear them and start
  // again.
  state &= ~(written & hardware::kResults);
  if (!IsSet(written, hardware::kGo)) return;
  // As software reads it, so that a test can change the block size or withdraw the descriptor.
  const Outcome outcome = RunCycle(window_.Read(flash_reg::kHardwareSequence));
  // An error counts as done too. With kNeverEnds neither bit is set, and software that polls sees
  // no end.
  state |= BitsIf(outcome != Outcome::kNeverEnds, hardware::kDone) |
           BitsIf(outcome == Outcome::kError, hardware::kError);
}

ChipsetFlash::Outcome ChipsetFlash::RunCycle(u32 control) {
  const u32 cycle = control >> hardware::kCycleShift & 3;
  const Operation operation = cycle == hardware::kCycleWrite   ? Operation::kWrite
                              : cycle == hardware::kCycleErase ? Operation::kErase
                                                               : Operation::kRead;
  const u32 address = window_[flash_reg::kAddress];
  if (!IsSet(control, hardware::kDescriptorValid)) return Outcome::kError;
  if (operation != Operation::kRead) {
    // Counted before the refusals below, so a write that fails still counts, except when the
    // descriptor is invalid.
    ++write_count_;
    if (!writable_) return Outcome::kError;
  }
  if (const Outcome outcome = filter_ ? filter_(operation, address) : Outcome::kDone;
      outcome != Outcome::kDone) {
    return outcome;
  }

  u32& data = window_[flash_reg::kData];
  if (operation == Operation::kErase)
    cells().Erase(address, hardware::kBlockSizes[control >> hardware::kBlockSizeShift & 3]);
  // The bytes are ORed in below, so what an earlier read left must go first.
  if (operation == Operation::kRead) data = 0;
  // The field holds the count less one: 1 means two bytes. Bytes 0x34 and 0x12 read in that order
  // give 0x1234.
  for (u32 i = 0; i <= (control >> hardware::kCountShift & 3); ++i) {
    if (operation == Operation::kRead) data |= u32{cells().Read(address + i)} << (8 * i);
    if (operation == Operation::kWrite) cells().Program(address + i, static_cast<u8>(data >> (8 * i)));
  }
  return Outcome::kDone;
}

// Asks neither the filter nor writable_, and adds nothing to the write count; it ends as done
// whatever the chip made of the command.
void ChipsetFlash::OnSoftwareSequencing(u32 written) {
  u32& state = window_[flash_reg::kSoftwareSequence];
  state &= ~(written & software::kResults);
  if (!IsSet(written, software::kGo)) return;
  RunCommand(state);
  state |= software::kDone;
}

void ChipsetFlash::RunCommand(u32 control) {
  const auto deselect = [this] { chip_.Drive(true, false, false); };
  const u32 prefixes_and_types = window_[flash_reg::kPrefixesAndTypes];
  if (IsSet(control, software::kPrefixed)) {
    Shift(static_cast<u8>(prefixes_and_types >> (IsSet(control, software::kSecondPrefix) ? 8 : 0)));
    // The prefix is a command of its own, so the chip must be deselected before the opcode
    // follows.
    deselect();
  }

  const u32 index = control >> software::kIndexShift & 7;
  // Each opcode has two type bits, from bit 16 up: those of opcode 3 begin at bit 22. Higher bits
  // remain, but only the lowest two are tested.
  const u32 type = prefixes_and_types >> (16 + 2 * index);
  Shift(static_cast<u8>(window_.Read(flash_reg::kOpcodeMenu + index, 1)));
  if (IsSet(type, software::kTypeHasAddress)) {
    for (const int shift : {16, 8, 0}) Shift(static_cast<u8>(window_[flash_reg::kAddress] >> shift));
  }
  // A field of 0 means one byte and 63 means 64, which is just what the 16 data registers hold.
  const u32 count = IsSet(control, software::kHasData) ? (control >> software::kCountShift & 0x3F) + 1 : 0;
  for (u32 offset = flash_reg::kData; offset < flash_reg::kData + count; ++offset) {
    // A byte goes out even when reading, since the chip answers only while it is clocked.
    const u8 answer = Shift(static_cast<u8>(window_.Read(offset, 1)));
    if (!IsSet(type, software::kTypeWrites)) window_.Write(offset, 1, answer);
  }
  deselect();
}

// Sends a byte to the chip and returns the one that the chip sent meanwhile.
u8 ChipsetFlash::Shift(u8 byte) {
  u8 answer = 0;
  for (int bit = 7; bit >= 0; --bit) {
    // The output is sampled before the clock pulse, highest bit first. The chip stays selected, so
    // that successive bytes form one command.
    answer = static_cast<u8>(answer << 1 | (chip_.data_out() ? 1 : 0));
    for (const bool clock : {true, false}) chip_.Drive(false, clock, IsSet(byte, 1 << bit));
  }
  return answer;
}

}  // namespace sim::gigabit
