// The 82543's MDIO bus, clocked bit by bit.
#include "intel/shared/e1000/82543.h"
#include "intel/shared/e1000/phy_registers.h"
#include "intel/shared/e1000/steps.h"

using namespace e1000;

namespace {

// A frame is a preamble, then start and opcode, PHY address, register, turnaround and data.
constexpr u32 kPreamble = 0xFFFFFFFF;
constexpr u32 kStartRead = 0b01'10;
constexpr u32 kStartWrite = 0b01'01;
constexpr u32 kTurnaround = 0b10;
constexpr u16 kHeaderBits = 14;
constexpr u16 kDataBits = 16;

void DrivePins(e1000_hw* hw, u32 control) {
  E1000_WRITE_REG(hw, reg::CTRL, control);
  E1000_WRITE_FLUSH(hw);
  Wait(10_us);
}

void e1000_raise_mdi_clk_82543(e1000_hw* hw, u32 control) { DrivePins(hw, control | ctrl::kMdioClock); }
void e1000_lower_mdi_clk_82543(e1000_hw* hw, u32 control) { DrivePins(hw, control & ~ctrl::kMdioClock); }

void PulseClock(e1000_hw* hw, u32 control) {
  e1000_raise_mdi_clk_82543(hw, control);
  e1000_lower_mdi_clk_82543(hw, control);
}

// Sends the low `count` bits, the most significant first.
void e1000_shift_out_mdi_bits_82543(e1000_hw* hw, u32 data, u16 count) {
  u32 control = E1000_READ_REG(hw, reg::CTRL) | ctrl::kMdioDataIsOutput | ctrl::kMdioClockIsOutput;
  while (count-- > 0) {
    control = WithBits(control, ctrl::kMdioData, data & Bit(count));
    DrivePins(hw, control);
    PulseClock(hw, control);
  }
}

u16 ShiftInData(e1000_hw* hw) {
  u32 control = E1000_READ_REG(hw, reg::CTRL) & ~(ctrl::kMdioData | ctrl::kMdioDataIsOutput);
  E1000_WRITE_REG(hw, reg::CTRL, control);
  E1000_WRITE_FLUSH(hw);
  PulseClock(hw, control);  // The turnaround.

  u16 data = 0;
  for (u16 i = 0; i < kDataBits; ++i) {
    e1000_raise_mdi_clk_82543(hw, control);
    control = E1000_READ_REG(hw, reg::CTRL);
    data = data << 1 | Field(control, ctrl::kMdioData);
    e1000_lower_mdi_clk_82543(hw, control);
  }
  PulseClock(hw, control);  // Idle.
  return data;
}

s32 SendHeader(e1000_hw* hw, u32 start, u32 offset) {
  if (offset > kPhyRegisterMask) {
    E1000_DEBUG("%s: PHY Address %d is out of range\n", offset);
    return E1000_ERR_PARAM;
  }
  e1000_shift_out_mdi_bits_82543(hw, kPreamble, 32);
  e1000_shift_out_mdi_bits_82543(hw, start << 10 | hw->phy.addr << 5 | offset, kHeaderBits);
  return E1000_SUCCESS;
}

}  // namespace

s32 e1000_read_phy_reg_82543(e1000_hw* hw, u32 offset, u16* data) {
  E1000_TRY(SendHeader(hw, kStartRead, offset));
  *data = ShiftInData(hw);
  return E1000_SUCCESS;
}

s32 e1000_write_phy_reg_82543(e1000_hw* hw, u32 offset, u16 data) {
  E1000_TRY(SendHeader(hw, kStartWrite, offset));
  e1000_shift_out_mdi_bits_82543(hw, kTurnaround << kDataBits | data, 2 + kDataBits);
  return E1000_SUCCESS;
}
