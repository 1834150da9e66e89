// The bits of the flash access register.
#include "sim/hardware/flash_pins.h"

namespace sim {
namespace {

// Ties a register to a serial chip's pins: a write drives the chip, and a read adds the grant and
// the chip's current output to the stored bits.
constexpr u32 kClock = 1 << 0;
constexpr u32 kChipSelect = 1 << 1;
constexpr u32 kDataIn = 1 << 2;
constexpr u32 kDataOut = 1 << 3;
constexpr u32 kRequest = 1 << 4;
constexpr u32 kGrant = 1 << 5;

}  // namespace

void WireFlashPins(RegisterFile& registers, u32 offset, SerialFlash& chip) {
  registers.Define({offset, kClock | kChipSelect | kDataIn | kRequest});
  registers.OnWrite(offset, [&chip](u32 pins) {
    chip.Drive(!IsSet(pins, kRequest) || IsSet(pins, kChipSelect), IsSet(pins, kClock), IsSet(pins, kDataIn));
  });
  registers.OnRead(offset, [&registers, offset, &chip] {
    const u32 pins = registers[offset];
    // The grant follows the request at once, so software polling for it does not wait.
    return pins | BitsIf(IsSet(pins, kRequest), kGrant) | BitsIf(chip.data_out(), kDataOut);
  });
}

}  // namespace sim
