// The 82542: fibre only, with no PHY, and with the older register layout that access.cpp translates.
#include "intel/shared/e1000/families.h"
#include "intel/shared/e1000/link.h"
#include "intel/shared/e1000/mac.h"
#include "intel/shared/e1000/nvm.h"
#include "intel/shared/e1000/steps.h"

using namespace e1000;

namespace {

bool IsRevision2(const e1000_hw* hw) { return hw->revision_id == 2; }

// Revision 2.0 must not use memory-write-invalidate while it, or its receiver, is being reset.
class MwiPause {
 public:
  MwiPause(e1000_hw* hw, const char* trace) : hw_(hw) {
    constexpr u16 kUnreadable = 0xFFFF;
    if (!IsRevision2(hw)) return;
    // The command register is written whole, so only from a value just read.
    u16 command = kUnreadable;
    e1000_read_pci_cfg(hw, pci::COMMAND, &command);
    if (command == kUnreadable) return;
    hw->bus.pci_cmd_word = command;
    was_on_ = command & pci::kMemoryWriteInvalidate;
    E1000_DEBUG(trace);
    e1000_pci_clear_mwi(hw);
  }
  MwiPause(const MwiPause&) = delete;
  MwiPause& operator=(const MwiPause&) = delete;
  ~MwiPause() {
    if (was_on_) e1000_pci_set_mwi(hw_);
  }

 private:
  e1000_hw* hw_;
  bool was_on_ = false;
};

s32 e1000_get_bus_info_82542(e1000_hw* hw) {
  hw->bus.type = BusType::kPci;
  hw->bus.speed = BusSpeed::kUnknown;
  hw->bus.width = BusWidth::kUnknown;
  return E1000_SUCCESS;
}

s32 e1000_reset_hw_82542(e1000_hw* hw) {
  const MwiPause pause(hw, "%s: Disabling MWI on 82542 rev 2\n");
  StopTraffic(hw);
  E1000_DEBUG("%s: Issuing a global reset to 82542/82543 MAC\n");
  SetBits(hw, reg::CTRL, ctrl::kReset);
  hw->nvm.ops.reload_nvm(hw);
  Wait(2_ms);
  DiscardInterrupts(hw);
  return E1000_SUCCESS;
}

// The 82542 cannot send pause frames, nor heed them while it reports transmissions early.
s32 e1000_setup_link_82542(e1000_hw* hw) {
  E1000_TRY(e1000_set_default_fc_generic(hw));
  const bool heeds_pause = (hw->fc.requested_mode & e1000_fc_rx_pause) && !hw->mac.report_tx_early;
  hw->fc.requested_mode = heeds_pause ? e1000_fc_rx_pause : e1000_fc_none;
  return SetUpLinkWithPauseFrames(hw);
}

void e1000_clear_hw_cntrs_82542(e1000_hw* hw) { ClearCounters(hw, {kFrameSizeCounters}); }

// All 16 receive addresses sit at RA, as pairs of low and high words; an empty one stays invalid.
s32 e1000_rar_set_82542(e1000_hw* hw, const u8* addr, u32 index) {
  const u32 low = addr[0] | addr[1] << 8 | addr[2] << 16 | u32{addr[3]} << 24;
  u32 high = addr[4] | addr[5] << 8;
  if (low != 0 || high != 0) high |= rah::kAddressValid;
  E1000_WRITE_REG_ARRAY(hw, reg::RA, 2 * index, low);
  E1000_WRITE_REG_ARRAY(hw, reg::RA, 2 * index + 1, high);
  return E1000_SUCCESS;
}

// Revision 2.0 takes receive addresses only while its receiver is held in reset.
void InitReceiveAddresses(e1000_hw* hw) {
  const MwiPause pause(hw, "%s: Disabling MWI on 82542 rev 2.0\n");
  if (IsRevision2(hw)) {
    E1000_WRITE_REG(hw, reg::RCTL, rctl::kReset);
    E1000_WRITE_FLUSH(hw);
    Wait(5_ms);
  }
  e1000_init_rx_addrs_generic(hw, hw->mac.rar_entry_count);
  if (IsRevision2(hw)) {
    E1000_WRITE_REG(hw, reg::RCTL, 0);
    E1000_WRITE_FLUSH(hw);
    Wait(1_ms);
  }
}

s32 e1000_init_hw_82542(e1000_hw* hw) {
  E1000_WRITE_REG(hw, reg::VET, 0);
  hw->mac.ops.clear_vfta(hw);
  InitReceiveAddresses(hw);
  E1000_DEBUG("%s: Zeroing the MTA\n");
  ClearTable(hw, reg::MTA, hw->mac.mta_reg_count);
  if (hw->dev_spec._82542.dma_fairness) SetBits(hw, reg::CTRL, ctrl::kDmaFairness);
  const s32 result = e1000_setup_link_82542(hw);
  e1000_clear_hw_cntrs_82542(hw);
  return result;
}

s32 e1000_init_mac_params_82542(e1000_hw* hw) {
  SetMacDefaults(hw, e1000_media_fiber);
  e1000_mac_operations& ops = hw->mac.ops;
  ops.get_bus_info = e1000_get_bus_info_82542;
  ops.set_lan_id = e1000_set_lan_id_multi_port_pci;
  ops.reset_hw = e1000_reset_hw_82542;
  ops.init_hw = e1000_init_hw_82542;
  ops.setup_link = e1000_setup_link_82542;
  ops.rar_set = e1000_rar_set_82542;
  ops.clear_hw_cntrs = e1000_clear_hw_cntrs_82542;
  return E1000_SUCCESS;
}

s32 e1000_init_nvm_params_82542(e1000_hw* hw) {
  UseMicrowireEeprom(hw, false);
  hw->nvm.ops.release_nvm = e1000_stop_nvm;
  hw->nvm.ops.update_nvm_checksum = e1000_update_nvm_checksum_generic;
  hw->nvm.ops.validate_nvm_checksum = e1000_validate_nvm_checksum_generic;
  return E1000_SUCCESS;
}

s32 e1000_init_phy_params_82542(e1000_hw* hw) {
  hw->phy.type = e1000_phy_none;
  return E1000_SUCCESS;
}

}  // namespace

void e1000_init_function_pointers_82542(e1000_hw* hw) {
  hw->mac.ops.init_mac_params = e1000_init_mac_params_82542;
  hw->nvm.ops.init_nvm_params = e1000_init_nvm_params_82542;
  hw->phy.ops.init_phy_params = e1000_init_phy_params_82542;
}
