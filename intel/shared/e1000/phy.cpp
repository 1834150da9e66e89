// What is the same for every PHY: default operations, identification and reset.
#include "intel/shared/e1000/phy.h"

#include "intel/shared/e1000/api.h"
#include "intel/shared/e1000/phy_hv.h"
#include "intel/shared/e1000/steps.h"

using namespace e1000;

namespace {

struct KnownPhy {
  u32 id;
  e1000_phy_type type;
};

constexpr KnownPhy kKnownPhys[] = {
    {phy_id::kM88Of82540, e1000_phy_m88},  {phy_id::kM88Of82544, e1000_phy_m88},
    {phy_id::kM88Of82543, e1000_phy_m88},  {phy_id::kM88Of82573, e1000_phy_m88},
    {phy_id::kM88OfFpga, e1000_phy_m88},   {phy_id::kIgp, e1000_phy_igp_2},
    {phy_id::kGg82563, e1000_phy_gg82563}, {phy_id::kIgp3, e1000_phy_igp_3},
    {0x001378E0, e1000_phy_ife},           {0x02A80310, e1000_phy_ife},
    {0x02A80320, e1000_phy_ife},           {0x02A80330, e1000_phy_ife},
    {phy_id::kBm, e1000_phy_bm},           {phy_id::kBmOf82574, e1000_phy_bm},
    {0x004DD040, e1000_phy_82578},         {0x004DD041, e1000_phy_82578},
    {0x004DD042, e1000_phy_82578},         {0x004DD3A0, e1000_phy_82578},
    {0x01540050, e1000_phy_82577},         {0x01540051, e1000_phy_82577},
    {0x01540052, e1000_phy_82577},         {0x01540053, e1000_phy_82577},
    {phy_id::k82580, e1000_phy_82580},
};

s32 e1000_null_read_reg(e1000_hw*, u32, u16*) { return E1000_SUCCESS; }
s32 e1000_null_write_reg(e1000_hw*, u32, u16) { return E1000_SUCCESS; }
s32 e1000_null_lplu_state(e1000_hw*, bool) { return E1000_SUCCESS; }

s32 SetMdioSpeed(e1000_hw* hw, bool slow) {
  return WithPhy(hw, [&] { return e1000_set_mdio_slow_mode_hv(hw, slow); });
}

// An 82577 without link answers only in slow mode.
s32 ReadIdSlowlyIfBlank(e1000_hw* hw, bool* slowed) {
  constexpr u32 kNobodyAnswers = 0xFFFFFFF0;
  for (u32 tries = 0; tries < 2; ++tries) {
    E1000_TRY(ReadPhyId(hw));
    if (hw->phy.id != 0 && hw->phy.id != kNobodyAnswers) break;
    E1000_TRY(SetMdioSpeed(hw, true));
    *slowed = true;
  }
  return E1000_SUCCESS;
}

}  // namespace

void e1000_init_phy_ops_generic(e1000_hw* hw) {
  e1000_phy_operations& ops = hw->phy.ops;
  for (auto* slot : {&ops.init_phy_params, &ops.acquire_phy, &ops.cfg_on_link_up, &ops.check_polarity,
                     &ops.check_reset_block, &ops.phy_commit, &ops.force_speed_duplex, &ops.get_cfg_done,
                     &ops.get_cable_length, &ops.get_phy_info, &ops.phy_hw_reset}) {
    *slot = e1000_null_ops_generic;
  }
  ops.read_phy_reg = ops.read_phy_reg_locked = e1000_null_read_reg;
  ops.write_phy_reg = ops.write_phy_reg_locked = e1000_null_write_reg;
  ops.set_d0_lplu_state = ops.set_d3_lplu_state = e1000_null_lplu_state;
  ops.release_phy = ops.power_up_phy = ops.power_down_phy = e1000_null_phy_generic;
}

void e1000::SetCopperPhyDefaults(e1000_hw* hw, e1000_phy_type type, u32 reset_delay_us) {
  hw->phy.type = type;
  hw->phy.addr = 1;
  hw->phy.autoneg_mask = ability::kAll;
  hw->phy.reset_delay_us = reset_delay_us;
  hw->phy.ops.phy_hw_reset = e1000_phy_hw_reset_generic;
  hw->phy.ops.get_cfg_done = e1000_get_cfg_done_generic;
}

// Identification.

s32 e1000::ReadPhyId(e1000_hw* hw) {
  u16 word = 0;
  E1000_TRY(e1000_read_phy_reg(hw, mii::ID_HIGH, &word));
  hw->phy.id = u32{word} << 16;
  Wait(20_us);
  E1000_TRY(e1000_read_phy_reg(hw, mii::ID_LOW, &word));
  hw->phy.id |= word & ~mii::kRevisionMask;
  hw->phy.revision = word & mii::kRevisionMask;
  return E1000_SUCCESS;
}

s32 e1000_get_phy_id(e1000_hw* hw) {
  if (!hw->phy.ops.read_phy_reg) return E1000_SUCCESS;
  bool slowed = false;
  const s32 result = ReadIdSlowlyIfBlank(hw, &slowed);
  return slowed ? FirstFailure(result, SetMdioSpeed(hw, false)) : result;
}

s32 e1000::ExpectPhy(e1000_hw* hw, u32 id) {
  E1000_TRY(e1000_get_phy_id(hw));
  return hw->phy.id == id ? E1000_SUCCESS : E1000_ERR_PHY;
}

e1000_phy_type e1000_get_phy_type_from_id(u32 phy_id) {
  for (const KnownPhy& phy : kKnownPhys) {
    if (phy.id == phy_id) return phy.type;
  }
  return e1000_phy_unknown;
}

s32 e1000_determine_phy_address(e1000_hw* hw) {
  constexpr u32 kAddresses = 4;
  hw->phy.id = 0;
  for (u32 address = 0; address < kAddresses; ++address) {
    hw->phy.addr = address;
    const bool found = NalPoll(10, 1_ms, [hw] {
      e1000_get_phy_id(hw);  // Expected to fail where there is no PHY.
      return e1000_get_phy_type_from_id(hw->phy.id) != e1000_phy_unknown;
    });
    if (found) return E1000_SUCCESS;
  }
  return E1000_ERR_PHY_TYPE;
}

// Reset.

s32 e1000_check_reset_block_generic(e1000_hw* hw) {
  return AnySet(hw, reg::MANC, manc::kBlockPhyReset) ? E1000_BLK_PHY_RESET : E1000_SUCCESS;
}

s32 e1000_phy_sw_reset_generic(e1000_hw* hw) {
  E1000_TRY(ChangePhyBits(hw, mii::CONTROL, 0, mii::kReset));
  Wait(1_us);
  return E1000_SUCCESS;
}

s32 e1000_phy_hw_reset_generic(e1000_hw* hw) {
  if (hw->phy.ops.check_reset_block(hw) != E1000_SUCCESS) return E1000_SUCCESS;
  E1000_TRY(WithPhy(hw, [hw] {
    const u32 control = E1000_READ_REG(hw, reg::CTRL);
    E1000_WRITE_REG(hw, reg::CTRL, control | ctrl::kPhyReset);
    E1000_WRITE_FLUSH(hw);
    Wait(Microseconds{hw->phy.reset_delay_us});
    E1000_WRITE_REG(hw, reg::CTRL, control);
    E1000_WRITE_FLUSH(hw);
    Wait(150_us);
    return E1000_SUCCESS;
  }));

  const s32 result = hw->phy.ops.get_cfg_done(hw);
  // A setting that the validation boards need; its failure is not the reset's.
  constexpr PhyWrite kFpgaSetting[] = {{24, 0x4104}};
  if (hw->mac.fpga_platform && hw->phy.id == phy_id::kM88OfFpga) WritePhyScript(hw, kFpgaSetting);
  return result;
}

s32 e1000_phy_reset_dsp_generic(e1000_hw* hw) {
  constexpr PhyWrite kPulse[] = {{m88::PAGE_DATA, 0x00C1}, {m88::PAGE_DATA, 0x0000}};
  return WritePhyScript(hw, kPulse);
}

s32 e1000_get_cfg_done_generic(e1000_hw*) {
  Wait(10_ms);
  return E1000_SUCCESS;
}

s32 e1000::WaitForFirmwareConfiguration(e1000_hw* hw, u32 port) {
  if (PollUntilSet(hw, reg::EEMNGCTL, eemngctl::kPort0ConfigDone << port, 100, 1_ms)) return E1000_SUCCESS;
  return E1000_EXPLAIN(E1000_ERR_RESET, "%s: MNG configuration cycle has not completed.\n");
}
