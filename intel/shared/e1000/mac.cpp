// The MAC's default operations, and the steps that every family's reset and initialisation share.
#include "intel/shared/e1000/mac.h"

#include "intel/shared/e1000/api.h"
#include "intel/shared/e1000/link.h"
#include "intel/shared/e1000/manageability.h"
#include "intel/shared/e1000/phy.h"
#include "intel/shared/e1000/steps.h"

using namespace e1000;

namespace {

constexpr u32 kBaseCounters[] = {
    0x4000, 0x4008, 0x4010, 0x4014, 0x4018, 0x401C, 0x4020, 0x4028, 0x4030, 0x4038, 0x4040, 0x4048, 0x404C,
    0x4050, 0x4054, 0x4058, 0x4074, 0x4078, 0x407C, 0x4080, 0x4088, 0x408C, 0x4090, 0x4094, 0x40A0, 0x40A4,
    0x40A8, 0x40AC, 0x40B0, 0x40C0, 0x40C4, 0x40C8, 0x40CC, 0x40D0, 0x40D4, 0x40F0, 0x40F4};

s32 e1000_null_link_info(e1000_hw*, u16*, u16*) { return E1000_SUCCESS; }
bool e1000_null_mng_mode(e1000_hw*) { return false; }

// A counter is cleared by reading it.
void ReadEach(e1000_hw* hw, std::span<const u32> offsets) {
  for (u32 offset : offsets) E1000_READ_REG(hw, offset);
}

}  // namespace

void e1000_init_mac_ops_generic(e1000_hw* hw) {
  e1000_mac_operations& ops = hw->mac.ops;
  for (auto* slot :
       {&ops.init_mac_params, &ops.blink_led, &ops.check_for_link, &ops.cleanup_led, &ops.get_bus_info,
        &ops.init_hw, &ops.led_off, &ops.led_on, &ops.reset_hw, &ops.setup_led, &ops.setup_link,
        &ops.setup_physical_link, &ops.read_mac_addr, &ops.get_mac_addr, &ops.validate_mdi_setting,
        &ops.mng_host_if_write, &ops.mng_write_cmd_header}) {
    *slot = e1000_null_ops_generic;
  }
  for (auto* slot :
       {&ops.clear_hw_cntrs, &ops.clear_vfta, &ops.update_mc_addr_list, &ops.write_vfta, &ops.mta_set}) {
    *slot = e1000_null_mac_generic;
  }
  ops.get_speed_and_duplex = e1000_null_link_info;
  ops.check_mng_mode = e1000_null_mng_mode;
  ops.set_lan_id = e1000_set_lan_id_multi_port_pcie;
  ops.config_collision_dist = e1000_config_collision_dist_generic;
  ops.rar_set = e1000_rar_set_generic;
  ops.mng_enable_host_if = e1000_mng_enable_host_if_generic;
  ops.wait_autoneg = e1000_wait_autoneg_generic;
}

void e1000::SetMacDefaults(e1000_hw* hw, e1000_media_type medium) {
  hw->phy.media_type = medium;
  hw->mac.mta_reg_count = 128;
  hw->mac.rar_entry_count = 15;

  e1000_mac_operations& ops = hw->mac.ops;
  ops.clear_vfta = e1000_clear_vfta_generic;
  ops.setup_link = e1000_setup_link_generic;
  if (medium == e1000_media_copper) {
    ops.check_for_link = e1000_check_for_copper_link_generic;
    ops.get_speed_and_duplex = e1000_get_speed_and_duplex_copper_generic;
    return;
  }
  ops.setup_physical_link = e1000_setup_fiber_serdes_link_generic;
  ops.check_for_link =
      medium == e1000_media_fiber ? e1000_check_for_fiber_link_generic : e1000_check_for_serdes_link_generic;
  ops.get_speed_and_duplex = e1000_get_speed_and_duplex_fiber_serdes_generic;
}

void e1000::StopBusMaster(e1000_hw* hw) {
  E1000_EXPLAIN(e1000_disable_pcie_master_generic(hw), "%s: PCI-E Master disable polling has failed.\n");
}

void e1000::StopTraffic(e1000_hw* hw) {
  E1000_DEBUG("%s: Masking off all interrupts\n");
  E1000_WRITE_REG(hw, reg::IMC, kAllCauses);
  E1000_WRITE_REG(hw, reg::RCTL, 0);
  E1000_WRITE_REG(hw, reg::TCTL, tctl::kPadShortPackets);
  E1000_WRITE_FLUSH(hw);
  Wait(10_ms);
}

void e1000::DiscardInterrupts(e1000_hw* hw) {
  E1000_WRITE_REG(hw, reg::IMC, kAllCauses);
  E1000_READ_REG(hw, reg::ICR);
}

s32 e1000_get_auto_rd_done_generic(e1000_hw* hw) {
  if (PollUntilSet(hw, reg::EECD, eecd::kAutoReadDone, 10, 1_ms)) return E1000_SUCCESS;
  return E1000_EXPLAIN(E1000_ERR_RESET, "%s: Auto read by HW from NVM has not completed.\n");
}

void e1000::WriteBackEveryDescriptor(e1000_hw* hw, u32 txdctl_offset, u32 also_set) {
  ChangeBits(hw, txdctl_offset, txdctl::kWriteBackThresholdMask, txdctl::kFullWriteBack | also_set);
}

void e1000::SetRequiredTxdctlBits(e1000_hw* hw) {
  SetBits(hw, reg::TXDCTL0, txdctl::kRequiredBit);
  SetBits(hw, reg::TXDCTL1, txdctl::kRequiredBit);
}

void e1000::ChangeTarc1(e1000_hw* hw, u32 clear, u32 set) {
  const bool single_request = !AnySet(hw, reg::TCTL, tctl::kMultipleRequests);
  ChangeBits(hw, reg::TARC1, clear | Bit(28), WithBits(set, Bit(28), single_request));
}

s32 e1000_write_8bit_ctrl_reg_generic(e1000_hw* hw, u32 window, u32 offset, u8 data) {
  constexpr u32 kReady = 1u << 31;
  E1000_WRITE_REG(hw, window, offset << 8 | data);
  if (AwaitBit(hw, window, kReady, 640, 5_us) & kReady) return E1000_SUCCESS;
  E1000_DEBUG("%s: Reg %08x did not indicate ready\n", window);
  return E1000_ERR_PHY;
}

void e1000_clear_hw_cntrs_base_generic(e1000_hw* hw) { ReadEach(hw, kBaseCounters); }

void e1000::ClearCounters(e1000_hw* hw, std::initializer_list<std::span<const u32>> groups) {
  e1000_clear_hw_cntrs_base_generic(hw);
  for (std::span<const u32> group : groups) ReadEach(hw, group);
}
