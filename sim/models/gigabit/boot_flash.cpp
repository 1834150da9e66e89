// The wiring of the flash chip.
#include "sim/models/gigabit/boot_flash.h"

#include "sim/hardware/flash_pins.h"
#include "sim/models/gigabit/registers.h"

namespace sim::gigabit {
namespace {

// Connects the board's flash chip, be it serial, parallel or none, to the memory window and to the
// pins. The window reaches a serial chip straight at its cells. The pins have two routes: a flash
// register wired up at construction, or the general-purpose pins, which count only while software
// has made them outputs.
constexpr SerialFlash::Chip kSerialChip = {0x90, {0xBF, 0x49, 0xBF}, BootFlash::kSize};
constexpr u16 kParallelChipId = 0xBFD5;

}  // namespace

BootFlash::BootFlash(RegisterFile& registers, BootFlashKind kind) : registers_(registers), kind_(kind) {
  if (kind == BootFlashKind::kParallel) parallel_.emplace(kParallelChipId, kSize);
  if (kind == BootFlashKind::kSerial || kind == BootFlashKind::kSerialOnPins) serial_.emplace(kSerialChip);
  if (kind == BootFlashKind::kSerial) WireFlashPins(registers, reg::kFla, *serial_);
}

u8 BootFlash::Read(u32 address) const {
  if (parallel_) return parallel_->Read(address);
  return serial_ ? serial_->cells().Read(address) : 0xFF;
}

void BootFlash::Write(u32 address, u8 value) {
  // The whole field must equal the enabling value; a partial match loses the write.
  if ((registers_[reg::kEecd] & eecd::kFlashWrites) != eecd::kFlashWritesEnabled) return;
  if (parallel_) parallel_->Write(address, value);
  if (serial_) serial_->cells().Program(address, value);
}

bool BootFlash::IsOnDrivenPins() const {
  return kind_ == BootFlashKind::kSerialOnPins &&
         IsSet(registers_[reg::kCtrlExt], ctrl_ext::kPins6And7AreOutputs);
}

void BootFlash::OnControlWritten() {
  if (!IsOnDrivenPins()) return;
  const u32 pins = registers_[reg::kCtrlExt];
  // In order: chip select, where high deselects, then clock, then data in.
  serial_->Drive(IsSet(pins, ctrl_ext::kPin7), IsSet(pins, ctrl_ext::kPin6),
                 IsSet(registers_[reg::kCtrl], ctrl::kPin1));
}

// Replaces bit kPin0 alone with the chip's present output.
u32 BootFlash::WithInputPins(u32 control) const {
  return IsOnDrivenPins() ? (control & ~ctrl::kPin0) | BitsIf(serial_->data_out(), ctrl::kPin0) : control;
}

}  // namespace sim::gigabit
