// The BM PHY and the PCH's 82577 and 82578 ("HV"), whose pages lie at two MDIO addresses and behind
// two windows. Every access sets phy.addr to the address that it needs.
#pragma once

#include "intel/shared/e1000/phy.h"

// A BM PHY beside a chipset. Take the PHY for the access.
s32 e1000_read_phy_reg_bm(e1000_hw* hw, u32 offset, u16* data);
s32 e1000_write_phy_reg_bm(e1000_hw* hw, u32 offset, u16 data);
// The BM PHY inside the 82574 and 82583, which has one address.
s32 e1000_read_phy_reg_bm2(e1000_hw* hw, u32 offset, u16* data);
s32 e1000_write_phy_reg_bm2(e1000_hw* hw, u32 offset, u16 data);

s32 e1000_read_phy_reg_hv(e1000_hw* hw, u32 offset, u16* data);
s32 e1000_write_phy_reg_hv(e1000_hw* hw, u32 offset, u16 data);
s32 e1000_read_phy_reg_hv_locked(e1000_hw* hw, u32 offset, u16* data);
s32 e1000_write_phy_reg_hv_locked(e1000_hw* hw, u32 offset, u16 data);

// Reads a wake-up register into `data`, or writes it from there. The caller holds the PHY.
s32 e1000_access_phy_wakeup_reg_bm(e1000_hw* hw, u32 offset, u16* data, bool read);

// An 82577 without link drops accesses at the normal MDIO speed. The caller holds the PHY; phy.addr
// is kept.
s32 e1000_set_mdio_slow_mode_hv(e1000_hw* hw, bool slow);

// These three serve the 82580's PHY too.
s32 e1000_copper_link_setup_82577(e1000_hw* hw);
s32 e1000_phy_force_speed_duplex_82577(e1000_hw* hw);
// Sets phy.cable_length alone.
s32 e1000_get_cable_length_82577(e1000_hw* hw);

// Keeps an 82578 from stalling on a gigabit link that has just come up; leaves other PHYs alone.
s32 e1000_link_stall_workaround_hv(e1000_hw* hw);

namespace e1000 {

// Whether an 82578's m88::SPECIFIC_STATUS shows a resolved gigabit link.
constexpr bool Shows82578GigabitLink(u16 state) {
  return (state & (m88::kSpeedMask | m88::kResolved | m88::kLinkUp)) ==
         (m88::kSpeed1000 | m88::kResolved | m88::kLinkUp);
}

}  // namespace e1000
