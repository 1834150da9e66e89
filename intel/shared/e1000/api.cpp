// Which device is which controller, the set-up of the operation tables, and the calls through them.
#include "intel/shared/e1000/api.h"

#include <array>

#include "intel/shared/e1000/families.h"
#include "intel/shared/e1000/mac.h"
#include "intel/shared/e1000/mailbox.h"
#include "intel/shared/e1000/nvm.h"
#include "intel/shared/e1000/phy.h"
#include "intel/shared/e1000/steps.h"

using namespace e1000;

namespace {

struct ControllerDevices {
  e1000_mac_type type;
  std::array<u16, 12> ids;  // Padded with zeros.
};

constexpr ControllerDevices kDevices[] = {
    {e1000_82542, {0x1000}},
    {e1000_82543, {0x1001, 0x1004}},
    {e1000_82544, {0x1008, 0x1009, 0x100C, 0x100D}},
    {e1000_82540, {0x100E, 0x1015, 0x1016, 0x1017, 0x101E}},
    {e1000_82545, {0x100F, 0x1011}},
    {e1000_82545_rev_3, {0x1026, 0x1027, 0x1028}},
    {e1000_82546, {0x1010, 0x1012, 0x101D}},
    {e1000_82546_rev_3, {0x1079, 0x107A, 0x107B, 0x108A, 0x1099, 0x109B, 0x10B5}},
    {e1000_82541, {0x1013, 0x1014, 0x1018}},
    {e1000_82541_rev_2, {0x1076, 0x1077, 0x1078, 0x107C}},
    {e1000_82547, {0x1019, 0x101A}},
    {e1000_82547_rev_2, {0x1075}},
    {e1000_82571,
     {0x105E, 0x105F, 0x1060, 0x10A0, 0x10A1, 0x10A4, 0x10A5, 0x10BC, 0x10C1, 0x10D5, 0x10D9, 0x10DA}},
    {e1000_82572, {0x107D, 0x107E, 0x107F, 0x10B9}},
    {e1000_82573, {0x108B, 0x108C, 0x109A}},
    {e1000_82574, {0x10D3, 0x10F6, 0xF0F3}},
    {e1000_82583, {0x150C}},
    {e1000_80003es2lan, {0x1096, 0x1098, 0x10BA, 0x10BB}},
    {e1000_ich8lan, {0x1049, 0x104A, 0x104B, 0x104C, 0x104D, 0x10C4, 0x10C5, 0x1501}},
    {e1000_ich9lan,
     {0x10BD, 0x10BF, 0x10C0, 0x10C2, 0x10C3, 0x10CB, 0x10CC, 0x10CD, 0x10CE, 0x10E5, 0x10F5, 0x294C}},
    {e1000_ich10lan, {0x10DE, 0x10DF, 0xF0FC, 0xF0FD, 0xF0FE}},
    {e1000_pchlan, {0x10EA, 0x10EB, 0x10EF, 0x10F0}},
    {e1000_82575, {0x10A7, 0x10A9, 0x10AA, 0x10AC, 0x10D6, 0x10E2, 0xF0E0}},
    {e1000_82576, {0x10C9, 0x10E6, 0x10E7, 0x10E8, 0x150A, 0x150D, 0x1518, 0xF0E1}},
    {e1000_82580, {0x1509, 0x150E, 0x150F, 0x1510, 0x1511, 0x1516, 0xF0E2}},
    {e1000_vfadapt, {0x10CA}},
};

struct Family {
  e1000_mac_type first;
  e1000_mac_type last;
  void (*init_function_pointers)(e1000_hw*);
};

constexpr Family kFamilies[] = {
    {e1000_82542, e1000_82542, e1000_init_function_pointers_82542},
    {e1000_82543, e1000_82544, e1000_init_function_pointers_82543},
    {e1000_82540, e1000_82546_rev_3, e1000_init_function_pointers_82540},
    {e1000_82541, e1000_82547_rev_2, e1000_init_function_pointers_82541},
    {e1000_82571, e1000_82583, e1000_init_function_pointers_82571},
    {e1000_80003es2lan, e1000_80003es2lan, e1000_init_function_pointers_80003es2lan},
    {e1000_ich8lan, e1000_pchlan, e1000_init_function_pointers_ich8lan},
    {e1000_82575, e1000_82580, e1000_init_function_pointers_82575},
    {e1000_vfadapt, e1000_vfadapt, e1000_init_function_pointers_vf},
};

s32 InstallFamily(e1000_hw* hw) {
  for (const Family& family : kFamilies) {
    if (hw->mac.type < family.first || hw->mac.type > family.last) continue;
    family.init_function_pointers(hw);
    return E1000_SUCCESS;
  }
  return E1000_ERR_CONFIG;
}

s32 RunSetUp(e1000_hw* hw, s32 (*slot)(e1000_hw*), const char* if_empty, const char* if_failed) {
  return slot ? E1000_EXPLAIN(slot(hw), if_failed) : E1000_EXPLAIN(E1000_ERR_CONFIG, if_empty);
}

template <typename Slot, typename... Arguments>
s32 CallRequired(Slot slot, Arguments... arguments) {
  return slot ? slot(arguments...) : E1000_ERR_CONFIG;
}

template <typename Result, typename... Arguments>
Result CallOptional(Result (*slot)(Arguments...), Arguments... arguments) {
  return slot ? slot(arguments...) : Result();
}

}  // namespace

s32 e1000_null_ops_generic(e1000_hw*) { return E1000_SUCCESS; }
void e1000_null_mac_generic(e1000_hw*) {}
void e1000_null_phy_generic(e1000_hw*) {}

s32 e1000_set_mac_type(e1000_hw* hw) {
  if (hw->device_id == 0) return E1000_ERR_MAC_INIT;
  for (const ControllerDevices& row : kDevices) {
    if (std::find(row.ids.begin(), row.ids.end(), hw->device_id) == row.ids.end()) continue;
    hw->mac.type = row.type;
    return E1000_SUCCESS;
  }
  return E1000_ERR_MAC_INIT;
}

s32 e1000_setup_init_funcs(e1000_hw* hw, bool init_device) {
  E1000_TRACE_ENTRY();
  E1000_TRY(E1000_EXPLAIN(e1000_set_mac_type(hw), "%s: ERROR: MAC type could not be set properly.\n"));
  if (hw->hw_addr == 0) return E1000_EXPLAIN(E1000_ERR_CONFIG, "%s: ERROR: Registers not mapped\n");

  e1000_init_mac_ops_generic(hw);
  e1000_init_phy_ops_generic(hw);
  e1000_init_nvm_ops_generic(hw);
  e1000_init_mbx_ops_generic(hw);
  E1000_TRY(E1000_EXPLAIN(InstallFamily(hw), "%s: Hardware not supported\n"));
  if (!init_device) return E1000_SUCCESS;

  E1000_TRY(e1000_init_mac_params(hw));
  E1000_TRY(e1000_init_nvm_params(hw));
  E1000_TRY(e1000_init_phy_params(hw));
  return e1000_init_mbx_params(hw);
}

s32 e1000_init_mac_params(e1000_hw* hw) {
  E1000_TRACE_ENTRY();
  return RunSetUp(hw, hw->mac.ops.init_mac_params, "%s: mac.init_mac_params was NULL\n",
                  "%s: MAC Initialization Error\n");
}

s32 e1000_init_nvm_params(e1000_hw* hw) {
  E1000_TRACE_ENTRY();
  if (hw->nvm.ops.init_nvm_params) hw->nvm.spi_write_delay_ms = 10;
  return RunSetUp(hw, hw->nvm.ops.init_nvm_params, "%s: nvm.init_nvm_params was NULL\n",
                  "%s: NVM Initialization Error\n");
}

s32 e1000_init_phy_params(e1000_hw* hw) {
  E1000_TRACE_ENTRY();
  return RunSetUp(hw, hw->phy.ops.init_phy_params, "%s: phy.init_phy_params was NULL\n",
                  "%s: PHY Initialization Error\n");
}

s32 e1000_init_mbx_params(e1000_hw* hw) {
  E1000_TRACE_ENTRY();
  return RunSetUp(hw, hw->mbx.ops.init_mbx_params, "%s: mbx.init_mbx_params was NULL\n",
                  "%s: Mailbox Initialization Error\n");
}

s32 e1000_get_bus_info(e1000_hw* hw) { return CallOptional(hw->mac.ops.get_bus_info, hw); }
s32 e1000_check_for_link(e1000_hw* hw) { return CallRequired(hw->mac.ops.check_for_link, hw); }
s32 e1000_reset_hw(e1000_hw* hw) { return CallRequired(hw->mac.ops.reset_hw, hw); }
s32 e1000_init_hw(e1000_hw* hw) { return CallRequired(hw->mac.ops.init_hw, hw); }
s32 e1000_setup_link(e1000_hw* hw) { return CallRequired(hw->mac.ops.setup_link, hw); }
void e1000_clear_hw_cntrs(e1000_hw* hw) { CallOptional(hw->mac.ops.clear_hw_cntrs, hw); }

s32 e1000_get_speed_and_duplex(e1000_hw* hw, u16* speed, u16* duplex) {
  return CallRequired(hw->mac.ops.get_speed_and_duplex, hw, speed, duplex);
}

void e1000_shutdown_fiber_serdes_link(e1000_hw* hw) {
  CallOptional(hw->mac.ops.shutdown_fiber_serdes_link, hw);
}

s32 e1000_read_phy_reg(e1000_hw* hw, u32 offset, u16* data) {
  return CallOptional(hw->phy.ops.read_phy_reg, hw, offset, data);
}

s32 e1000_write_phy_reg(e1000_hw* hw, u32 offset, u16 data) {
  return CallOptional(hw->phy.ops.write_phy_reg, hw, offset, data);
}

s32 e1000_acquire_phy(e1000_hw* hw) { return CallOptional(hw->phy.ops.acquire_phy, hw); }
void e1000_release_phy(e1000_hw* hw) { CallOptional(hw->phy.ops.release_phy, hw); }
s32 e1000_phy_hw_reset(e1000_hw* hw) { return CallOptional(hw->phy.ops.phy_hw_reset, hw); }
s32 e1000_phy_commit(e1000_hw* hw) { return CallOptional(hw->phy.ops.phy_commit, hw); }

s32 e1000_read_kmrn_reg(e1000_hw* hw, u32 offset, u16* data) {
  return e1000_read_kmrn_reg_generic(hw, offset, data);
}

s32 e1000_write_kmrn_reg(e1000_hw* hw, u32 offset, u16 data) {
  return e1000_write_kmrn_reg_generic(hw, offset, data);
}

s32 e1000_validate_nvm_checksum(e1000_hw* hw) { return CallRequired(hw->nvm.ops.validate_nvm_checksum, hw); }
s32 e1000_update_nvm_checksum(e1000_hw* hw) { return CallRequired(hw->nvm.ops.update_nvm_checksum, hw); }

s32 e1000_read_nvm(e1000_hw* hw, u16 offset, u16 words, u16* data) {
  return CallRequired(hw->nvm.ops.read_nvm, hw, offset, words, data);
}

s32 e1000_write_nvm(e1000_hw* hw, u16 offset, u16 words, u16* data) {
  return CallOptional(hw->nvm.ops.write_nvm, hw, offset, words, data);
}
