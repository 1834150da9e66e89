// A virtual function of the 82576. It has no PHY or NVM, and asks the physical function for the rest.
#include <cstring>

#include "intel/shared/e1000/families.h"
#include "intel/shared/e1000/link.h"
#include "intel/shared/e1000/mailbox.h"
#include "intel/shared/e1000/steps.h"

using namespace e1000;

namespace {

// A message's first word: its type, and flags in an answer. An address follows in two more words.
constexpr u32 kResetRequest = 0x1;
constexpr u32 kSetAddressRequest = 0x2;
constexpr u32 kClearToSend = 1u << 29;
constexpr u32 kRefused = 1u << 30;
constexpr u32 kAccepted = 1u << 31;
constexpr u16 kAddressMessageWords = 3;

bool ResetSeen(e1000_hw* hw) { return hw->mbx.ops.check_for_rst(hw, 0) == E1000_SUCCESS; }

s32 e1000_acquire_vf(e1000_hw*) { return E1000_ERR_PHY; }
void e1000_release_vf(e1000_hw*) {}
s32 e1000_setup_link_vf(e1000_hw*) { return E1000_SUCCESS; }

s32 e1000_get_bus_info_pcie_vf(e1000_hw* hw) {
  hw->bus.type = BusType::kReserved;
  hw->bus.speed = BusSpeed::k2500MT;
  return E1000_SUCCESS;
}

s32 e1000_get_link_up_info_vf(e1000_hw* hw, u16* speed, u16* duplex) {
  return e1000_get_speed_and_duplex_copper_generic(hw, speed, duplex);
}

s32 e1000_reset_hw_vf(e1000_hw* hw) {
  E1000_DEBUG("%s: Issuing a function level reset to MAC\n");
  SetBits(hw, reg::CTRL, ctrl::kReset);
  if (!NalPoll(200, 5_us, [hw] { return !ResetSeen(hw); })) return E1000_ERR_MAC_INIT;

  hw->mbx.timeout = 2000;
  u32 message[kAddressMessageWords] = {kResetRequest};
  hw->mbx.ops.write_posted_mbx(hw, message, 1, 0);  // A failure shows as a missing answer.
  Wait(10_ms);
  E1000_TRY(hw->mbx.ops.read_posted_mbx(hw, message, kAddressMessageWords, 0));
  if (message[0] != (kResetRequest | kAccepted)) return E1000_ERR_MAC_INIT;
  std::memcpy(hw->mac.perm_addr, &message[1], kMacAddressBytes);
  return E1000_SUCCESS;
}

s32 e1000_read_mac_addr_vf(e1000_hw* hw) {
  std::memcpy(hw->mac.addr, hw->mac.perm_addr, kMacAddressBytes);
  return E1000_SUCCESS;
}

s32 e1000_rar_set_vf(e1000_hw* hw, const u8* addr, u32) {
  u32 message[kAddressMessageWords] = {kSetAddressRequest};
  std::memcpy(&message[1], addr, kMacAddressBytes);
  E1000_TRY(hw->mbx.ops.write_posted_mbx(hw, message, kAddressMessageWords, 0));
  E1000_TRY(hw->mbx.ops.read_posted_mbx(hw, message, kAddressMessageWords, 0));
  if ((message[0] & ~kClearToSend) == (kSetAddressRequest | kRefused)) e1000_read_mac_addr_vf(hw);
  return E1000_SUCCESS;
}

s32 e1000_init_hw_vf(e1000_hw* hw) {
  e1000_rar_set_vf(hw, hw->mac.addr, 0);  // A dead mailbox is reported by the link check.
  return E1000_SUCCESS;
}

s32 e1000_check_for_link_vf(e1000_hw* hw) {
  if (ResetSeen(hw)) hw->mac.get_link_status = true;
  if (!hw->mac.get_link_status || !AnySet(hw, reg::STATUS, status::kLinkUp)) return E1000_SUCCESS;

  // Consumes stale signals; the buffer is read whatever they said.
  hw->mbx.ops.check_for_ack(hw, 0);
  hw->mbx.ops.check_for_msg(hw, 0);
  u32 message = 0;
  if (hw->mbx.ops.read_mbx(hw, &message, 1, 0) != E1000_SUCCESS) return E1000_SUCCESS;  // Next time.

  if (!(message & kClearToSend)) return message & kRefused ? E1000_ERR_MAC_INIT : E1000_SUCCESS;
  if (hw->mbx.timeout == 0) return E1000_ERR_MAC_INIT;
  hw->mac.get_link_status = false;
  return E1000_SUCCESS;
}

s32 e1000_init_mac_params_vf(e1000_hw* hw) {
  e1000_mac_info& mac = hw->mac;
  hw->phy.media_type = e1000_media_unknown;
  mac.adaptive_ifs = mac.arc_subsystem_valid = mac.asf_firmware_present = false;
  mac.mta_reg_count = 128;
  mac.rar_entry_count = 1;
  mac.ops.setup_link = e1000_setup_link_vf;
  mac.ops.get_bus_info = e1000_get_bus_info_pcie_vf;
  mac.ops.reset_hw = e1000_reset_hw_vf;
  mac.ops.init_hw = e1000_init_hw_vf;
  mac.ops.check_for_link = e1000_check_for_link_vf;
  mac.ops.get_speed_and_duplex = e1000_get_link_up_info_vf;
  mac.ops.rar_set = e1000_rar_set_vf;
  mac.ops.read_mac_addr = e1000_read_mac_addr_vf;
  return E1000_SUCCESS;
}

s32 e1000_init_nvm_params_vf(e1000_hw* hw) {
  hw->nvm.type = e1000_nvm_none;
  hw->nvm.ops.acquire_nvm = e1000_acquire_vf;
  hw->nvm.ops.release_nvm = e1000_release_vf;
  return E1000_SUCCESS;
}

s32 e1000_init_phy_params_vf(e1000_hw* hw) {
  hw->phy.type = e1000_phy_vf;
  hw->phy.ops.acquire_phy = e1000_acquire_vf;
  hw->phy.ops.release_phy = e1000_release_vf;
  return E1000_SUCCESS;
}

}  // namespace

void e1000_init_function_pointers_vf(e1000_hw* hw) {
  hw->mac.ops.init_mac_params = e1000_init_mac_params_vf;
  hw->nvm.ops.init_nvm_params = e1000_init_nvm_params_vf;
  hw->phy.ops.init_phy_params = e1000_init_phy_params_vf;
  hw->mbx.ops.init_mbx_params = e1000_init_mbx_params_vf;
}
