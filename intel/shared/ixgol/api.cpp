// The ixgol controller's type, its tables of operations and its indexed registers.
#include "intel/shared/ixgol/generic.h"

using namespace ixgol;

namespace {

constexpr u16 kVendorNe020 = 0x1678;
constexpr u16 kDeviceNe020 = 0x0100;

template <typename Result, typename... Parameters>
Result Call(Result (*slot)(Parameters...), std::type_identity_t<Parameters>... arguments) {
  return slot != nullptr ? slot(arguments...) : IXGOL_NOT_IMPLEMENTED;
}

// Each PCI function has a window of its own, but all reach the MDIO bus through the first.
u32 ixgol_get_index_for_reg(const ixgol_hw* hw, u32 number) {
  return number == indexed::kMdio ? 0 : hw->function;
}

u32 ixgol_read_indexed_reg_generic(ixgol_hw* hw, u32 number) {
  const u32 window = ixgol_get_index_for_reg(hw, number);
  NalWriteMacRegister32(hw->back, reg::IndexAddress(window), number);
  _NalReadMacReg(hw->back, reg::kFlush);
  return _NalReadMacReg(hw->back, reg::IndexData(window));
}

s32 ixgol_write_indexed_reg_generic(ixgol_hw* hw, u32 number, u32 value) {
  const u32 window = ixgol_get_index_for_reg(hw, number);
  NalWriteMacRegister32(hw->back, reg::IndexAddress(window), number);
  NalWriteMacRegister32(hw->back, reg::IndexData(window), value);
  return IXGOL_SUCCESS;
}

s32 ixgol_init_ops_generic(ixgol_hw* hw) {
  hw->eeprom.ops = {.init_params = ixgol_init_eeprom_params_generic,
                    .read = ixgol_read_eeprom_generic,
                    .write = ixgol_write_eeprom_generic,
                    .validate_sw_signature = ixgol_validate_sw_signature_generic,
                    .get_sw_section_start = ixgol_get_sw_section_start_generic};
  hw->mac.ops = {.read_indexed_reg = ixgol_read_indexed_reg_generic,
                 .write_indexed_reg = ixgol_write_indexed_reg_generic,
                 .get_mac_addr = ixgol_get_mac_addr_generic};
  return IXGOL_SUCCESS;
}

s32 ixgol_init_ops_ne020(ixgol_hw* hw) {
  const s32 result = ixgol_init_ops_generic(hw);
  ixgol_init_eeprom_params(hw);
  hw->phy.ops.init = ixgol_init_phy_ops_generic;
  hw->phy.ops.init(hw);
  return result;
}

}  // namespace

s32 ixgol_set_mac_type(ixgol_hw* hw) {
  const bool supported = hw->vendor_id == kVendorNe020 && hw->device_id == kDeviceNe020;
  if (supported) hw->mac.type = ixgol_mac_type::kNe020;
  const s32 result = supported ? IXGOL_SUCCESS : IXGOL_ERR_DEVICE_NOT_SUPPORTED;
  NalMaskedDebugPrint(NAL_DBG_SHARED_CODE, "%s: ixgol_set_mac_type found mac: %d, returns: %d\n", __func__,
                      static_cast<int>(hw->mac.type), result);
  return result;
}

s32 ixgol_init_shared_code(ixgol_hw* hw) {
  ixgol_set_mac_type(hw);
  return hw->mac.type == ixgol_mac_type::kNe020 ? ixgol_init_ops_ne020(hw) : IXGOL_ERR_DEVICE_NOT_SUPPORTED;
}

u32 ixgol_read_indexed_reg(ixgol_hw* hw, u32 number) {
  return Call(hw->mac.ops.read_indexed_reg, hw, number);
}

s32 ixgol_write_indexed_reg(ixgol_hw* hw, u32 number, u32 value) {
  return Call(hw->mac.ops.write_indexed_reg, hw, number, value);
}

s32 ixgol_init_eeprom_params(ixgol_hw* hw) { return Call(hw->eeprom.ops.init_params, hw); }

s32 ixgol_read_eeprom(ixgol_hw* hw, u16 offset, u16* data) {
  return Call(hw->eeprom.ops.read, hw, offset, data);
}

s32 ixgol_write_eeprom(ixgol_hw* hw, u16 offset, u16 data) {
  return Call(hw->eeprom.ops.write, hw, offset, data);
}

u16 ixgol_get_eeprom_sw_section(ixgol_hw* hw) {
  return hw->eeprom.ops.get_sw_section_start != nullptr ? hw->eeprom.ops.get_sw_section_start(hw) : 0;
}

s32 ixgol_validate_eeprom_sw_signature(ixgol_hw* hw) {
  return Call(hw->eeprom.ops.validate_sw_signature, hw);
}

s32 ixgol_get_mac_addr(ixgol_hw* hw, u8* address) { return Call(hw->mac.ops.get_mac_addr, hw, address); }

s32 ixgol_identify_phy(ixgol_hw* hw) { return Call(hw->phy.ops.identify, hw); }

s32 ixgol_read_phy_reg(ixgol_hw* hw, u32 number, u16* data) {
  return Call(hw->phy.ops.read_reg, hw, number, data);
}

s32 ixgol_write_phy_reg(ixgol_hw* hw, u32 number, u16 data) {
  return Call(hw->phy.ops.write_reg, hw, number, data);
}
