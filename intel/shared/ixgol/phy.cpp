// The gigabit PHY of an ixgol adapter, reached by clause-22 management frames.
#include "intel/shared/ixgol/generic.h"

using namespace ixgol;

namespace {

// Start, operation and turnaround bits of a frame.
constexpr u32 kReadFrame = 0x60020000;
constexpr u32 kWriteFrame = 0x50020000;
constexpr u32 kAddressShift = 23;
constexpr u32 kRegisterShift = 18;

constexpr u32 kFirstPhyAddress = 4;  // that of PCI function 0
constexpr u32 kIdHigh = 2;
constexpr u32 kIdLow = 3;
constexpr u32 kRevisionMask = 0xF;
constexpr u32 kGigabitPhyId = 0x000FC620;

void SendFrame(ixgol_hw* hw, u32 frame, u32 number) {
  ixgol_write_indexed_reg(hw, indexed::kMdio,
                          frame | hw->phy.addr << kAddressShift | number << kRegisterShift);
  NalDelayMilliseconds(3);
}

s32 ixgol_read_phy_reg_clause22(ixgol_hw* hw, u32 number, u16* data) {
  SendFrame(hw, kReadFrame, number);
  *data = static_cast<u16>(ixgol_read_indexed_reg(hw, indexed::kMdio));
  return IXGOL_SUCCESS;
}

s32 ixgol_write_phy_reg_clause22(ixgol_hw* hw, u32 number, u16 data) {
  SendFrame(hw, kWriteFrame | data, number);
  return IXGOL_SUCCESS;
}

// Access while no PHY is known.
s32 ixgol_read_phy_reg_generic(ixgol_hw*, u32, u16*) { return IXGOL_SUCCESS; }
s32 ixgol_write_phy_reg_generic(ixgol_hw*, u32, u16) { return IXGOL_SUCCESS; }

s32 ixgol_identify_phy_generic(ixgol_hw* hw) {
  if (hw->phy.type != ixgol_phy_type::kUnknown) return IXGOL_SUCCESS;
  hw->phy.addr = kFirstPhyAddress + hw->function;
  u16 high = 0, low = 0;
  ixgol_read_phy_reg_clause22(hw, kIdHigh, &high);
  ixgol_read_phy_reg_clause22(hw, kIdLow, &low);
  if (((u32{high} << 16 | low) & ~kRevisionMask) != kGigabitPhyId) {
    NalMaskedDebugPrint(NAL_DBG_SHARED_CODE, "%s: Gigabit PHY not detected\n", __func__);
    return IXGOL_SUCCESS;
  }
  hw->phy.type = ixgol_phy_type::kGigabit;
  hw->phy.ops.read_reg = ixgol_read_phy_reg_clause22;
  hw->phy.ops.write_reg = ixgol_write_phy_reg_clause22;
  return IXGOL_SUCCESS;
}

}  // namespace

s32 ixgol_init_phy_ops_generic(ixgol_hw* hw) {
  hw->phy.ops.identify = ixgol_identify_phy_generic;
  hw->phy.ops.read_reg = ixgol_read_phy_reg_generic;
  hw->phy.ops.write_reg = ixgol_write_phy_reg_generic;
  return IXGOL_SUCCESS;
}
