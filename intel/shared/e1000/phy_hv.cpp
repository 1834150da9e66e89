// The paged register access of the BM, 82577 and 82578 PHYs, and the last two's link operations.
#include "intel/shared/e1000/phy_hv.h"

#include <utility>

#include "intel/shared/e1000/api.h"
#include "intel/shared/e1000/steps.h"

using namespace e1000;

namespace {

// Pages from 768 belong to the side that faces the MAC, the lower ones to the side that faces the wire.
constexpr u32 kFirstMacSidePage = 768;
constexpr u32 kMacSideAddress = 1;
constexpr u32 kWireSideAddress = 2;

u32 PageOf(u32 offset) { return offset >> kPhyPageShift & 0xFFFF; }

// Wake-up registers above 31 carry the rest of their number above the page.
u32 RegisterOf(u32 offset) { return (offset & kPhyRegisterMask) | (offset >> 16 & ~kPhyRegisterMask); }

s32 SelectPage(e1000_hw* hw, u32 page) {
  return e1000_write_phy_reg_mdic(hw, igp::PAGE_SELECT, Paged(page, 0));
}

// Points phy.addr at the MAC side for as long as the result lives.
auto OnMacSide(e1000_hw* hw) {
  return ScopeGuard([hw, address = std::exchange(hw->phy.addr, kMacSideAddress)] { hw->phy.addr = address; });
}

// BM.

u32 e1000_get_phy_addr_for_bm_page(u32 page, u32 offset) {
  const bool mac_side =
      page >= kFirstMacSidePage || IsOneOf(offset, {igp::POWER_MANAGEMENT, igp::PAGE_SELECT});
  return mac_side ? kMacSideAddress : kWireSideAddress;
}

enum class BmKind { kTwoAddresses, kOneAddress };

s32 AccessBm(e1000_hw* hw, BmKind kind, u32 offset, u16* data, bool read) {
  return WithPhy(hw, [&] {
    const u32 page = PageOf(offset);
    if (page == bm::kWakeupPage) return e1000_access_phy_wakeup_reg_bm(hw, offset, data, read);

    const bool split = kind == BmKind::kTwoAddresses;
    hw->phy.addr = split ? e1000_get_phy_addr_for_bm_page(page, offset) : kMacSideAddress;
    if (offset > kLastUnpagedPhyRegister) {
      E1000_TRY(split && hw->phy.addr == kMacSideAddress
                    ? SelectPage(hw, page)
                    : e1000_write_phy_reg_mdic(hw, bm::PAGE_SELECT, page));
    }
    return AccessMdic(hw, offset, data, read);
  });
}

// HV.

u32 e1000_get_phy_addr_for_hv_page(u32 page) {
  return page >= kFirstMacSidePage ? kMacSideAddress : kWireSideAddress;
}

s32 e1000_access_phy_debug_regs_hv(e1000_hw* hw, u32 offset, u16* data, bool read) {
  constexpr u32 kDebugAddressMask = 0x3F;
  const u32 address_register =
      hw->phy.type == e1000_phy_82578 ? hv::DEBUG_ADDRESS_82578 : hv::DEBUG_ADDRESS_82577;
  hw->phy.addr = kWireSideAddress;
  E1000_TRY(E1000_EXPLAIN(e1000_write_phy_reg_mdic(hw, address_register, offset & kDebugAddressMask),
                          "%s: Could not write PHY the HV address register\n"));
  return E1000_EXPLAIN(AccessMdic(hw, address_register + 1, data, read),
                       "%s: Could not read data value from HV data register\n");
}

// Later 82578s need this debug setting before they are powered down.
s32 GuardPowerDown(e1000_hw* hw, u32 offset, u16 data) {
  const bool powers_down = hw->phy.addr == kWireSideAddress && (offset & kPhyRegisterMask) == mii::CONTROL &&
                           (data & mii::kPowerDown);
  if (hw->phy.type != e1000_phy_82578 || hw->phy.revision == 0 || !powers_down) return E1000_SUCCESS;
  PhyWrite setting = {0x43, 0x7EFF};
  return e1000_access_phy_debug_regs_hv(hw, setting.offset, &setting.value, false);
}

s32 AccessHvPage(e1000_hw* hw, u32 offset, u16* data, bool read) {
  const u32 page = PageOf(offset);
  if (page == bm::kWakeupPage) return e1000_access_phy_wakeup_reg_bm(hw, offset, data, read);
  if (page > 0 && page < kFirstMacSidePage) return e1000_access_phy_debug_regs_hv(hw, offset, data, read);

  if (read || !hw->dev_spec.ich8lan.lcd_config_active) hw->phy.addr = e1000_get_phy_addr_for_hv_page(page);
  if (!read) E1000_TRY(GuardPowerDown(hw, offset, *data));
  if (RegisterOf(offset) > kLastUnpagedPhyRegister) {
    const auto mac_side = OnMacSide(hw);
    SelectPage(hw, page == kFirstMacSidePage ? 0 : page);  // A failure shows in the access itself.
  }
  return AccessMdic(hw, offset, data, read);
}

s32 AccessHv(e1000_hw* hw, u32 offset, u16* data, bool read) {
  if (hw->phy.type != e1000_phy_82577 || AnySet(hw, reg::STATUS, status::kLinkUp))
    return AccessHvPage(hw, offset, data, read);
  E1000_TRY(e1000_set_mdio_slow_mode_hv(hw, true));
  const s32 result = AccessHvPage(hw, offset, data, read);
  return FirstFailure(result, e1000_set_mdio_slow_mode_hv(hw, false));
}

s32 __e1000_read_phy_reg_hv(e1000_hw* hw, u32 offset, u16* data, bool locked) {
  return WithPhy(
      hw, [&] { return AccessHv(hw, offset, data, true); }, locked);
}

s32 __e1000_write_phy_reg_hv(e1000_hw* hw, u32 offset, u16 data, bool locked) {
  return WithPhy(
      hw, [&] { return AccessHv(hw, offset, &data, false); }, locked);
}

}  // namespace

s32 e1000_read_phy_reg_bm(e1000_hw* hw, u32 offset, u16* data) {
  return AccessBm(hw, BmKind::kTwoAddresses, offset, data, true);
}

s32 e1000_write_phy_reg_bm(e1000_hw* hw, u32 offset, u16 data) {
  return AccessBm(hw, BmKind::kTwoAddresses, offset, &data, false);
}

s32 e1000_read_phy_reg_bm2(e1000_hw* hw, u32 offset, u16* data) {
  return AccessBm(hw, BmKind::kOneAddress, offset, data, true);
}

s32 e1000_write_phy_reg_bm2(e1000_hw* hw, u32 offset, u16 data) {
  return AccessBm(hw, BmKind::kOneAddress, offset, &data, false);
}

s32 e1000_read_phy_reg_hv(e1000_hw* hw, u32 offset, u16* data) {
  return __e1000_read_phy_reg_hv(hw, offset, data, false);
}

s32 e1000_write_phy_reg_hv(e1000_hw* hw, u32 offset, u16 data) {
  return __e1000_write_phy_reg_hv(hw, offset, data, false);
}

s32 e1000_read_phy_reg_hv_locked(e1000_hw* hw, u32 offset, u16* data) {
  return __e1000_read_phy_reg_hv(hw, offset, data, true);
}

s32 e1000_write_phy_reg_hv_locked(e1000_hw* hw, u32 offset, u16 data) {
  return __e1000_write_phy_reg_hv(hw, offset, data, true);
}

s32 e1000_access_phy_wakeup_reg_bm(e1000_hw* hw, u32 offset, u16* data, bool read) {
  if (hw->mac.type == e1000_pchlan && !AnySet(hw, reg::PHY_CTRL, phy_ctrl::kGigabitDisable)) {
    E1000_DEBUG("%s: Attempting to access page 800 while gig enabled.\n");
  }
  // A page selection that fails shows in the access after it.
  hw->phy.addr = kMacSideAddress;
  SelectPage(hw, bm::kPortControlPage);
  u16 enable = 0;
  E1000_TRY(E1000_EXPLAIN(e1000_read_phy_reg_mdic(hw, bm::WAKEUP_ENABLE, &enable),
                          "%s: Could not read PHY page 769\n"));
  enable &= ~bm::kHostWakeup;
  E1000_TRY(E1000_EXPLAIN(e1000_write_phy_reg_mdic(hw, bm::WAKEUP_ENABLE, enable),
                          "%s: Could not clear PHY page 769 bit 4\n"));
  E1000_TRY(E1000_EXPLAIN(e1000_write_phy_reg_mdic(hw, bm::WAKEUP_ENABLE, enable | bm::kWakeupAccess),
                          "%s: Could not write PHY page 769 bit 2\n"));

  SelectPage(hw, bm::kWakeupPage);
  E1000_TRY(E1000_EXPLAIN(e1000_write_phy_reg_mdic(hw, bm::WAKEUP_ADDRESS, RegisterOf(offset)),
                          "%s: Could not write address opcode to page 800\n"));
  E1000_TRY(E1000_EXPLAIN(AccessMdic(hw, bm::WAKEUP_DATA, data, read),
                          "%s: Could not access data value from page 800\n"));

  SelectPage(hw, bm::kPortControlPage);
  return E1000_EXPLAIN(e1000_write_phy_reg_mdic(hw, bm::WAKEUP_ENABLE, enable),
                       "%s: Could not clear PHY page 769 bit 2\n");
}

s32 e1000_set_mdio_slow_mode_hv(e1000_hw* hw, bool slow) {
  const auto mac_side = OnMacSide(hw);
  u16 mode = slow ? hv::kMdioSlow : hv::kMdioFast;
  E1000_TRY(SelectPage(hw, PageOf(hv::MDIO_MODE)));
  E1000_TRY(AccessMdic(hw, hv::MDIO_MODE, &mode, false));
  // The first read at the higher speed is thrown away.
  return slow ? E1000_SUCCESS : AccessMdic(hw, hv::MDIO_MODE, &mode, true);
}

s32 e1000_copper_link_setup_82577(e1000_hw* hw) {
  if (hw->phy.reset_disable) return E1000_SUCCESS;
  if (hw->phy.type == e1000_phy_82580)
    E1000_TRY(E1000_EXPLAIN(e1000_phy_hw_reset(hw), "%s: Error resetting the PHY.\n"));
  E1000_TRY(ChangePhyBits(hw, hv::CONFIG, 0, hv::kCarrierOnTransmit | hv::kDownshiftEnable));
  return ChangePhyBits(hw, hv::CONTROL, hv::kDownshiftCounterMask, 0);
}

s32 e1000_phy_force_speed_duplex_82577(e1000_hw* hw) {
  return ForceLinkWithoutCrossover(hw, hv::CONTROL_2, hv::kAutomaticMdiX | hv::kForceMdiX,
                                   "%s: I82577_PHY_CTRL_2: %X\n");
}

s32 e1000_get_cable_length_82577(e1000_hw* hw) {
  constexpr u16 kUnknown = 255;
  u16 state = 0;
  E1000_TRY(e1000_read_phy_reg(hw, hv::DIAGNOSTIC_STATUS, &state));
  hw->phy.cable_length = Field(state, hv::kCableLengthMask);
  return hw->phy.cable_length == kUnknown ? E1000_CABLE_LENGTH_UNKNOWN : E1000_SUCCESS;
}

s32 e1000_link_stall_workaround_hv(e1000_hw* hw) {
  constexpr PhyWrite kFlushFifo[] = {{hv::MUX_DATA_CONTROL, hv::kMuxToMac | hv::kMuxForceSpeed},
                                     {hv::MUX_DATA_CONTROL, hv::kMuxToMac}};
  if (hw->phy.type != e1000_phy_82578) return E1000_SUCCESS;
  u16 value = 0;
  e1000_read_phy_reg(hw, mii::CONTROL, &value);  // A failure shows in the next read.
  if (value & mii::kLoopback) return E1000_SUCCESS;
  E1000_TRY(e1000_read_phy_reg(hw, m88::SPECIFIC_STATUS, &value));
  if (!Shows82578GigabitLink(value)) return E1000_SUCCESS;
  Wait(200_ms);
  return WritePhyScript(hw, kFlushFifo);
}
