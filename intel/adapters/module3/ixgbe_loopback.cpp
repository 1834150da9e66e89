// Entering, leaving and recognising the MAC, PHY and transceiver loopbacks.
#include "intel/adapters/module3/ixgbe_i.h"
#include "intel/adapters/module3/ixgbe_link.h"
#include "intel/shared/ixgbe/ixgbe_82598.h"
#include "intel/shared/ixgbe/ixgbe_common.h"
#include "intel/shared/ixgbe/ixgbe_phy.h"
#include "intel/shared/ixgbe/ixgbe_semaphore.h"

using namespace ixgbe;

namespace {

struct PhyLoopback {
  PhyType phy;
  u32 device;
  u32 reg;
  Milliseconds settle;
};

constexpr u16 kPhyLoopbackBit = Bit(14);
constexpr PhyLoopback kPhyLoopbacks[] = {
    {PhyType::kTn, mmd::kPcs, mmd::kControl, {4000}},
    {PhyType::kId03A1B420, mmd::kPhyXs, 0xF801, {0}},
};

struct AnalogBit {
  u32 reg;
  u8 bit;
};

// The bits that together loop a transceiver back. The first of each tells whether it is.
constexpr AnalogBit kTransceiverLoopback82598[] = {{analog82598::kLoopback, 0x01}, {0x07, 0x10}};
constexpr AnalogBit kTransceiverLoopback82599[] = {{0x86, 0x02}, {0x00, 0x01}};

const PhyLoopback* FindPhyLoopback(const ixgbe_hw* hw) {
  for (const PhyLoopback& row : kPhyLoopbacks) {
    if (row.phy == hw->phy.type) return &row;
  }
  return nullptr;
}

// Comes before every access to the 82599's loopback bits.
void SelectLoopbackRegisters82599(NAL_ADAPTER_HANDLE adapter) {
  _NalIxgbeWriteAnalogReg8(adapter, 0x01, 0x04);
}

bool IsSet(NAL_ADAPTER_HANDLE adapter, AnalogBit which) {
  u8 value = 0;
  return _NalIxgbeReadAnalogReg8(adapter, which.reg, &value) == NAL_SUCCESS && (value & which.bit);
}

void SwitchAnalogBits(ixgbe_hw* hw, std::span<const AnalogBit> bits, bool on) {
  for (const AnalogBit& which : bits) ModifyAnalog(hw, which.reg, which.bit, on ? which.bit : 0);
}

bool InTransceiverLoopback(NAL_ADAPTER_HANDLE adapter) {
  if (Is82598(adapter)) return IsSet(adapter, kTransceiverLoopback82598[0]);
  if (adapter->MacType != NAL_MAC_82599) return false;
  SelectLoopbackRegisters82599(adapter);
  return IsSet(adapter, kTransceiverLoopback82599[0]);
}

bool InPhyLoopback(ixgbe_hw* hw) {
  const PhyLoopback* loopback = FindPhyLoopback(hw);
  return loopback && (ReadPhy(hw, loopback->device, loopback->reg).value_or(0) & kPhyLoopbackBit);
}

u32 CurrentMode(NAL_ADAPTER_HANDLE adapter) {
  ixgbe_hw* hw = Hw(adapter);
  if (AnySet(hw, reg::kMacControl, mac_control::kLoopback)) return NAL_LOOPBACK_MODE_MAC;
  if (_NalIxgbeGetMediaType(adapter) != NAL_MEDIA_COPPER && !hw->mac.reduced_device) {
    return InTransceiverLoopback(adapter) ? NAL_LOOPBACK_MODE_TRANSCEIVER : NAL_LOOPBACK_MODE_NONE;
  }
  return InPhyLoopback(hw) ? NAL_LOOPBACK_MODE_PHY : NAL_LOOPBACK_MODE_NONE;
}

// A transceiver loopback does not always read back (never on a prototype or a copper port), and it
// outlives every reset: one that was asked for is left whether it shows or not.
u32 ModeToLeave(NAL_ADAPTER_HANDLE adapter) {
  const u32 shown = CurrentMode(adapter);
  const bool hidden =
      shown == NAL_LOOPBACK_MODE_NONE && Block(adapter).LoopbackMode == NAL_LOOPBACK_MODE_TRANSCEIVER;
  return hidden ? NAL_LOOPBACK_MODE_TRANSCEIVER : shown;
}

void RestartInLinkMode(ixgbe_hw* hw, u32 mode, u32 clear = 0) {
  Modify(hw, reg::AUTOC, autoc::kModeMask | clear, mode | autoc::kRestart);
}

// The 82599's analog registers are the firmware's too.
s32 SwitchTransceiverLoopback82599(NAL_ADAPTER_HANDLE adapter, bool on) {
  const ResourceLock lock(Hw(adapter), resource::kMacRegisters);
  if (lock.granted()) {
    SelectLoopbackRegisters82599(adapter);
    SwitchAnalogBits(Hw(adapter), kTransceiverLoopback82599, on);
  }
  return lock.status();
}

s32 LeaveLoopback(NAL_ADAPTER_HANDLE adapter, u32 mode) {
  ixgbe_hw* hw = Hw(adapter);
  const u32 original_mode = hw->mac.orig_autoc & autoc::kModeMask;
  if (mode == NAL_LOOPBACK_MODE_NONE) return kSuccess;
  if (mode == NAL_LOOPBACK_MODE_MAC) {
    ClearBits(hw, reg::kMacControl, mac_control::kLoopback);
    RestartInLinkMode(hw, original_mode, autoc::kForceLinkUp);
  } else if (mode == NAL_LOOPBACK_MODE_PHY) {
    if (const PhyLoopback* loopback = FindPhyLoopback(hw)) {
      ModifyPhy(hw, loopback->device, loopback->reg, kPhyLoopbackBit, 0);
    }
  } else if (Is82598(adapter)) {
    NalMaskedDebugPrint(NAL_DBG_GENERAL, "Clearing Atlas loopback");
    SwitchAnalogBits(hw, kTransceiverLoopback82598, false);
  } else if (adapter->MacType == NAL_MAC_82599) {
    NalMaskedDebugPrint(NAL_DBG_GENERAL, "Clearing Omer loopback");
    const s32 result = SwitchTransceiverLoopback82599(adapter, false);
    RestartInLinkMode(hw, original_mode);
    return result;
  }
  return kSuccess;
}

NAL_STATUS EnterMacLoopback(NAL_ADAPTER_HANDLE adapter) {
  ixgbe_hw* hw = Hw(adapter);
  NalMaskedDebugPrint(NAL_DBG_GENERAL, "Entering MAC loopback");
  RestartInLinkMode(hw, autoc::kMode10gParallel | autoc::kForceLinkUp);
  SetBits(hw, reg::kMacControl, mac_control::kLoopback);
  if (Is82598(adapter)) {
    using namespace analog82598;
    ModifyAnalog(hw, kLoopback, 0, kTxPowerDown);
    for (const u32 lanes : kLaneRegisters) ModifyAnalog(hw, lanes, 0, kAllLanesDown);
  }
  Block(adapter).LoopbackMode = NAL_LOOPBACK_MODE_MAC;
  return NAL_SUCCESS;
}

NAL_STATUS EnterPhyLoopback(NAL_ADAPTER_HANDLE adapter) {
  if (const PhyLoopback* loopback = FindPhyLoopback(Hw(adapter))) {
    NalMaskedDebugPrint(NAL_DBG_GENERAL, "Setting up Intel-T PHY PCS loopback");
    ModifyPhy(Hw(adapter), loopback->device, loopback->reg, 0, kPhyLoopbackBit);
    loopback->settle.Wait();
    Block(adapter).LoopbackMode = NAL_LOOPBACK_MODE_PHY;
  }
  return NAL_SUCCESS;
}

NAL_STATUS EnterTransceiverLoopback(NAL_ADAPTER_HANDLE adapter) {
  if (!Is82598(adapter) && adapter->MacType != NAL_MAC_82599) return NotImplemented();
  Block(adapter).LoopbackMode = NAL_LOOPBACK_MODE_TRANSCEIVER;
  if (Is82598(adapter)) {
    NalMaskedDebugPrint(NAL_DBG_GENERAL, "Setting up Atlas loopback");
    SwitchAnalogBits(Hw(adapter), kTransceiverLoopback82598, true);
    return NAL_SUCCESS;
  }
  NalMaskedDebugPrint(NAL_DBG_GENERAL, "Setting up Omer loopback");
  RestartInLinkMode(Hw(adapter), autoc::kMode10gSerial);
  return SwitchTransceiverLoopback82599(adapter, true);
}

NAL_STATUS EnterLoopback(NAL_ADAPTER_HANDLE adapter, u32 mode) {
  switch (mode) {
    case NAL_LOOPBACK_MODE_MAC:
      return EnterMacLoopback(adapter);
    case NAL_LOOPBACK_MODE_PHY:
      return EnterPhyLoopback(adapter);
    case NAL_LOOPBACK_MODE_TRANSCEIVER:
      return EnterTransceiverLoopback(adapter);
    case NAL_LOOPBACK_MODE_EXTERNAL:
      return NotImplemented();
    default:
      return NAL_SUCCESS;
  }
}

}  // namespace

bool ixgbe::HasPhyLoopback(NAL_ADAPTER_HANDLE adapter) { return FindPhyLoopback(Hw(adapter)) != nullptr; }

NAL_STATUS _NalIxgbeGetLoopbackMode(NAL_ADAPTER_HANDLE adapter, u32* mode) {
  *mode = CurrentMode(adapter);
  return NAL_SUCCESS;
}

NAL_STATUS _NalIxgbeSetLoopbackMode(NAL_ADAPTER_HANDLE adapter, const NAL_LINK_SETTINGS* settings) {
  const u32 current = ModeToLeave(adapter);
  if (Is82598(adapter)) PowerUpTransmitLanes82598(Hw(adapter));
  const NAL_STATUS left = LeaveLoopback(adapter, current);
  Block(adapter).LoopbackMode = NAL_LOOPBACK_MODE_NONE;
  const NAL_STATUS entered = EnterLoopback(adapter, settings->LoopbackMode);
  // Entering the transceiver loopback asks for the semaphore again, and the last answer counts.
  return entered != NAL_SUCCESS || settings->LoopbackMode == NAL_LOOPBACK_MODE_TRANSCEIVER ? entered : left;
}
