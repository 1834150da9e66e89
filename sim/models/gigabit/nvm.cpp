// The NVM behind the controller's own registers: a serial EEPROM, or flash with a copy in RAM.
#include "sim/models/gigabit/nvm.h"

#include <bit>

#include "sim/hardware/serial_eeprom.h"
#include "sim/models/gigabit/boot_flash.h"
#include "sim/models/gigabit/registers.h"

namespace sim::gigabit {
namespace {

// Offers software two kinds of NVM through the same registers, by handlers that the constructors
// install. In one, pin levels and register commands reach a serial chip directly. In the other,
// commands work on a RAM copy, which goes to flash when EECD is written with the commit bit.
// Whether a valid image is present is settled in Reload, so EECD reports none until that has run.
// The handlers capture the object, which must therefore outlive the use of its registers.
constexpr u32 kPins = eecd::kClock | eecd::kChipSelect | eecd::kDataIn;

// EERD and EEWR.
constexpr u32 kStart = 1 << 0;
constexpr u32 kDone = 1 << 1;
constexpr u32 kAddressField = 0xFFFC;

template <typename Read>
void DefineReadRegister(RegisterFile& registers, Read read) {
  // The command finishes within its own write, so the first poll already sees done. Reading word
  // 0x12 takes command 0x49; if that word holds 0x7E94, the register becomes 0x7E94004A. Without
  // the start bit only the address stays.
  registers.OnWrite(reg::kEerd, [&registers, read](u32 command) {
    const u32 address = command & kAddressField;
    registers[reg::kEerd] =
        IsSet(command, kStart) ? u32{read(address >> 2)} << 16 | address | kDone : address;
  });
}

template <typename Write>
void DefineWriteRegister(RegisterFile& registers, Write write) {
  // Done is set from the start and no bit is writable, so software that polls after a write sees
  // it finished.
  registers.Define({reg::kEewr, 0, kDone});
  registers.OnWrite(reg::kEewr, [write](u32 command) {
    if (IsSet(command, kStart)) write((command & kAddressField) >> 2, static_cast<u16>(command >> 16));
  });
}

// How EECD describes the chip.
u32 EepromStraps(const Controller& controller) {
  const NvmSpec& nvm = controller.nvm;
  const bool spi = nvm.kind == NvmKind::kSpi;
  const bool wide = nvm.address_bits == (spi ? 16 : 8);
  if (controller.family == Family::k82540) return BitsIf(wide, eecd::kLargeMicrowire);
  if (controller.family == Family::k82541)
    return BitsIf(spi, eecd::kIsSpi) | BitsIf(wide, eecd::kWideAddress);
  if (!controller.IsExpress()) return 0;

  const bool reports_kind = controller.family == Family::k82573 || controller.family == Family::k80003;
  // The size field is the base-two logarithm of the word count less 6, which needs a power of two
  // of at least 64: 1024 words give 4.
  return eecd::kAutoReadDone | BitsIf(wide, eecd::kWideAddress) |
         (std::countr_zero(nvm.words) - 6) << eecd::kSizeShift |
         BitsIf(reports_kind, wide ? eecd::kKindSpi16 : eecd::kKindSpi8);
}

std::unique_ptr<SerialEeprom> MakeChip(const NvmSpec& nvm) {
  NvmWords blank(nvm.words, 0xFFFF);
  if (nvm.kind == NvmKind::kMicrowire) return MakeMicrowireEeprom(std::move(blank), nvm.address_bits);
  return MakeSpiEeprom(std::move(blank), nvm.address_bits, nvm.address_bits == 16 ? 32 : 8);
}

class Eeprom : public Nvm {
 public:
  Eeprom(RegisterFile& registers, const Controller& controller)
      : registers_(registers), controller_(controller), chip_(MakeChip(controller.nvm)) {
    registers.Define({reg::kEecd, kPins | eecd::kFlashWrites | BitsIf(IsArbitrated(), eecd::kRequest),
                      eecd::kFlashWritesDisabled | EepromStraps(controller)});
    registers.OnWrite(reg::kEecd, [this](u32) { DrivePins(); });
    // Grant, data out and presence are worked out at each read and not stored; a request is
    // granted at once.
    registers.OnRead(reg::kEecd, [this] {
      const u32 control = registers_[reg::kEecd];
      return control | BitsIf(IsSet(control, eecd::kRequest), eecd::kGrant) |
             BitsIf(chip_->data_out(), eecd::kDataOut) | BitsIf(present_, eecd::kPresent);
    });
    if (controller.IsExpress())
      DefineReadRegister(registers, [this](u32 address) { return chip_->Read(address); });
    if (controller.family == Family::k82573) {
      DefineWriteRegister(registers, [this](u32 address, u16 value) { chip_->Write(address, value); });
    }
  }

  NvmWords Image() const override { return chip_->words(); }
  void Program(const NvmWords& words) override { chip_->words() = words; }
  void Reload() override { present_ = IsArbitrated() && HasSignature(controller_, chip_->words()); }
  void set_writable(bool writable) override { chip_->set_writable(writable); }
  u64 write_count() const override { return chip_->write_count(); }

 private:
  bool IsArbitrated() const { return controller_.family >= Family::k82540; }

  // Without the grant the chip is not selected, whatever software writes.
  void DrivePins() {
    // The grant exists only in the value that the read handler builds, so this goes through Read
    // and not to the stored register.
    const u32 control = registers_.Read(reg::kEecd);
    // Deselected is high for SPI and low for Microwire.
    const bool idle_level = controller_.nvm.kind == NvmKind::kSpi;
    const bool granted = !IsArbitrated() || IsSet(control, eecd::kGrant);
    chip_->Drive(granted ? IsSet(control, eecd::kChipSelect) : idle_level, IsSet(control, eecd::kClock),
                 IsSet(control, eecd::kDataIn));
  }

  RegisterFile& registers_;
  const Controller& controller_;
  std::unique_ptr<SerialEeprom> chip_;
  bool present_ = false;
};

class ShadowedFlash : public Nvm {
 public:
  ShadowedFlash(RegisterFile& registers, const Controller& controller, FlashCells& cells)
      : registers_(registers), controller_(controller), cells_(cells), shadow_(controller.nvm.words) {
    // 128 bytes are 64 words, so this is the same scale as for an EEPROM: 128 KB give 10.
    const u32 size_code = std::countr_zero(cells.size() / 128);
    registers.Define({reg::kEecd, kPins | eecd::kFlashWrites | eecd::kRequest | eecd::kAutoUpdate,
                      eecd::kFlashWritesDisabled | eecd::kAutoReadDone | size_code << eecd::kSizeShift |
                          eecd::kKindFlash | eecd::kFlashAccessible});
    registers.OnRead(reg::kEecd,
                     [this] { return registers_[reg::kEecd] | BitsIf(present_, eecd::kPresent); });
    registers.OnWrite(reg::kEecd, [this](u32 written) {
      if (IsSet(written, eecd::kCommit)) Commit();
    });
    // A command can name 16384 words, so the address wraps to stay inside the copy: with 2048
    // words, 2049 reaches word 1.
    DefineReadRegister(registers, [this](u32 address) { return shadow_[address % shadow_.size()]; });
    DefineWriteRegister(registers,
                        [this](u32 address, u16 value) { shadow_[address % shadow_.size()] = value; });
  }

  // Reads flash and not the copy, so words that were not committed are missing.
  NvmWords Image() const override { return WordsIn(cells_, 0, controller_.nvm.words); }
  void Program(const NvmWords& words) override { PutWords(cells_, 0, words); }
  void set_writable(bool writable) override { cells_.set_writable(writable); }
  u64 write_count() const override { return commit_count_; }

  void Reload() override {
    // Words that were not committed are lost here.
    shadow_ = Image();
    present_ = HasSignature(controller_, shadow_);
    // FLOP takes the high byte of each opcode word: 0x2000 and 0xC700 give 0x20C7. Without a
    // signature it keeps its value.
    if (present_)
      registers_[reg::kFlop] =
          (shadow_[word::kEraseSectorOpcode] & 0xFF00) | shadow_[word::kEraseChipOpcode] >> 8;
  }

 private:
  // With another chip's opcode in FLOP the sector is not erased.
  void Commit() {
    // Counted before the opcode test, so a commit that leaves the flash alone counts too.
    ++commit_count_;
    if ((registers_[reg::kFlop] >> 8 & 0xFF) != BootFlash::kEraseSectorOpcode) return;
    cells_.Erase(0, BootFlash::kSectorSize);
    // Programming flash only clears bits, hence the erase before it. Low bytes go first, as Image
    // expects: byte 5 is the high half of word 2.
    for (u32 byte = 0; byte < 2 * shadow_.size(); ++byte) {
      cells_.Program(byte, static_cast<u8>(shadow_[byte / 2] >> (byte % 2 * 8)));
    }
  }

  RegisterFile& registers_;
  const Controller& controller_;
  FlashCells& cells_;
  NvmWords shadow_;
  bool present_ = false;
  u64 commit_count_ = 0;
};

}  // namespace

std::unique_ptr<Nvm> MakeEeprom(RegisterFile& registers, const Controller& controller) {
  return std::make_unique<Eeprom>(registers, controller);
}

std::unique_ptr<Nvm> MakeShadowedFlash(RegisterFile& registers, const Controller& controller,
                                       FlashCells& cells) {
  return std::make_unique<ShadowedFlash>(registers, controller, cells);
}

}  // namespace sim::gigabit
