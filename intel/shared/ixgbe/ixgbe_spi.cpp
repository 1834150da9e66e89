// EEPROM access over the SPI pins of EEC. A word's low byte travels first.
#include "intel/shared/ixgbe/ixgbe_eeprom.h"
#include "intel/shared/ixgbe/ixgbe_osdep.h"
#include "intel/shared/ixgbe/ixgbe_semaphore.h"

using namespace ixgbe;

namespace {

constexpr u16 kOpcodeBits = 8;
constexpr u16 kOpWrite = 0x02;
constexpr u16 kOpRead = 0x03;
constexpr u16 kOpReadStatus = 0x05;
constexpr u16 kOpWriteEnable = 0x06;
constexpr u16 kOpAddressBit8 = 0x08;
constexpr u16 kStatusBusy = 0x01;

void DrivePins(ixgbe_hw* hw, u32 clear, u32 set) {
  Modify(hw, reg::EEC, clear, set);
  Flush(hw);
  NalDelayMicroseconds(1);
}

void ixgbe_raise_eeprom_clk(ixgbe_hw* hw) { DrivePins(hw, 0, eec::kClock); }
void ixgbe_lower_eeprom_clk(ixgbe_hw* hw) { DrivePins(hw, eec::kClock, 0); }

// Ends one command and selects the part for the next.
void ixgbe_standby_eeprom(ixgbe_hw* hw) {
  DrivePins(hw, 0, eec::kDeselect);
  DrivePins(hw, eec::kDeselect, 0);
}

void ixgbe_shift_out_eeprom_bits(ixgbe_hw* hw, u16 data, u16 count) {
  while (count-- > 0) {
    DrivePins(hw, eec::kDataIn, data & Bit(count) ? eec::kDataIn : 0);
    ixgbe_raise_eeprom_clk(hw);
    ixgbe_lower_eeprom_clk(hw);
  }
  ClearBits(hw, reg::EEC, eec::kDataIn);
}

u16 ixgbe_shift_in_eeprom_bits(ixgbe_hw* hw, u16 count) {
  u16 data = 0;
  while (count-- > 0) {
    ixgbe_raise_eeprom_clk(hw);
    data = data << 1 | (AnySet(hw, reg::EEC, eec::kDataOut) ? 1 : 0);
    ixgbe_lower_eeprom_clk(hw);
  }
  return data;
}

s32 ixgbe_acquire_eeprom(ixgbe_hw* hw) {
  if (ixgbe_acquire_swfw_sync(hw, resource::kEeprom) != kSuccess) return kErrSemaphore;
  SetBits(hw, reg::EEC, eec::kRequest);
  if (!NalPoll(1000, Microseconds{5}, [&] { return AnySet(hw, reg::EEC, eec::kGrant); })) {
    ClearBits(hw, reg::EEC, eec::kRequest);
    IXGBE_TRACE("%s: Could not acquire EEPROM grant\n");
    ixgbe_release_swfw_sync(hw, resource::kEeprom);
    return kErrEeprom;
  }
  DrivePins(hw, eec::kClock | eec::kDeselect, 0);
  return kSuccess;
}

void ixgbe_release_eeprom(ixgbe_hw* hw) {
  DrivePins(hw, eec::kClock, eec::kDeselect);
  ClearBits(hw, reg::EEC, eec::kRequest);
  ixgbe_release_swfw_sync(hw, resource::kEeprom);
  NalDelayMilliseconds(hw->eeprom.semaphore_delay);
}

// Waits up to 5 ms for a write cycle to end.
s32 ixgbe_ready_eeprom(ixgbe_hw* hw) {
  const bool ready = NalPoll(1000, Microseconds{5}, [&] {
    ixgbe_shift_out_eeprom_bits(hw, kOpReadStatus, kOpcodeBits);
    const bool busy = ixgbe_shift_in_eeprom_bits(hw, 8) & kStatusBusy;
    ixgbe_standby_eeprom(hw);
    return !busy;
  });
  if (ready) return kSuccess;
  IXGBE_TRACE("%s: SPI EEPROM Status error\n");
  return kErrEeprom;
}

void SendAddressedCommand(ixgbe_hw* hw, u16 opcode, u16 offset) {
  if (hw->eeprom.address_bits == 8 && offset >= 128) opcode |= kOpAddressBit8;
  ixgbe_shift_out_eeprom_bits(hw, opcode, kOpcodeBits);
  ixgbe_shift_out_eeprom_bits(hw, offset * 2, hw->eeprom.address_bits);
}

// Runs `transfer` with the pins in hand and the part selected and idle.
template <typename Transfer>
s32 WithEeprom(ixgbe_hw* hw, u16 offset, Transfer transfer) {
  if (!HasEepromWord(hw, offset)) return kErrEeprom;
  if (const s32 error = ixgbe_acquire_eeprom(hw)) return error;
  const ScopeGuard release([&] { ixgbe_release_eeprom(hw); });
  if (const s32 error = ixgbe_ready_eeprom(hw)) return error;
  transfer();
  return kSuccess;
}

}  // namespace

s32 ixgbe_read_eeprom_bit_bang_generic(ixgbe_hw* hw, u16 offset, u16* data) {
  return WithEeprom(hw, offset, [&] {
    SendAddressedCommand(hw, kOpRead, offset);
    *data = SwapBytes(ixgbe_shift_in_eeprom_bits(hw, 16));
  });
}

s32 ixgbe_write_eeprom_generic(ixgbe_hw* hw, u16 offset, u16 data) {
  return WithEeprom(hw, offset, [&] {
    ixgbe_shift_out_eeprom_bits(hw, kOpWriteEnable, kOpcodeBits);
    ixgbe_standby_eeprom(hw);
    SendAddressedCommand(hw, kOpWrite, offset);
    ixgbe_shift_out_eeprom_bits(hw, SwapBytes(data), 16);
    ixgbe_standby_eeprom(hw);
  });
}
