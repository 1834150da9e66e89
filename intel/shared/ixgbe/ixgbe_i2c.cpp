// I2C signalling on the pins of the I2C control register.
#include "intel/shared/ixgbe/ixgbe_i2c.h"

#include "intel/shared/ixgbe/ixgbe_osdep.h"
#include "intel/shared/ixgbe/ixgbe_semaphore.h"

using namespace ixgbe;

namespace {

constexpr u32 kClockOut = Bit(1);
constexpr u32 kDataIn = Bit(2);
constexpr u32 kDataOut = Bit(3);

constexpr u8 kSfpEepromDevice = 0xA0;
constexpr u8 kReadDirection = 0x01;

constexpr Microseconds kHighTime{4};
constexpr Microseconds kLowTime{5};

void ixgbe_raise_i2c_clk(ixgbe_hw* hw) {
  SetBits(hw, reg::kI2cControl, kClockOut);
  NalDelayMicroseconds(1);
}

void ixgbe_lower_i2c_clk(ixgbe_hw* hw) {
  ClearBits(hw, reg::kI2cControl, kClockOut);
  NalDelayMicroseconds(1);
}

bool ixgbe_get_i2c_data(ixgbe_hw* hw) { return AnySet(hw, reg::kI2cControl, kDataIn); }

// False when something else holds the line at the other level.
bool ixgbe_set_i2c_data(ixgbe_hw* hw, bool level) {
  Modify(hw, reg::kI2cControl, kDataOut, level ? kDataOut : 0);
  NalDelayMicroseconds(3);
  if (ixgbe_get_i2c_data(hw) == level) return true;
  IXGBE_TRACE("%s: Error - I2C data was not set to %X.\n", level);
  return false;
}

// One clock pulse; `sample` runs at the end of its high phase.
template <typename Sample>
bool Pulse(ixgbe_hw* hw, Sample sample) {
  ixgbe_raise_i2c_clk(hw);
  kHighTime.Wait();
  const bool result = sample();
  ixgbe_lower_i2c_clk(hw);
  kLowTime.Wait();
  return result;
}

void Pulse(ixgbe_hw* hw) {
  Pulse(hw, [] { return true; });
}

// Start and stop do not check the data line: a stuck one fails the first bit that follows.
void ixgbe_i2c_start(ixgbe_hw* hw) {
  ixgbe_set_i2c_data(hw, true);
  ixgbe_raise_i2c_clk(hw);
  kLowTime.Wait();
  ixgbe_set_i2c_data(hw, false);
  kHighTime.Wait();
  ixgbe_lower_i2c_clk(hw);
  kLowTime.Wait();
}

void ixgbe_i2c_stop(ixgbe_hw* hw) {
  ixgbe_set_i2c_data(hw, false);
  ixgbe_raise_i2c_clk(hw);
  kHighTime.Wait();
  ixgbe_set_i2c_data(hw, true);
  kLowTime.Wait();
}

bool ixgbe_clock_out_i2c_bit(ixgbe_hw* hw, bool level) {
  if (!ixgbe_set_i2c_data(hw, level)) {
    IXGBE_TRACE("%s: I2C data was not set to %X\n", level);
    return false;
  }
  Pulse(hw);
  return true;
}

bool ixgbe_clock_out_i2c_byte(ixgbe_hw* hw, u8 byte) {
  bool sent = true;
  for (int bit = 7; sent && bit >= 0; --bit) sent = ixgbe_clock_out_i2c_bit(hw, byte & Bit(bit));
  SetBits(hw, reg::kI2cControl, kDataOut);  // leaves the line to the device
  return sent;
}

bool ixgbe_get_i2c_ack(ixgbe_hw* hw) {
  if (Pulse(hw, [&] { return NalPoll(10, Microseconds{1}, [&] { return !ixgbe_get_i2c_data(hw); }); }))
    return true;
  IXGBE_TRACE("%s: I2C ack was not received.\n");
  return false;
}

bool ixgbe_clock_in_i2c_bit(ixgbe_hw* hw) {
  return Pulse(hw, [&] { return ixgbe_get_i2c_data(hw); });
}

u8 ixgbe_clock_in_i2c_byte(ixgbe_hw* hw) {
  u8 byte = 0;
  for (int bit = 0; bit < 8; ++bit) byte = byte << 1 | (ixgbe_clock_in_i2c_bit(hw) ? 1 : 0);
  return byte;
}

bool Send(ixgbe_hw* hw, u8 byte) { return ixgbe_clock_out_i2c_byte(hw, byte) && ixgbe_get_i2c_ack(hw); }

s32 TryToReadByte(ixgbe_hw* hw, u8 offset, u8 device, u8* data) {
  const ResourceLock lock(hw, PhyResource(hw));
  if (!lock.granted()) return kErrSemaphore;
  ixgbe_i2c_start(hw);
  if (!Send(hw, device) || !Send(hw, offset)) return kErrI2c;
  ixgbe_i2c_start(hw);
  if (!Send(hw, device | kReadDirection)) return kErrI2c;
  *data = ixgbe_clock_in_i2c_byte(hw);
  if (!ixgbe_clock_out_i2c_bit(hw, true)) return kErrI2c;  // no acknowledge: one byte is enough
  ixgbe_i2c_stop(hw);
  return kSuccess;
}

}  // namespace

s32 ixgbe_read_i2c_byte_generic(ixgbe_hw* hw, u8 offset, u8 device, u8* data) {
  constexpr u32 kAttempts = 10;
  for (u32 attempt = 1; attempt <= kAttempts; ++attempt) {
    const s32 result = TryToReadByte(hw, offset, device, data);
    if (result != kErrI2c) return result;
    NalDelayMilliseconds(100);
    ixgbe_i2c_bus_clear(hw);
    if (attempt < kAttempts) IXGBE_TRACE("%s: I2C byte read error - Retrying.\n");
  }
  IXGBE_TRACE("%s: I2C byte read error.\n");
  return kErrI2c;
}

s32 ixgbe_read_i2c_eeprom_generic(ixgbe_hw* hw, u8 offset, u8* data) {
  return hw->phy.ops.read_i2c_byte(hw, offset, kSfpEepromDevice, data);
}

void ixgbe_i2c_bus_clear(ixgbe_hw* hw) {
  ixgbe_i2c_start(hw);
  ixgbe_set_i2c_data(hw, true);
  for (int pulse = 0; pulse < 9; ++pulse) Pulse(hw);
  ixgbe_i2c_start(hw);
  ixgbe_i2c_stop(hw);
}
