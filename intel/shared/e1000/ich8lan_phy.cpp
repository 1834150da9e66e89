// What the chipset controllers' PHYs need after a reset, their workarounds, and low-power link-up.
#include "intel/shared/e1000/api.h"
#include "intel/shared/e1000/device_ids.h"
#include "intel/shared/e1000/ich8lan.h"
#include "intel/shared/e1000/nvm.h"
#include "intel/shared/e1000/phy_hv.h"
#include "intel/shared/e1000/phy_igp.h"
#include "intel/shared/e1000/steps.h"

using namespace e1000;

namespace {

// The vendor's fix-ups for early 82577s and 82578s; their single meanings are not documented.
constexpr PhyWrite kEarlyPhyFixes[] = {{Paged(769, 25), 0x4431}, {Paged(770, 16), 0xA204}};
constexpr PhyWrite kEarly82578DebugFixes[] = {{0x0069, 0x66C0}, {0x005E, 0xFFFF}};
// These go through an address register and a data register.
constexpr PhyWrite kEarly82577IndirectFixes[] = {
    {0x8823, 0x0018}, {0x8824, 0x0016}, {0x8825, 0x001A}, {0x888C, 0x0007}, {0x888D, 0x0007},
    {0x888E, 0x0007}, {0x8827, 0x0001}, {0x8835, 0x0001}, {0x8834, 0x0001}, {0x8833, 0x0002}};
constexpr u32 kIndirectAddress = 16;
constexpr u32 kIndirectData = 17;

bool IsIch8WithIgp3(const e1000_hw* hw) { return IsIch8(hw) && hw->phy.type == e1000_phy_igp_3; }

bool IsPhy(const e1000_hw* hw, e1000_phy_type type, std::initializer_list<u32> revisions) {
  return hw->phy.type == type && IsOneOf(hw->phy.revision, revisions);
}

RegisterPath LockedPhy(const e1000_hw* hw) {
  return {hw->phy.ops.read_phy_reg_locked, hw->phy.ops.write_phy_reg_locked};
}

// The LCD configuration.

bool SoftwareConfiguresPhy(e1000_hw* hw) {
  const bool high_bit =
      IsPch(hw) || IsOneOf(hw->device_id, {device::kIch8WithHighConfigBitA, device::kIch8WithHighConfigBitB});
  return AnySet(hw, reg::FEXTNVM, high_bit ? fextnvm::kSoftwareConfigHigh : fextnvm::kSoftwareConfig);
}

s32 CopySmbusAddressAndLeds(e1000_hw* hw) {
  const u16 address = Field(E1000_READ_REG(hw, reg::STRAP), strap::kSmbusAddressMask);
  E1000_TRY(e1000_write_phy_reg_hv_locked(hw, hv::SMBUS_ADDRESS,
                                          address | hv::kSmbusAddressValid | hv::kSmbusPecEnable));
  return e1000_write_phy_reg_hv_locked(hw, hv::LED_CONFIG, E1000_READ_REG(hw, reg::LEDCTL));
}

// Each entry is a value and the register that takes it; one for the page register pages those after it.
s32 WriteLcdEntries(e1000_hw* hw, u32 first_word, u32 entries) {
  constexpr u16 kAtSecondAddress = 1 << 5;
  u16 page = 0;
  for (u32 entry = 0; entry < entries; ++entry) {
    u16 value = 0;
    u16 offset = 0;
    E1000_TRY(ReadNvmWord(hw, first_word + 2 * entry, &value));
    E1000_TRY(ReadNvmWord(hw, first_word + 2 * entry + 1, &offset));
    if (offset == igp::PAGE_SELECT) {
      page = value;
      continue;
    }
    if (IsPch(hw)) {
      hw->phy.addr = offset & kAtSecondAddress ? 2 : 1;
      if (offset & kAtSecondAddress) offset &= kPhyRegisterMask;
    }
    E1000_TRY(hw->phy.ops.write_phy_reg_locked(hw, offset | page, value));
  }
  return E1000_SUCCESS;
}

s32 ConfigureLcd(e1000_hw* hw) {
  if (!(IsIch8WithIgp3(hw) || IsPch(hw)) || !SoftwareConfiguresPhy(hw)) return E1000_SUCCESS;
  e1000_lan_init_done_ich8lan(hw);
  const u32 control = E1000_READ_REG(hw, reg::EXTCNF_CTRL);
  if (control & extcnf_ctrl::kLcdWriteEnable) return E1000_SUCCESS;  // The hardware has done it.
  const u32 entries = Field(E1000_READ_REG(hw, reg::EXTCNF_SIZE), extcnf_size::kLengthMask);
  if (entries == 0) return E1000_SUCCESS;

  const ScopeGuard done([hw] { hw->dev_spec.ich8lan.lcd_config_active = false; });
  if (IsPch(hw) && !(control & extcnf_ctrl::kOemWriteEnable)) {
    E1000_TRY(CopySmbusAddressAndLeds(hw));
    hw->dev_spec.ich8lan.lcd_config_active = true;
  }
  return WriteLcdEntries(hw, Field(control, extcnf_ctrl::kPointerMask) * 2, entries);
}

// Workarounds.

s32 FixUp82578(e1000_hw* hw) {
  if (hw->revision_id <= 2) E1000_TRY(WritePhyScript(hw, kEarly82578DebugFixes));
  if (hw->phy.revision <= 1) {
    // Back to the defaults. A PHY in reset may not answer, so neither result counts.
    e1000_phy_sw_reset_generic(hw);
    e1000_write_phy_reg(hw, mii::CONTROL,
                        mii::kSpeed100 | mii::kAutoneg | mii::kFullDuplex | mii::kSpeed1000);
  }
  return E1000_SUCCESS;
}

// The caller holds the PHY.
s32 HasGigabitLink(e1000_hw* hw, bool* gigabit) {
  u16 state = 0;
  if (hw->phy.type == e1000_phy_82578) {
    E1000_TRY(LockedPhy(hw).read(hw, m88::SPECIFIC_STATUS, &state));
    *gigabit = Shows82578GigabitLink(state);
  } else if (hw->phy.type == e1000_phy_82577) {
    E1000_TRY(LockedPhy(hw).read(hw, hv::STATUS, &state));
    *gigabit = (state & hv::kLinkStateMask) == hv::kGigabitLinkUp;
  }
  return E1000_SUCCESS;
}

// On the ICHs, low-power link-up is a bit of the MAC.
s32 SwitchMacLplu(e1000_hw* hw, u32 bit, bool active) {
  ChangeBits(hw, reg::PHY_CTRL, bit, active ? bit : 0);
  if (hw->phy.type != e1000_phy_igp_3) return E1000_SUCCESS;
  if (active) e1000_gig_downshift_workaround_ich8lan(hw);  // A busy PHY shows in the next step.
  return AdjustSmartSpeed(hw, active);
}

}  // namespace

s32 e1000_phy_hw_reset_ich8lan(e1000_hw* hw) {
  E1000_TRY(e1000_phy_hw_reset_generic(hw));
  Wait(10_ms);
  E1000_TRY(e1000_hv_phy_workarounds_ich8lan(hw));
  if (hw->device_id == device::kIch10WithPchPhy) E1000_TRY(e1000_hv_phy_tuning_workaround_ich8lan(hw));
  return ConfigureChipsetPhy(hw);
}

void e1000::ClearPhyWakeup(e1000_hw* hw) {
  u16 unused = 0;
  e1000_read_phy_reg(hw, hv::WAKEUP_CONTROL, &unused);  // The access itself does it.
}

s32 e1000::ConfigureChipsetPhy(e1000_hw* hw) {
  if (IsPch(hw)) ClearPhyWakeup(hw);
  E1000_TRY(e1000_sw_lcd_config_ich8lan(hw));
  return e1000_oem_bits_config_ich8lan(hw, true);
}

s32 e1000_sw_lcd_config_ich8lan(e1000_hw* hw) {
  return WithPhy(hw, [hw] { return ConfigureLcd(hw); });
}

s32 e1000_oem_bits_config_ich8lan(e1000_hw* hw, bool d0_state) {
  if (!IsPch(hw)) return E1000_SUCCESS;
  return WithPhy(hw, [&] {
    if (AnySet(hw, reg::EXTCNF_CTRL, extcnf_ctrl::kOemWriteEnable) || !SoftwareConfiguresPhy(hw))
      return E1000_SUCCESS;
    const u32 wanted = E1000_READ_REG(hw, reg::PHY_CTRL);
    u16 bits = hv::kRestartAutoneg;
    if (wanted & (d0_state ? phy_ctrl::kGigabitDisable : phy_ctrl::kNonD0GigabitDisable))
      bits |= hv::kGigabitDisable;
    if (wanted & (d0_state ? phy_ctrl::kD0Lplu : phy_ctrl::kNonD0Lplu)) bits |= hv::kLplu;
    return ChangeBits(hw, LockedPhy(hw), hv::OEM_BITS, hv::kGigabitDisable | hv::kLplu, bits);
  });
}

s32 e1000_hv_phy_workarounds_ich8lan(e1000_hw* hw) {
  constexpr PhyWrite kRestartTwice[] = {{hv::OEM_BITS, hv::kRestartAutoneg},
                                        {hv::OEM_BITS, hv::kRestartAutoneg}};
  if (!IsPch(hw)) return E1000_SUCCESS;

  const bool needs_indirect_fixes = hw->revision_id == 2 && IsPhy(hw, e1000_phy_82577, {2, 3});
  if (needs_indirect_fixes) {
    // A PHY that takes no writes fails the steps below.
    for (const PhyWrite& fix : kEarly82577IndirectFixes) {
      e1000_write_phy_reg(hw, kIndirectAddress, fix.offset);
      e1000_write_phy_reg(hw, kIndirectData, fix.value);
    }
  }
  if (IsPhy(hw, e1000_phy_82577, {1, 2}) || IsPhy(hw, e1000_phy_82578, {1}))
    E1000_TRY(WritePhyScript(hw, kEarlyPhyFixes));
  if (hw->phy.type == e1000_phy_82578) E1000_TRY(FixUp82578(hw));
  if (needs_indirect_fixes) E1000_TRY(WritePhyScript(hw, kRestartTwice));

  E1000_TRY(WithPhy(hw, [hw] {
    hw->phy.addr = 1;
    return e1000_write_phy_reg_mdic(hw, igp::PAGE_SELECT, 0);
  }));
  return e1000_k1_gig_workaround_hv(hw, true);
}

s32 e1000_hv_phy_tuning_workaround_ich8lan(e1000_hw* hw) {
  E1000_TRY(WritePhyScript(hw, kEarlyPhyFixes));
  return WritePhyScript(hw, kEarly82578DebugFixes);
}

s32 e1000_k1_gig_workaround_hv(e1000_hw* hw, bool link) {
  if (!IsPch(hw)) return E1000_SUCCESS;
  return WithPhy(hw, [&] {
    bool gigabit = false;
    if (link) E1000_TRY(HasGigabitLink(hw, &gigabit));
    E1000_TRY(LockedPhy(hw).write(hw, hv::K1_CONTROL, link ? hv::kK1WithLink : hv::kK1WithoutLink));
    return e1000_configure_k1_ich8lan(hw, hw->dev_spec.ich8lan.k1_enable_default && !gigabit);
  });
}

s32 e1000_configure_k1_ich8lan(e1000_hw* hw, bool k1_enable) {
  E1000_TRY(ChangeBits(hw, {e1000_read_kmrn_reg_locked, e1000_write_kmrn_reg_locked}, kmrn::K1_CONFIG,
                       kmrn::kK1Enable, k1_enable ? kmrn::kK1Enable : 0));
  Wait(20_us);

  // The change takes effect with a brief change of the MAC's speed.
  const u32 extended = E1000_READ_REG(hw, reg::CTRL_EXT);
  const u32 control = E1000_READ_REG(hw, reg::CTRL);
  E1000_WRITE_REG(hw, reg::CTRL, (control & ~ctrl::kSpeedMask) | ctrl::kForceSpeed);
  E1000_WRITE_REG(hw, reg::CTRL_EXT, extended | ctrl_ext::kSpeedBypass);
  Wait(20_us);
  E1000_WRITE_REG(hw, reg::CTRL, control);
  E1000_WRITE_REG(hw, reg::CTRL_EXT, extended);
  Wait(20_us);
  return E1000_SUCCESS;
}

s32 e1000_gig_downshift_workaround_ich8lan(e1000_hw* hw) {
  if (!IsIch8WithIgp3(hw)) return E1000_SUCCESS;
  u16 value = 0;
  E1000_TRY(e1000_read_kmrn_reg_generic(hw, kmrn::DIAGNOSTIC, &value));
  E1000_TRY(e1000_write_kmrn_reg_generic(hw, kmrn::DIAGNOSTIC, value | kmrn::kNearEndLoopback));
  return e1000_write_kmrn_reg_generic(hw, kmrn::DIAGNOSTIC, value & ~kmrn::kNearEndLoopback);
}

s32 e1000_kmrn_lock_loss_workaround_ich8lan(e1000_hw* hw) {
  if (!IsIch8WithIgp3(hw) || !e1000_get_kmrn_lock_loss_workaround_ich8lan(hw)) return E1000_SUCCESS;
  // Without link a reset would only break into the negotiation.
  bool link = false;
  E1000_TRY(e1000_phy_has_link_generic(hw, 1, 0, &link));
  if (!link) return E1000_SUCCESS;

  for (u32 resets = 0; resets < 10; ++resets) {
    u16 state = 0;
    E1000_TRY(ReadPhyTwice(hw, igp::KUMERAN_DIAGNOSTIC, &state));
    if (!(state & igp::kLockLost)) return E1000_SUCCESS;
    e1000_phy_hw_reset(hw);  // The next reading tells whether it helped.
    Wait(5_ms);
  }
  SetBits(hw, reg::PHY_CTRL, phy_ctrl::kGigabitDisable | phy_ctrl::kNonD0GigabitDisable);
  e1000_gig_downshift_workaround_ich8lan(hw);  // The result is a failure already.
  return E1000_ERR_PHY;
}

void e1000_set_kmrn_lock_loss_workaround_ich8lan(e1000_hw* hw, bool state) {
  if (IsIch8(hw)) {
    hw->dev_spec.ich8lan.kmrn_lock_loss_workaround_enabled = state;
  } else {
    E1000_DEBUG("%s: Workaround applies to ICH8 only.\n");
  }
}

bool e1000_get_kmrn_lock_loss_workaround_ich8lan(e1000_hw* hw) {
  return IsIch8(hw) && hw->dev_spec.ich8lan.kmrn_lock_loss_workaround_enabled;
}

s32 e1000_set_d0_lplu_state_ich8lan(e1000_hw* hw, bool active) {
  if (hw->phy.type == e1000_phy_ife) return E1000_SUCCESS;
  return SwitchMacLplu(hw, phy_ctrl::kD0Lplu, active);
}

s32 e1000_set_d3_lplu_state_ich8lan(e1000_hw* hw, bool active) {
  if (active && !AllowsD3Lplu(hw)) return E1000_SUCCESS;
  return SwitchMacLplu(hw, phy_ctrl::kNonD0Lplu, active);
}

s32 e1000_set_lplu_state_pchlan(e1000_hw* hw, bool active) {
  return ChangePhyBits(hw, hv::OEM_BITS, hv::kLplu, hv::kRestartAutoneg | (active ? hv::kLplu : 0));
}
