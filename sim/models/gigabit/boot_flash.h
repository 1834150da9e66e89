// The flash chip beside a controller, with its memory window and the pins that software drives.
#pragma once

#include <optional>

#include "sim/hardware/flash.h"
#include "sim/hardware/register_file.h"
#include "sim/models/gigabit/controllers.h"

namespace sim::gigabit {

// A serial chip is an SST 25VF010 (0xBF49), a parallel one an SST 39VF010 (0xBFD5).
class BootFlash {
 public:
  static constexpr u32 kSize = 128 * 1024;
  static constexpr u32 kSectorSize = 4096;
  static constexpr u8 kEraseSectorOpcode = 0x20;
  static constexpr u8 kEraseChipOpcode = 0x60;

  BootFlash(RegisterFile& registers, BootFlashKind kind);
  BootFlash(const BootFlash&) = delete;
  BootFlash& operator=(const BootFlash&) = delete;

  // Throws std::bad_optional_access on a board without a chip.
  FlashCells& cells() { return parallel_ ? parallel_->cells() : serial_.value().cells(); }

  // A byte of the window. A write is lost unless EECD enables flash writes.
  u8 Read(u32 address) const;
  void Write(u32 address, u8 value);

  // The controller's side, for a chip on the general-purpose pins.
  void OnControlWritten();
  u32 WithInputPins(u32 control) const;

 private:
  bool IsOnDrivenPins() const;

  RegisterFile& registers_;
  BootFlashKind kind_;
  std::optional<SerialFlash> serial_;
  std::optional<ParallelFlash> parallel_;
};

}  // namespace sim::gigabit
