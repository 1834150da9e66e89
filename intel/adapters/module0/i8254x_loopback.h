// The loopback modes of a gigabit adapter.
//
// Each function says whether it had a way to set its mode up, and records the mode in the family
// block. None checks its single register accesses: frames that fail to return do that.
#pragma once

#include "intel/shared/e1000/phy_registers.h"
#include "intel/shared/e1000/register_bits.h"
#include "intel/src/nal.h"

// Enters the mode that `settings` names, or with none leaves any. Where the controller serves one
// mode by another, `settings` is changed to say so.
bool _NalI8254xSetLoopbackMode(NAL_ADAPTER_HANDLE adapter, NAL_LINK_SETTINGS* settings);

// `speed` is 10, 100 or 1000.
bool _NalI8254xSetPhyLoopback(NAL_ADAPTER_HANDLE adapter, u32 speed);

// For a plug, at the ForcedSpeedDuplex of `settings`: a full-duplex speed or NAL_SPEED_MAXIMUM.
bool _NalI8254xSetExternalLoopback(NAL_ADAPTER_HANDLE adapter, const NAL_LINK_SETTINGS* settings);

namespace i8254x {

template <typename T>
constexpr T BySpeed(u32 speed, T at10, T at100, T at1000) {
  return speed == 10 ? at10 : speed == 100 ? at100 : at1000;
}

// The PHY's control register for full duplex at `speed`, with `flags`.
constexpr u16 PhyControl(u32 speed, u16 flags = 0) {
  return flags | e1000::mii::kFullDuplex |
         BySpeed<u16>(speed, 0, e1000::mii::kSpeed100, e1000::mii::kSpeed1000);
}

// The bits of CTRL that force the MAC to the same.
constexpr u32 ForcedMac(u32 speed) {
  using namespace e1000::ctrl;
  return kForceSpeed | kForceDuplex | kFullDuplex | BySpeed<u32>(speed, 0, kSpeed100, kSpeed1000);
}

// Forces the MAC's speed and duplex, sets `flags` in CTRL as well, and returns what it wrote.
u32 ForceMac(NAL_ADAPTER_HANDLE adapter, u32 speed, u32 flags);

// Makes an 82578 pass frames at a forced speed. Takes half a second.
void Force82578Link(NAL_ADAPTER_HANDLE adapter);

}  // namespace i8254x
