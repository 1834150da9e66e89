// Controller classification, and the calls through the operation tables.
#include "intel/shared/ixgbe/ixgbe_api.h"

#include <algorithm>
#include <span>

#include "intel/shared/ixgbe/ixgbe_82598.h"
#include "intel/shared/ixgbe/ixgbe_82599.h"
#include "intel/shared/ixgbe/ixgbe_osdep.h"
#include "intel/shared/ixgbe/ixgbe_vf.h"
#include "intel/shared/ixgbe/ixgbe_x540.h"

using namespace ixgbe;

namespace {

// Matches a controller's PCI identity against a table and sends the driver's calls to the
// functions for that controller. ixgbe_init_shared_code comes first: it sets mac.type and runs the
// init function of the matching row, which fills the operation tables in the ixgbe_hw. The other
// calls then go through those tables by way of Call, which turns an empty entry into an error
// code. A few answer from fields of the ixgbe_hw instead, so they too depend on that first step.
constexpr u16 kIntelVendorId = 0x8086;

constexpr u16 k82598Ids[] = {0x10B6, 0x10C6, 0x10C7, 0x10C8, 0x10DB, 0x10DD,
                             0x10E1, 0x10EC, 0x10F1, 0x10F4, 0x1508, 0x150B};
constexpr u16 k82599Ids[] = {0x10D8, 0x10F7, 0x10F8, 0x10F9, 0x10FA, 0x10FB,
                             0x10FC, 0x1507, 0x1514, 0x1517, 0xF0C4};
constexpr u16 kVirtualFunctionIds[] = {0x10ED};
constexpr u16 kX540Ids[] = {0xF0C2};

// One family: its device IDs and the function that fills its tables. The span lets the ID lists
// differ in length; it refers to the arrays above and does not copy them.
struct Controller {
  MacType type;
  std::span<const u16> device_ids;
  s32 (*init_ops)(ixgbe_hw*);
};

constexpr Controller kControllers[] = {
    {MacType::k82598, k82598Ids, ixgbe_init_ops_82598},
    {MacType::k82599, k82599Ids, ixgbe_init_ops_82599},
    {MacType::k82599Vf, kVirtualFunctionIds, ixgbe_init_ops_vf},
    {MacType::kX540, kX540Ids, ixgbe_init_ops_X540},
};

const Controller* FindController(const ixgbe_hw* hw) {
  // Device IDs are the vendor's own numbers, so they mean nothing until the vendor matches.
  if (hw->vendor_id != kIntelVendorId) return nullptr;
  for (const Controller& controller : kControllers) {
    // The first row that holds the ID wins, so an ID should stand in one list only. For example,
    // 0x10ED leads to k82599Vf and ixgbe_init_ops_vf.
    if (std::ranges::count(controller.device_ids, hw->device_id) != 0) return &controller;
  }
  return nullptr;
}

// The arguments are passed on by value, so results come back through pointers such as `speed` or
// `data`. With an empty entry nothing is called, and those targets keep what they held.
template <typename Operation, typename... Arguments>
s32 Call(Operation operation, Arguments... arguments) {
  return operation ? operation(arguments...) : kErrNotImplemented;
}

}  // namespace

s32 ixgbe_set_mac_type(ixgbe_hw* hw) {
  const Controller* controller = FindController(hw);
  if (controller) hw->mac.type = controller->type;
  const s32 result = controller ? kSuccess : kErrDeviceNotSupported;
  // For an unknown device the type traced is the one held before the call.
  IXGBE_TRACE("%s: ixgbe_set_mac_type found mac: %d, returns: %d\n", static_cast<int>(hw->mac.type), result);
  return result;
}

s32 ixgbe_init_shared_code(ixgbe_hw* hw) {
  if (const s32 error = ixgbe_set_mac_type(hw)) return error;
  // The second search cannot come back empty: ixgbe_set_mac_type succeeds only if a row matches,
  // and the IDs have not changed since.
  return FindController(hw)->init_ops(hw);
}

s32 ixgbe_init_hw(ixgbe_hw* hw) { return Call(hw->mac.ops.init_hw, hw); }
s32 ixgbe_reset_hw(ixgbe_hw* hw) { return Call(hw->mac.ops.reset_hw, hw); }
s32 ixgbe_start_hw(ixgbe_hw* hw) { return Call(hw->mac.ops.start_hw, hw); }
s32 ixgbe_stop_adapter(ixgbe_hw* hw) { return Call(hw->mac.ops.stop_adapter, hw); }
s32 ixgbe_clear_hw_cntrs(ixgbe_hw* hw) { return Call(hw->mac.ops.clear_hw_cntrs, hw); }
s32 ixgbe_get_mac_addr(ixgbe_hw* hw, u8* addr) { return Call(hw->mac.ops.get_mac_addr, hw, addr); }
s32 ixgbe_get_device_caps(ixgbe_hw* hw, u16* caps) { return Call(hw->mac.ops.get_device_caps, hw, caps); }
s32 ixgbe_init_uta_tables(ixgbe_hw* hw) { return Call(hw->mac.ops.init_uta_tables, hw); }
s32 ixgbe_enable_rx_dma(ixgbe_hw* hw, u32 rxctrl) { return Call(hw->mac.ops.enable_rx_dma, hw, rxctrl); }

s32 ixgbe_read_analog_reg8(ixgbe_hw* hw, u32 reg, u8* value) {
  return Call(hw->mac.ops.read_analog_reg8, hw, reg, value);
}

s32 ixgbe_write_analog_reg8(ixgbe_hw* hw, u32 reg, u8 value) {
  return Call(hw->mac.ops.write_analog_reg8, hw, reg, value);
}

s32 ixgbe_check_link(ixgbe_hw* hw, u32* speed, bool* link_up, bool wait) {
  return Call(hw->mac.ops.check_link, hw, speed, link_up, wait);
}

s32 ixgbe_setup_link(ixgbe_hw* hw, u32 speed, bool autoneg, bool wait) {
  return Call(hw->mac.ops.setup_link, hw, speed, autoneg, wait);
}

s32 ixgbe_get_link_capabilities(ixgbe_hw* hw, u32* speed, bool* autoneg) {
  return Call(hw->mac.ops.get_link_capabilities, hw, speed, autoneg);
}

Media ixgbe_get_media_type(ixgbe_hw* hw) {
  // Media is not an error code, so this cannot go through Call and gives kUnknown for an empty
  // entry.
  return hw->mac.ops.get_media_type ? hw->mac.ops.get_media_type(hw) : Media::kUnknown;
}

s32 ixgbe_acquire_swfw_semaphore(ixgbe_hw* hw, u16 mask) {
  return Call(hw->mac.ops.acquire_swfw_sync, hw, mask);
}

void ixgbe_release_swfw_semaphore(ixgbe_hw* hw, u16 mask) {
  // Without an operation there is nothing to release; the matching acquire has then answered
  // kErrNotImplemented.
  if (hw->mac.ops.release_swfw_sync) hw->mac.ops.release_swfw_sync(hw, mask);
}

s32 ixgbe_init_eeprom_params(ixgbe_hw* hw) { return Call(hw->eeprom.ops.init_params, hw); }

s32 ixgbe_read_eeprom(ixgbe_hw* hw, u16 offset, u16* data) {
  return Call(hw->eeprom.ops.read, hw, offset, data);
}

s32 ixgbe_write_eeprom(ixgbe_hw* hw, u16 offset, u16 data) {
  return Call(hw->eeprom.ops.write, hw, offset, data);
}

s32 ixgbe_validate_eeprom_checksum(ixgbe_hw* hw, u16* checksum) {
  return Call(hw->eeprom.ops.validate_checksum, hw, checksum);
}

s32 ixgbe_update_eeprom_checksum(ixgbe_hw* hw) { return Call(hw->eeprom.ops.update_checksum, hw); }

s32 ixgbe_identify_phy(ixgbe_hw* hw) {
  // Any type but kUnknown counts as identified, including kNone, which the 82599 sets when it
  // finds neither PHY nor module.
  return hw->phy.type == PhyType::kUnknown ? Call(hw->phy.ops.identify, hw) : kSuccess;
}

s32 ixgbe_read_phy_reg(ixgbe_hw* hw, u32 reg, u32 mmd_device, u16* data) {
  // The ID is tested here but the type in ixgbe_identify_phy, so a port with a known type and an
  // ID of 0 is not searched again.
  if (hw->phy.id == 0) ixgbe_identify_phy(hw);  // the access is tried whatever this finds
  return Call(hw->phy.ops.read_reg, hw, reg, mmd_device, data);
}

s32 ixgbe_write_phy_reg(ixgbe_hw* hw, u32 reg, u32 mmd_device, u16 data) {
  if (hw->phy.id == 0) ixgbe_identify_phy(hw);
  return Call(hw->phy.ops.write_reg, hw, reg, mmd_device, data);
}

// These limits are fields set by the init functions, so they are meaningful only after
// ixgbe_init_shared_code.
u32 ixgbe_get_num_of_tx_queues(ixgbe_hw* hw) { return hw->mac.max_tx_queues; }
u32 ixgbe_get_num_of_rx_queues(ixgbe_hw* hw) { return hw->mac.max_rx_queues; }
u32 ixgbe_get_num_rx_addrs(ixgbe_hw* hw) { return hw->mac.num_rar_entries; }
