// The link of the 8259x controllers: MDIO, flow control, the link check and MAC loopback.
#include "intel/shared/ixgb/hw.h"

using namespace ixgb;

namespace {

enum class MdioCycle : u32 { kAddress, kWrite, kRead };
constexpr u32 kMdioDeviceShift = 16;
constexpr u32 kMdioAddressShift = 21;
constexpr u32 kMdioCycleShift = 26;
constexpr u32 kMdioStart = 1u << 30;  // the controller clears it when the cycle is done
constexpr u32 kMdioReadDataShift = 16;

void RunMdioCycle(ixgb_hw* hw, MdioCycle cycle, u16 number, u32 phy_address, u32 device) {
  NalWriteMacRegister32(hw->Adapter, reg::kMdioCommand,
                        number | device << kMdioDeviceShift | phy_address << kMdioAddressShift |
                            static_cast<u32>(cycle) << kMdioCycleShift | kMdioStart);
  NalWaitAndPoll(10, Microseconds{10},
                 [&] { return !(_NalReadMacReg(hw->Adapter, reg::kMdioCommand) & kMdioStart); });
}

bool HasLink(ixgb_hw* hw) { return _NalReadMacReg(hw->Adapter, reg::kDeviceStatus) & device_status::kLinkUp; }
bool LanesAligned(ixgb_hw* hw) { return _NalReadMacReg(hw->Adapter, reg::kLaneStatus) & kLanesAligned; }

}  // namespace

u16 ixgb_read_phy_reg(ixgb_hw* hw, u16 number, u32 phy_address, u32 device) {
  RunMdioCycle(hw, MdioCycle::kAddress, number, phy_address, device);
  RunMdioCycle(hw, MdioCycle::kRead, number, phy_address, device);
  return static_cast<u16>(_NalReadMacReg(hw->Adapter, reg::kMdioData) >> kMdioReadDataShift);
}

void ixgb_write_phy_reg(ixgb_hw* hw, u16 number, u32 phy_address, u32 device, u16 value) {
  NalWriteMacRegister32(hw->Adapter, reg::kMdioData, value);
  RunMdioCycle(hw, MdioCycle::kAddress, number, phy_address, device);
  RunMdioCycle(hw, MdioCycle::kWrite, number, phy_address, device);
}

bool ixgb_setup_fc(ixgb_hw* hw) {
  constexpr u32 kPauseBits = control0::kReceivePause | control0::kTransmitPause;
  constexpr u32 kControlByType[] = {control0::kFlowControlOff, control0::kReceivePause,
                                    control0::kTransmitPause, kPauseBits};
  const bool sends_pause = hw->FcType & ixgb_fc_transmit_pause;
  u32 control = 0;
  if (hw->FcType <= ixgb_fc_both) {
    control = kControlByType[hw->FcType];
    if (sends_pause) NalWriteMacRegister32(hw->Adapter, reg::kPauseTime, hw->FcPauseTime);
  } else {
    NalMaskedDebugPrint(NAL_DBG_SHARED_CODE, "%s: Flow control param set incorrectly\n", __func__);
  }
  NalModifyMacRegister32(hw->Adapter, reg::kDeviceControl0, kPauseBits, control);

  const u32 low_water = hw->FcLowWater | (hw->FcSendXon ? kSendXon : 0);
  NalWriteMacRegister32(hw->Adapter, reg::kFlowControlLowWater, sends_pause ? low_water : 0);
  NalWriteMacRegister32(hw->Adapter, reg::kFlowControlHighWater, sends_pause ? hw->FcHighWater : 0);
  return true;
}

void ixgb_check_for_link(ixgb_hw* hw) {
  const bool aligned = LanesAligned(hw);
  const bool up = HasLink(hw);
  if (up && !aligned) {
    NalMaskedDebugPrint(NAL_DBG_SHARED_CODE, "%s: XPCSS Not Aligned while Status:LU is set.\n", __func__);
  }
  hw->LinkUp = (up && aligned) || ixgb_reset_link_and_poll(hw);
}

bool ixgb_reset_link_and_poll(ixgb_hw* hw) {
  constexpr u32 kPollsByAttempt[] = {8, 256, 256, 256, 256, 256, 256, 256};
  for (const u32 polls : kPollsByAttempt) {
    NalSetMacRegisterBits(hw->Adapter, reg::kDeviceControl0, control0::kLinkReset);
    if (NalWaitAndPoll(polls, Microseconds{13}, [&] { return HasLink(hw) && LanesAligned(hw); })) return true;
  }
  return false;
}

bool ixgb_set_loopback_mode(ixgb_hw* hw, u32 mode) {
  switch (mode) {
    case ixgb_lbm_mac:
      return ixgb_set_mac_loopback(hw);
    case ixgb_lbm_none:
      NalClearMacRegisterBits(hw->Adapter, reg::kDeviceControl0, control0::kMacLoopback);
      return true;
    case ixgb_lbm_invalid:
      NalMaskedDebugPrint(NAL_DBG_SHARED_CODE,
                          "%s: Loopback mode \"ixgb_lbm_invalid\" specified - not setting loopback.\n",
                          __func__);
      return false;
    default:
      NalMaskedDebugPrint(NAL_DBG_SHARED_CODE, "%s: Invalid loopback mode 0x%x specified.\n", __func__, mode);
      return false;
  }
}

bool ixgb_set_mac_loopback(ixgb_hw* hw) {
  NalSetMacRegisterBits(hw->Adapter, reg::kLoopbackControl, kLoopbackDataPath);
  NalSetMacRegisterBits(hw->Adapter, reg::kDeviceControl0, control0::kMacLoopback);
  return true;
}
