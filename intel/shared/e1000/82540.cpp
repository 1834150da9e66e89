// The 82540, 82545 and 82546: PCI and PCI-X, with a Microwire EEPROM and an M88 PHY on every medium.
#include "intel/shared/e1000/api.h"
#include "intel/shared/e1000/families.h"
#include "intel/shared/e1000/link.h"
#include "intel/shared/e1000/mac.h"
#include "intel/shared/e1000/nvm.h"
#include "intel/shared/e1000/phy_m88.h"
#include "intel/shared/e1000/steps.h"

using namespace e1000;

namespace {

bool IsRevision3(const e1000_hw* hw) { return IsOneOf(hw->mac.type, {e1000_82545_rev_3, e1000_82546_rev_3}); }

e1000_media_type MediumOf(u16 device_id) {
  if (IsOneOf(device_id, {0x1011, 0x1012, 0x1027, 0x107A, 0x109B})) return e1000_media_fiber;
  if (IsOneOf(device_id, {0x1028, 0x107B})) return e1000_media_serdes;
  return e1000_media_copper;
}

bool NeedsStrictOrdering(u16 device_id) { return IsOneOf(device_id, {0x10B5, 0x1099}); }

// Puts the PHY's line driver in class A where the NVM asks for it.
s32 e1000_set_phy_mode_82540(e1000_hw* hw) {
  constexpr PhyWrite kClassA[] = {{m88::PAGE_SELECT, 0x000B}, {m88::PAGE_DATA, 0x8104}};
  if (hw->mac.type != e1000_82545_rev_3) return E1000_SUCCESS;
  u16 word = nvm::kErased;
  E1000_TRY(ReadNvmWord(hw, nvm::PHY_CLASS, &word));
  if (word == nvm::kErased || !(word & nvm::kClassA)) return E1000_SUCCESS;
  if (WritePhyScript(hw, kClassA) != E1000_SUCCESS) return E1000_ERR_PHY;
  hw->phy.reset_disable = false;
  return E1000_SUCCESS;
}

s32 e1000_setup_copper_link_82540(e1000_hw* hw) {
  FollowPhyLink(hw);
  E1000_TRY(e1000_set_phy_mode_82540(hw));
  if (IsRevision3(hw)) E1000_TRY(ChangePhyBits(hw, m88::SPECIFIC_CONTROL, 0, Bit(3)));
  E1000_TRY(e1000_copper_link_setup_m88(hw));
  return e1000_setup_copper_link_generic(hw);
}

s32 e1000_adjust_serdes_amplitude_82540(e1000_hw* hw) {
  u16 word = nvm::kErased;
  E1000_TRY(ReadNvmWord(hw, nvm::SERDES_AMPLITUDE, &word));
  if (word == nvm::kErased) return E1000_SUCCESS;
  return e1000_write_phy_reg(hw, m88::SERDES_CONTROL, word & m88::kAmplitudeMask);
}

// The oscillator's speed is set by one bit on each of two pages.
s32 e1000_set_vco_speed_82540(e1000_hw* hw) {
  u16 page = 0;
  E1000_TRY(e1000_read_phy_reg(hw, m88::PAGE_SELECT, &page));
  E1000_TRY(e1000_write_phy_reg(hw, m88::PAGE_SELECT, 5));
  E1000_TRY(ChangePhyBits(hw, m88::PAGE_DATA, Bit(8), 0));
  E1000_TRY(e1000_write_phy_reg(hw, m88::PAGE_SELECT, 4));
  E1000_TRY(ChangePhyBits(hw, m88::PAGE_DATA, 0, Bit(11)));
  return e1000_write_phy_reg(hw, m88::PAGE_SELECT, page);
}

s32 e1000_setup_fiber_serdes_link_82540(e1000_hw* hw) {
  if (IsRevision3(hw)) {
    if (hw->phy.media_type == e1000_media_serdes) E1000_TRY(e1000_adjust_serdes_amplitude_82540(hw));
    E1000_TRY(e1000_set_vco_speed_82540(hw));
  }
  return e1000_setup_fiber_serdes_link_generic(hw);
}

s32 e1000_reset_hw_82540(e1000_hw* hw) {
  StopTraffic(hw);
  const u32 reset = E1000_READ_REG(hw, reg::CTRL) | ctrl::kReset;
  E1000_DEBUG("%s: Issuing a global reset to 82540/82545/82546 MAC\n");
  if (IsRevision3(hw)) {
    E1000_WRITE_REG(hw, reg::CTRL_DUP, reset);
  } else {
    _NalE1000WriteMacRegPortIo(hw->back, reg::CTRL, reset);
  }
  Wait(5_ms);
  ClearBits(hw, reg::MANC, manc::kArpResponse);
  DiscardInterrupts(hw);
  return E1000_SUCCESS;
}

void e1000_clear_hw_cntrs_82540(e1000_hw* hw) {
  ClearCounters(hw, {kFrameSizeCounters, kErrorCounters, kManagementCounters});
}

s32 e1000_init_hw_82540(e1000_hw* hw) {
  const bool early = hw->mac.type < e1000_82545_rev_3;
  InitIdentificationLed(hw);
  if (early) E1000_WRITE_REG(hw, reg::VET, 0);
  InitAddressFilters(hw, hw->mac.rar_entry_count);
  if (early) e1000_pcix_mmrbc_workaround_generic(hw);
  const s32 result = e1000_setup_link(hw);

  WriteBackEveryDescriptor(hw, reg::TXDCTL0);
  e1000_clear_hw_cntrs_82540(hw);
  if (NeedsStrictOrdering(hw->device_id)) SetBits(hw, reg::CTRL_EXT, ctrl_ext::kRelaxedOrderingDisable);
  return result;
}

s32 e1000_init_mac_params_82540(e1000_hw* hw) {
  const e1000_media_type medium = MediumOf(hw->device_id);
  SetMacDefaults(hw, medium);
  e1000_mac_operations& ops = hw->mac.ops;
  ops.get_bus_info = e1000_get_bus_info_pci_generic;
  ops.set_lan_id = e1000_set_lan_id_multi_port_pci;
  ops.reset_hw = e1000_reset_hw_82540;
  ops.init_hw = e1000_init_hw_82540;
  ops.setup_physical_link =
      medium == e1000_media_copper ? e1000_setup_copper_link_82540 : e1000_setup_fiber_serdes_link_82540;
  ops.id_led_init = e1000_id_led_init_generic;
  ops.clear_hw_cntrs = e1000_clear_hw_cntrs_82540;
  return E1000_SUCCESS;
}

s32 e1000_init_nvm_params_82540(e1000_hw* hw) {
  bool large = AnySet(hw, reg::EECD, eecd::kLargeMicrowire);
  if (hw->nvm.override == e1000_nvm_microwire_6_address_bits) large = false;
  if (hw->nvm.override == e1000_nvm_microwire_8_address_bits) large = true;
  UseMicrowireEeprom(hw, large);
  UseGenericNvmContents(hw);
  hw->nvm.ops.acquire_nvm = e1000_acquire_nvm_generic;
  hw->nvm.ops.release_nvm = e1000_release_nvm_generic;
  return E1000_SUCCESS;
}

s32 e1000_init_phy_params_82540(e1000_hw* hw) {
  SetCopperPhyDefaults(hw, e1000_phy_m88, 10'000);
  UseM88Phy(hw);
  return ExpectPhy(hw, phy_id::kM88Of82540);
}

}  // namespace

void e1000_init_function_pointers_82540(e1000_hw* hw) {
  hw->mac.ops.init_mac_params = e1000_init_mac_params_82540;
  hw->nvm.ops.init_nvm_params = e1000_init_nvm_params_82540;
  hw->phy.ops.init_phy_params = e1000_init_phy_params_82540;
}
