// The factory image, and the registers in front of the EEPROM.
#include "sim/models/ten_gigabit/nvm.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>

#include "sim/hardware/flash_pins.h"

namespace sim::ten_gigabit {
namespace {

namespace eec {
// Builds a factory EEPROM image for the board and serves it through registers, next to a serial
// flash. Reads go through a read register; writes go through the serial pins, or on the X540
// through a write register. There they change a working copy, which becomes permanent when the
// update bit is written. Whatever alters the image directly has to call Seal to make the checksum
// right again.
constexpr u32 kClock = 1 << 0;
constexpr u32 kChipSelect = 1 << 1;
constexpr u32 kDataIn = 1 << 2;
constexpr u32 kDataOut = 1 << 3;
// A two-bit field, not two flags: writes are enabled only when it holds exactly 2.
constexpr u32 kFlashWrites = 3 << 4;
constexpr u32 kFlashWritesDisabled = 1 << 4;
constexpr u32 kFlashWritesEnabled = 2 << 4;
constexpr u32 kRequest = 1 << 6;
constexpr u32 kGrant = 1 << 7;
constexpr u32 kPresent = 1 << 8;
constexpr u32 kWideAddress = 1 << 10;
constexpr u32 kSizeShift = 11;
constexpr u32 kUpdateFlash = 1 << 23;
constexpr u32 kFlashUpdated = 1 << 26;
}  // namespace eec

constexpr u32 kFlashPins = 0x1001C;
constexpr u32 kStart = 1 << 0;  // of the read and the write register
constexpr u32 kDone = 1 << 1;
// Bits 2 to 15 hold the word's number, above the start and done bits: 0xFD starts on word 0x3F.
constexpr u32 WordOf(u32 command) { return (command & 0xFFFF) >> 2; }

constexpr u16 kSignatureMask = 0xC0;
constexpr u16 kSignature = 0x40;
constexpr u32 kPageBytes = 32;
constexpr SerialFlash::Chip kFlashChip = {0x9F, {0x1F, 0x44, 0x01}, Nvm::kFlashSize, true};

// Needs a power of two of at least 64: 4096 words give 12 - 6 = 6, and 2048 give 5.
u32 SizeField(size_t words) { return std::countr_zero(words) - 6; }

void Put(std::vector<u16>& image, u32 first, std::initializer_list<u16> words) {
  std::ranges::copy(words, &image.at(first));
}

std::vector<u16> FactoryImage(const Board& board, const MacAddress& mac) {
  constexpr u16 kHalfMegabyteFlash = 3 << 8;
  constexpr u16 kData = Nvm::kSfpData;
  // Words that are not set below stay 0xFFFF, which Seal takes as no section when it finds it in a
  // pointer.
  std::vector<u16> image(board.IsX540() ? 2048 : 4096, 0xFFFF);
  image[0] = kSignature;
  // Three sections: a pointer, and there a length and that many words.
  image[0x03] = 0x40;
  Put(image, 0x40, {3, 0x1357, 0x2468, 0x0ACE});
  image[0x04] = 0x50;
  Put(image, 0x50, {2, 0x0F1E, 0x2D3C});
  image[0x06] = Nvm::kPcieSection;
  Put(image, Nvm::kPcieSection, {7, 0, 0, 0, 0, 0, 0, kHalfMegabyteFlash});

  image[0x2B] = Nvm::kSfpList;
  image[0x2C] = 0;  // only the maker's own optical modules are allowed
  if (board.Is82598()) {
    // After a leading word the list has pairs: a module's number and the place of its data. In the
    // data block 0x0001 goes to the register before kSfpPhyRegister and kSfpSetting to that
    // register itself.
    Put(image, Nvm::kSfpList, {0, 0, kData, 1, kData, 2, kData});
    // Start, wait 5 ms, two words from that register on, end.
    Put(image, kData,
        {0, 0xF000, 0x0005, 0x1002, Nvm::kSfpPhyRegister - 1, 0x0001, Nvm::kSfpSetting, 0xFFFF});
    return image;
  }
  Put(image, Nvm::kSfpList, {0, 3, kData, 4, kData, 5, kData, 6, kData});
  // The last word joins register and value: 0xB1 and 0x5C make 0xB15C.
  Put(image, kData, {0, 0xB001, Nvm::kSfpAnalogRegister << 8 | Nvm::kSfpSetting});
  image[0x28] = Nvm::kSanAddresses;
  for (u8 port = 0; port < 2; ++port) {
    MacAddress san = mac;
    // Keeps the addresses of the ports apart: byte 3 becomes 0xF0 or 0xF1. Each address takes
    // three words, so they lie at 0x80 and 0x83.
    san[3] = 0xF0 + port;
    std::memcpy(&image[Nvm::kSanAddresses + 3 * port], san.data(), san.size());
  }
  return image;
}

}  // namespace

Nvm::Nvm(RegisterFile& registers, const Board& board, const AdapterConfig& config)
    : registers_(registers),
      board_(board),
      eeprom_(MakeSpiEeprom(FactoryImage(board, config.mac), address_bits_, kPageBytes)),
      flash_(kFlashChip) {
  // The size stays the same; the call is there to put the size field into word 0 and seal the
  // image.
  Refit(eeprom_->words().size(), address_bits_);
  // Flips a bit in the first section after sealing, so the checksum no longer fits, and before the
  // next line, so the permanent copy is spoilt too.
  if (config.Has(Fault::kEepromChecksum)) eeprom_->words()[0x41] ^= 0x0100;
  committed_ = eeprom_->words();
  eeprom_->set_writable(!config.Has(Fault::kUnwritableNvm));
  flash().set_writable(!config.Has(Fault::kUnwritableNvm));

  constexpr u32 kPins = eec::kClock | eec::kChipSelect | eec::kDataIn;
  registers.Define(
      {reg::kEec, kPins | eec::kFlashWrites | eec::kRequest, eec::kChipSelect | eec::kFlashWritesDisabled});
  registers.OnRead(reg::kEec, [this] { return ReadControl(); });
  registers.OnWrite(reg::kEec, [this](u32 written) { WriteControl(written); });
  registers.OnWrite(reg::kEerd, [this](u32 command) { StartRead(command); });
  if (board.IsX540()) {
    // StartWrite finishes within the register write, so the done bit is there from the start and
    // is left alone.
    registers.Define({reg::kEewr, 0, kDone});
    registers.OnWrite(reg::kEewr, [this](u32 command) { StartWrite(command); });
  }

  WireFlashPins(registers, kFlashPins, flash_);
  registers.Define({reg::kFlashOpcodes, 0xFFFF});
  // 512 KB, of which the registers take the first 128.
  if (!board.Is82598()) registers.Define({reg::kFlashSize, 0, 3 << 8});
}

void Nvm::Seal() {
  std::vector<u16>& words = eeprom_->words();
  u16 sections = 0;
  for (u32 index = 0x03; index <= 0x0E; ++index) {
    const u32 first = words[index] + 1;
    // Leaves out pointers without a section: 0xFFFF gives 0x10000, beyond the image, and 0 gives
    // 1. The X540 leaves out two pointers altogether.
    if (first > words.size() || first == 1 || (board_.IsX540() && (index == 0x04 || index == 0x05))) continue;
    // The word before `first` is the length: pointer 0x40 with length 3 adds words 0x41 to 0x43.
    // The sum wraps at 16 bits.
    sections += std::accumulate(&words[first], &words.at(first + words[first - 1]), 0);
  }
  SealChecksum(words, kChecksumWord, sections);
}

void Nvm::Refit(u32 words, int address_bits) {
  std::vector<u16> image = eeprom_->words();
  // A larger part is filled up with 0xFFFF; a smaller one loses the end of the image.
  image.resize(words, 0xFFFF);
  // Bits 8 to 11 take the size, so 4096 words turn 0x0040 into 0x0640. Seal comes last because it
  // works on the new part.
  image[0] = static_cast<u16>((image[0] & 0xF0FF) | SizeField(words) << 8);
  address_bits_ = address_bits;
  eeprom_ = MakeSpiEeprom(std::move(image), address_bits, kPageBytes);
  Seal();
}

void Nvm::WriteFlash(u32 address, u8 value) {
  // Without both conditions the byte is dropped and the caller is not told.
  if ((registers_[reg::kEec] & eec::kFlashWrites) == eec::kFlashWritesEnabled && !flash_.is_protected()) {
    flash().Program(address, value);
  }
}

std::vector<u16> Nvm::Image() const {
  // Words written on the X540 without a later update do not show up here.
  std::vector<u16> image = board_.IsX540() ? committed_ : eeprom_->words();
  const size_t words = image.size();
  image.resize(words + kFlashSize / 2);
  flash_.cells().CopyTo({reinterpret_cast<u8*>(&image[words]), kFlashSize});
  return image;
}

bool Nvm::IsRecognised() const { return (eeprom_->Read(0) & kSignatureMask) == kSignature; }

u32 Nvm::ReadControl() const {
  const u32 stored = registers_[reg::kEec];
  // These bits are worked out on each read and not stored. The grant follows the request at once,
  // and the size appears only with a valid signature: 4096 words show as 6 << 11.
  return stored | BitsIf(IsSet(stored, eec::kRequest), eec::kGrant) |
         BitsIf(eeprom_->data_out(), eec::kDataOut) | BitsIf(address_bits_ == 16, eec::kWideAddress) |
         BitsIf(board_.IsX540(), eec::kFlashUpdated) |
         BitsIf(IsRecognised(), eec::kPresent | SizeField(eeprom_->words().size()) << eec::kSizeShift);
}

void Nvm::WriteControl(u32 written) {
  if (!board_.IsX540()) {
    // Without a request the select line is held high, so the part ignores the clock and data pins.
    eeprom_->Drive(!IsSet(written, eec::kRequest) || IsSet(written, eec::kChipSelect),
                   IsSet(written, eec::kClock), IsSet(written, eec::kDataIn));
  } else if (IsSet(written, eec::kUpdateFlash)) {
    committed_ = eeprom_->words();
  }
}

void Nvm::StartRead(u32 command) {
  const u32 word = WordOf(command);
  const bool answers =
      IsSet(command, kStart) && (IsRecognised() || board_.IsX540()) && !(read_hangs_ && read_hangs_(word));
  // If the read is not answered, the done bit stays clear and a driver that polls for it keeps
  // waiting. Otherwise the data is in the upper half, beside the word's number.
  registers_[reg::kEerd] = word << 2 | BitsIf(answers, u32{eeprom_->Read(word)} << 16 | kDone);
}

void Nvm::StartWrite(u32 command) {
  // The data is in the upper half of the command. This changes the working copy alone;
  // WriteControl makes it permanent.
  if (IsSet(command, kStart)) eeprom_->Write(WordOf(command), command >> 16);
}

}  // namespace sim::ten_gigabit
