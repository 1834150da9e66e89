// The chipset's flash controller and its chip, a region of which holds the NVM twice.
#pragma once

#include <functional>
#include <optional>

#include "sim/models/gigabit/nvm.h"

namespace sim::gigabit {

// The chip is an SST 25VF040B (0xBF8D) with a flash descriptor in its first sector. The two banks
// follow, a sector each; the first is valid at first. The chip starts with its blocks protected, which
// the controller sees to in its own cycles, and software must in those that it sequences.
class ChipsetFlash : public Nvm {
 public:
  static constexpr u32 kWindowSize = 4096;
  static constexpr u32 kBankSize = 4096;
  static constexpr u32 BankAddress(u32 bank) { return (1 + bank) * kBankSize; }

  // A cycle that the controller sequences itself.
  enum class Operation { kRead, kWrite, kErase };
  enum class Outcome { kDone, kError, kNeverEnds };
  using CycleFilter = std::function<Outcome(Operation operation, u32 address)>;

  // `registers` are the MAC's, whose EECD reports on the flash.
  ChipsetFlash(RegisterFile& registers, const Controller& controller);

  // The controller's own registers: the second memory window.
  RegisterFile& window() { return window_; }
  FlashCells& cells() { return chip_.cells(); }

  // The first bank whose signature is valid.
  std::optional<u32> ValidBank() const;
  NvmWords Bank(u32 bank) const;

  // Is asked before each cycle, and sees the flash as a power cut at that moment would leave it.
  // A cycle that is not done changes nothing.
  void set_cycle_filter(CycleFilter filter) { filter_ = std::move(filter); }

  // The valid bank, or else the first.
  NvmWords Image() const override { return Bank(ValidBank().value_or(0)); }
  void Program(const NvmWords& words) override;
  void Reload() override { loaded_bank_ = ValidBank(); }
  // The controller refuses to write or erase a protected region.
  void set_writable(bool writable) override { writable_ = writable; }
  u64 write_count() const override { return write_count_; }

 private:
  void OnHardwareSequencing(u32 written);
  Outcome RunCycle(u32 control);
  void OnSoftwareSequencing(u32 written);
  void RunCommand(u32 control);
  u8 Shift(u8 byte);

  RegisterFile window_;
  SerialFlash chip_;
  u32 word_count_;
  std::optional<u32> loaded_bank_;
  CycleFilter filter_;
  bool writable_ = true;
  u64 write_count_ = 0;
};

// The registers of the controller's window.
namespace flash_reg {
constexpr u32 kRegion = 0x00;            // GFPREG
constexpr u32 kHardwareSequence = 0x04;  // HSFSTS, and HSFCTL in the upper half
constexpr u32 kAddress = 0x08;
constexpr u32 kData = 0x10;
constexpr u32 kSoftwareSequence = 0x90;  // SSFSTS, and SSFCTL from the second byte
constexpr u32 kPrefixesAndTypes = 0x94;  // PREOP, and OPTYPE in the upper half
constexpr u32 kOpcodeMenu = 0x98;
}  // namespace flash_reg

}  // namespace sim::gigabit
