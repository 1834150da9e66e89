// The 82541 and 82547: copper only, with an integrated IGP PHY and either kind of serial EEPROM.
#include "intel/shared/e1000/82541_tuning.h"
#include "intel/shared/e1000/api.h"
#include "intel/shared/e1000/families.h"
#include "intel/shared/e1000/link.h"
#include "intel/shared/e1000/mac.h"
#include "intel/shared/e1000/nvm.h"
#include "intel/shared/e1000/phy_igp.h"
#include "intel/shared/e1000/steps.h"

using namespace e1000;

namespace {

bool IsFirstRevision(const e1000_hw* hw) { return IsOneOf(hw->mac.type, {e1000_82541, e1000_82547}); }

void SetUpActivityLed(e1000_hw* hw) {
  constexpr u32 kActivityLedMask = 0x00000F00;
  constexpr u32 kActivityLedSettings = 0x07000300;
  ChangeBits(hw, reg::LEDCTL, kActivityLedMask, kActivityLedSettings);
}

// Only when the flag asks for it; nothing here sets the flag, and the script's sequence is not kept.
s32 e1000_phy_init_script_82541(e1000_hw* hw) {
  if (!hw->dev_spec._82541.phy_init_script) return E1000_SUCCESS;
  E1000_DEBUG("%s: No PHY initialisation script is known\n");
  return E1000_SUCCESS;
}

s32 e1000_phy_hw_reset_82541(e1000_hw* hw) {
  E1000_TRY(e1000_phy_hw_reset_generic(hw));
  e1000_phy_init_script_82541(hw);
  if (IsFirstRevision(hw)) SetUpActivityLed(hw);
  return E1000_SUCCESS;
}

s32 e1000_set_d3_lplu_state_82541(e1000_hw* hw, bool active) {
  if (IsFirstRevision(hw)) return e1000_set_d3_lplu_state_generic(hw, active);
  return SwitchD3Lplu(hw, igp::GMII_FIFO, igp::kFlexibleSpeed, active);
}

s32 e1000_setup_copper_link_82541(e1000_hw* hw) {
  auto& tuning = hw->dev_spec._82541;
  FollowPhyLink(hw);
  hw->phy.reset_disable = false;
  tuning.dsp_config = IsFirstRevision(hw) ? DspTuning::kDisabled : DspTuning::kEnabled;
  if (IsFirstRevision(hw)) hw->phy.mdix = Crossover::kMdi;
  E1000_TRY(e1000_copper_link_setup_igp(hw));

  if (hw->mac.autoneg && tuning.ffe_config == FfeTuning::kActive) tuning.ffe_config = FfeTuning::kEnabled;
  SetUpActivityLed(hw);
  return e1000_setup_copper_link_generic(hw);
}

s32 e1000_check_for_link_82541(e1000_hw* hw) {
  if (!hw->mac.get_link_status) return E1000_SUCCESS;
  bool link = false;
  E1000_TRY(e1000_phy_has_link_generic(hw, 1, 0, &link));
  if (!link) return e1000_config_dsp_after_link_change_82541(hw, false);

  E1000_TRY(AcceptCopperLink(hw));
  e1000_config_dsp_after_link_change_82541(hw, true);  // An untuned link is still a link.
  return ConfigureMacForLink(hw);
}

// After a downshift the MAC may report full duplex to a partner that cannot do it.
s32 e1000_get_link_up_info_82541(e1000_hw* hw, u16* speed, u16* duplex) {
  E1000_TRY(e1000_get_speed_and_duplex_copper_generic(hw, speed, duplex));
  if (!hw->phy.speed_downgraded) return E1000_SUCCESS;

  u16 value = 0;
  E1000_TRY(e1000_read_phy_reg(hw, mii::EXPANSION, &value));
  if (value & mii::kPartnerNegotiates) {
    E1000_TRY(e1000_read_phy_reg(hw, mii::PARTNER_ABILITY, &value));
    if (*speed == 1000 || (value & (*speed == 100 ? mii::kCan100Full : mii::kCan10Full)))
      return E1000_SUCCESS;
  }
  *duplex = kHalfDuplex;
  return E1000_SUCCESS;
}

s32 e1000_reset_hw_82541(e1000_hw* hw) {
  StopTraffic(hw);
  const u32 control = E1000_READ_REG(hw, reg::CTRL);
  if (IsFirstRevision(hw)) {
    E1000_WRITE_REG(hw, reg::CTRL, control | ctrl::kPhyReset);
    Wait(5_ms);
  }

  E1000_DEBUG("%s: Issuing a global reset to 82541/82547 MAC\n");
  if (IsOneOf(hw->mac.type, {e1000_82541, e1000_82541_rev_2})) {
    _NalE1000WriteMacRegPortIo(hw->back, reg::CTRL, control | ctrl::kReset);
  } else {
    E1000_WRITE_REG(hw, reg::CTRL, control | ctrl::kReset);
  }
  Wait(20_ms);

  ClearBits(hw, reg::MANC, manc::kArpResponse);
  if (IsFirstRevision(hw)) {
    e1000_phy_init_script_82541(hw);
    SetUpActivityLed(hw);
  }
  E1000_DEBUG("%s: Masking off all interrupts\n");
  DiscardInterrupts(hw);
  return E1000_SUCCESS;
}

void e1000_clear_hw_cntrs_82541(e1000_hw* hw) {
  ClearCounters(hw, {kFrameSizeCounters, kErrorCounters, kManagementCounters});
}

s32 e1000_init_hw_82541(e1000_hw* hw) {
  InitIdentificationLed(hw);
  E1000_TRY(e1000_read_phy_reg(hw, igp::GMII_FIFO, &hw->dev_spec._82541.spd_default));
  InitAddressFilters(hw, hw->mac.rar_entry_count);
  const s32 result = e1000_setup_link(hw);
  WriteBackEveryDescriptor(hw, reg::TXDCTL0);
  e1000_clear_hw_cntrs_82541(hw);
  return result;
}

s32 e1000_init_mac_params_82541(e1000_hw* hw) {
  SetMacDefaults(hw, e1000_media_copper);
  hw->mac.asf_firmware_present = true;
  e1000_mac_operations& ops = hw->mac.ops;
  ops.get_bus_info = e1000_get_bus_info_pci_generic;
  ops.set_lan_id = e1000_set_lan_id_single_port;
  ops.reset_hw = e1000_reset_hw_82541;
  ops.init_hw = e1000_init_hw_82541;
  ops.setup_physical_link = e1000_setup_copper_link_82541;
  ops.check_for_link = e1000_check_for_link_82541;
  ops.get_speed_and_duplex = e1000_get_link_up_info_82541;
  ops.id_led_init = e1000_id_led_init_generic;
  ops.clear_hw_cntrs = e1000_clear_hw_cntrs_82541;
  return E1000_SUCCESS;
}

bool HasSpiEeprom(const e1000_hw* hw, u32 eecd_value) {
  if (hw->nvm.override == e1000_nvm_as_reported) return eecd_value & eecd::kIsSpi;
  return IsOneOf(hw->nvm.override, {e1000_nvm_spi_8_address_bits, e1000_nvm_spi_16_address_bits});
}

s32 e1000_init_nvm_params_82541(e1000_hw* hw) {
  UseGenericNvmContents(hw);
  hw->nvm.ops.acquire_nvm = e1000_acquire_nvm_generic;
  hw->nvm.ops.release_nvm = e1000_release_nvm_generic;
  const u32 control = E1000_READ_REG(hw, reg::EECD);
  if (!HasSpiEeprom(hw, control)) {
    UseMicrowireEeprom(hw, control & eecd::kWideAddress);
    return E1000_SUCCESS;
  }

  // An SPI part holds its own size, within the 64 words that every part has.
  UseSpiEeprom(hw, HasWideSpiAddress(hw, control));
  hw->nvm.word_size = 64;
  u16 word = 0;
  E1000_TRY(ReadNvmWord(hw, nvm::SIZE, &word));
  if (const u32 code = Field(word, nvm::k82541SizeMask)) hw->nvm.word_size = 128 << code;
  return E1000_SUCCESS;
}

s32 e1000_init_phy_params_82541(e1000_hw* hw) {
  SetCopperPhyDefaults(hw, e1000_phy_igp, 10'000);
  UseIgpPhy(hw);
  hw->phy.ops.get_cable_length = e1000_get_cable_length_igp_82541;
  hw->phy.ops.phy_hw_reset = e1000_phy_hw_reset_82541;
  hw->phy.ops.set_d3_lplu_state = e1000_set_d3_lplu_state_82541;
  return ExpectPhy(hw, phy_id::kIgp);
}

}  // namespace

void e1000_init_function_pointers_82541(e1000_hw* hw) {
  hw->mac.ops.init_mac_params = e1000_init_mac_params_82541;
  hw->nvm.ops.init_nvm_params = e1000_init_nvm_params_82541;
  hw->phy.ops.init_phy_params = e1000_init_phy_params_82541;
}
