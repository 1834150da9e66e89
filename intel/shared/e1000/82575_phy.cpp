// The 82575 family's three kinds of PHY: an integrated IGP3, the 82580's own, and an M88 behind SGMII.
#include "intel/shared/e1000/82575.h"
#include "intel/shared/e1000/api.h"
#include "intel/shared/e1000/phy_hv.h"
#include "intel/shared/e1000/phy_igp.h"
#include "intel/shared/e1000/phy_m88.h"
#include "intel/shared/e1000/steps.h"

using namespace e1000;

namespace {

constexpr u32 kLastI2cRegister = 255;
constexpr u16 kPhyOfPort[] = {sw_fw_sync::kPhy0, sw_fw_sync::kPhy1, sw_fw_sync::kPhy2, sw_fw_sync::kPhy3};

u32 Port(const e1000_hw* hw) { return hw->bus.func < std::size(kPhyOfPort) ? hw->bus.func : 0; }

s32 e1000_acquire_phy_82575(e1000_hw* hw) { return e1000_acquire_swfw_sync_82575(hw, kPhyOfPort[Port(hw)]); }
void e1000_release_phy_82575(e1000_hw* hw) { e1000_release_swfw_sync_82575(hw, kPhyOfPort[Port(hw)]); }

s32 e1000_read_phy_reg_sgmii_82575(e1000_hw* hw, u32 offset, u16* data) {
  if (offset > kLastI2cRegister) {
    E1000_DEBUG("%s: PHY Address %u is out of range\n", offset);
    return E1000_ERR_PARAM;
  }
  return WithPhy(hw, [&] { return e1000_read_phy_reg_i2c(hw, offset, data); });
}

s32 e1000_write_phy_reg_sgmii_82575(e1000_hw* hw, u32 offset, u16 data) {
  if (offset > kLastI2cRegister) {
    E1000_DEBUG("%s: PHY Address %d is out of range\n", offset);
    return E1000_ERR_PARAM;
  }
  return WithPhy(hw, [&] { return e1000_write_phy_reg_i2c(hw, offset, data); });
}

// The 82580 takes the PHY's address from a register of its own.
s32 Access82580(e1000_hw* hw, u32 offset, u16* data, bool read) {
  return WithPhy(hw, [&] {
    E1000_WRITE_REG(hw, reg::MDICNFG, hw->phy.addr << mdic::kAddressShift);
    return AccessMdic(hw, offset, data, read);
  });
}

s32 e1000_read_phy_reg_82580(e1000_hw* hw, u32 offset, u16* data) {
  return Access82580(hw, offset, data, true);
}
s32 e1000_write_phy_reg_82580(e1000_hw* hw, u32 offset, u16 data) {
  return Access82580(hw, offset, &data, false);
}

// There is no reset line to this PHY. It is given its mode and reset by software.
s32 e1000_phy_hw_reset_sgmii_82575(e1000_hw* hw) {
  constexpr PhyWrite kSgmiiMode = {0x1B, 0x8084};
  E1000_DEBUG("%s: Soft resetting SGMII attached PHY...\n");
  if (!hw->phy.ops.write_phy_reg) return E1000_SUCCESS;
  E1000_TRY(e1000_write_phy_reg(hw, kSgmiiMode.offset, kSgmiiMode.value));
  return e1000_phy_commit(hw);
}

s32 e1000_get_cfg_done_82575(e1000_hw* hw) {
  WaitForFirmwareConfiguration(hw, Port(hw));  // Never comes on a board without an NVM.
  if (!AnySet(hw, reg::EECD, eecd::kPresent) && hw->phy.type == e1000_phy_igp_3)
    e1000_phy_init_script_igp3(hw);
  return E1000_SUCCESS;
}

s32 e1000_set_d0_lplu_state_82575(e1000_hw* hw, bool active) {
  return SwitchLplu(hw, igp::POWER_MANAGEMENT, igp::kD0Lplu, active);
}

s32 FindSgmiiPhy(e1000_hw* hw) {
  constexpr u16 kM88Vendor = 0x0141;
  constexpr u32 kLastAddress = 7;
  // The PHY is powered for the search alone.
  const u32 saved = E1000_READ_REG(hw, reg::CTRL_EXT);
  const ScopeGuard restore([&] { E1000_WRITE_REG(hw, reg::CTRL_EXT, saved); });
  E1000_WRITE_REG(hw, reg::CTRL_EXT, saved & ~ctrl_ext::kSoftwarePin3);
  E1000_WRITE_FLUSH(hw);
  Wait(300_ms);

  for (hw->phy.addr = 1; hw->phy.addr <= kLastAddress; ++hw->phy.addr) {
    u16 vendor = 0;
    if (e1000_read_phy_reg_sgmii_82575(hw, mii::ID_HIGH, &vendor) != E1000_SUCCESS) {
      E1000_DEBUG("%s: PHY address %u was unreadable\n", hw->phy.addr);
      continue;
    }
    E1000_DEBUG("%s: Vendor ID 0x%08X read at address %u\n", vendor, hw->phy.addr);
    if (vendor == kM88Vendor) return e1000_get_phy_id(hw);
  }
  hw->phy.addr = 0;
  return E1000_ERR_PHY;
}

s32 e1000_get_phy_id_82575(e1000_hw* hw) {
  return e1000_sgmii_active_82575(hw) ? FindSgmiiPhy(hw) : e1000_get_phy_id(hw);
}

void InstallAccess(e1000_hw* hw) {
  e1000_phy_operations& ops = hw->phy.ops;
  ops.acquire_phy = hw->mac.fpga_platform ? e1000_null_ops_generic : e1000_acquire_phy_82575;
  ops.release_phy = hw->mac.fpga_platform ? e1000_null_phy_generic : e1000_release_phy_82575;
  ops.check_reset_block = e1000_check_reset_block_generic;
  ops.phy_commit = e1000_phy_sw_reset_generic;
  ops.get_cfg_done = e1000_get_cfg_done_82575;
  if (e1000_sgmii_active_82575(hw)) {
    ops.phy_hw_reset = e1000_phy_hw_reset_sgmii_82575;
    ops.read_phy_reg = e1000_read_phy_reg_sgmii_82575;
    ops.write_phy_reg = e1000_write_phy_reg_sgmii_82575;
  } else if (hw->mac.type == e1000_82580) {
    ops.read_phy_reg = e1000_read_phy_reg_82580;
    ops.write_phy_reg = e1000_write_phy_reg_82580;
  } else {
    ops.read_phy_reg = e1000_read_phy_reg_igp;
    ops.write_phy_reg = e1000_write_phy_reg_igp;
  }
}

s32 InstallOperationsOfPhy(e1000_phy_info& phy) {
  switch (phy.id) {
    case phy_id::kM88Of82573:
    case phy_id::kM88OfFpga:
      phy.type = e1000_phy_m88;
      phy.ops.force_speed_duplex = e1000_phy_force_speed_duplex_m88;
      phy.ops.get_cable_length = e1000_get_cable_length_m88;
      return E1000_SUCCESS;
    case phy_id::kIgp3:
    case phy_id::kIgp3 + 1:
      phy.type = e1000_phy_igp_3;
      phy.ops.force_speed_duplex = e1000_phy_force_speed_duplex_igp;
      phy.ops.get_cable_length = e1000_get_cable_length_igp_2;
      phy.ops.set_d0_lplu_state = e1000_set_d0_lplu_state_82575;
      phy.ops.set_d3_lplu_state = e1000_set_d3_lplu_state_generic;
      return E1000_SUCCESS;
    case phy_id::k82580:
      phy.type = e1000_phy_82580;
      phy.ops.force_speed_duplex = e1000_phy_force_speed_duplex_82577;
      phy.ops.get_cable_length = e1000_get_cable_length_82577;
      return E1000_SUCCESS;
    default:
      return E1000_ERR_PHY;
  }
}

}  // namespace

s32 e1000_init_phy_params_82575(e1000_hw* hw) {
  if (!IsCopper(hw)) {
    hw->phy.type = e1000_phy_none;
    return E1000_SUCCESS;
  }

  SetCopperPhyDefaults(hw, e1000_phy_unknown, 100);
  InstallAccess(hw);
  s32 identified = E1000_SUCCESS;
  if (hw->mac.fpga_platform) {
    e1000_determine_phy_address(hw);  // A failure shows as an unknown identifier.
  } else {
    identified = e1000_get_phy_id_82575(hw);
  }
  E1000_TRY(InstallOperationsOfPhy(hw->phy));
  return identified;
}
