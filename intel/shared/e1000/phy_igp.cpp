// The register access, set-up, cable length and low-power link-up of IGP PHYs.
#include "intel/shared/e1000/phy_igp.h"

#include "intel/shared/e1000/api.h"
#include "intel/shared/e1000/steps.h"

using namespace e1000;

namespace {

// The vendor's settings; their single meanings are not documented.
constexpr PhyWrite kIgp3Script[] = {
    {0x2F5B, 0x9018}, {0x2F52, 0x0000}, {0x2FB1, 0x8B24}, {0x2FB2, 0xF8F0}, {0x2010, 0x10B0},
    {0x2011, 0x0000}, {0x20DD, 0x249A}, {0x20DE, 0x00D3}, {0x28B4, 0x04CE}, {0x2F70, 0x29E4},
    {0x0000, 0x0140}, {0x1F30, 0x1606}, {0x1F31, 0xB814}, {0x1F35, 0x002A}, {0x1F3E, 0x0067},
    {0x1F54, 0x0065}, {0x1F55, 0x002A}, {0x1F56, 0x002A}, {0x1F72, 0x3FB0}, {0x1F76, 0xC0FF},
    {0x1F77, 0x1DEC}, {0x1F78, 0xF9EF}, {0x1F79, 0x0210}, {0x1895, 0x0003}, {0x1796, 0x0008},
    {0x1798, 0xD008}, {0x1898, 0xD918}, {0x187A, 0x0800}, {0x0019, 0x008D}, {0x001B, 0x2080},
    {0x0014, 0x0045}, {0x0000, 0x1340},
};

// The automatic gain of each of the four wire pairs, and the cable length that a gain stands for.
constexpr u32 kGainRegisters[] = {0x11B1, 0x12B1, 0x14B1, 0x18B1};
// The gain fills bits 9 to 15, so it can be anything from 0 to 127, more than the table below
// holds. It has to be checked before it serves as an index.
constexpr u32 kGainMask = 0xFE00;
// The lengths do not rise steadily: gain 15 stands for 21 metres and gain 16 for 0. An entry is
// therefore looked up by its exact index, never searched for or interpolated.
constexpr u8 kMetresByGain[] = {
    0,   0,  0,   0,   0,   0,   0,   0,   3,   5,   8,   11,  13,  16,  18,  21,  0,   0,   0,
    3,   6,  10,  13,  16,  19,  23,  26,  29,  32,  35,  38,  41,  6,   10,  14,  18,  22,  26,
    30,  33, 37,  41,  44,  48,  51,  54,  58,  61,  21,  26,  31,  35,  40,  44,  49,  53,  57,
    61,  65, 68,  72,  75,  79,  82,  40,  45,  51,  56,  61,  66,  70,  75,  79,  83,  87,  91,
    94,  98, 101, 104, 60,  66,  72,  77,  82,  87,  92,  96,  100, 104, 108, 111, 114, 117, 119,
    121, 83, 89,  95,  100, 105, 109, 113, 116, 119, 122, 124, 104, 109, 114, 118, 121, 124};
// An entry lost or added would shift the lengths behind it without any other sign.
static_assert(std::size(kMetresByGain) == 113);

// Page select and access are two MDIO cycles, so both run under one hold of the PHY; otherwise
// another user could change the page in between. If the select fails, the register is not touched.
s32 AccessPaged(e1000_hw* hw, u32 offset, u16* data, bool read) {
  // For 0x2F5B the whole offset is written, which means page 378, register 27. Register 25 selects
  // a page too: writing 25 goes back to page 0, whatever page was left behind.
  if (offset > kLastUnpagedPhyRegister) E1000_TRY(e1000_write_phy_reg_mdic(hw, igp::PAGE_SELECT, offset));
  return AccessMdic(hw, offset, data, read);
}

// `locked` tells WithPhy that the caller has the PHY already.
s32 __e1000_read_phy_reg_igp(e1000_hw* hw, u32 offset, u16* data, bool locked) {
  return WithPhy(
      hw, [&] { return AccessPaged(hw, offset, data, true); }, locked);
}

// AccessPaged takes a pointer for both directions, so a write passes the address of its own copy.
s32 __e1000_write_phy_reg_igp(e1000_hw* hw, u32 offset, u16 data, bool locked) {
  return WithPhy(
      hw, [&] { return AccessPaged(hw, offset, &data, false); }, locked);
}

// Notes in phy.original_ms_type what the register held before changing it. A wanted setting other
// than the three handled here writes the register back as it was read.
s32 ChooseMasterOrSlave(e1000_hw* hw) {
  u16 control = 0;
  E1000_TRY(e1000_read_phy_reg(hw, mii::GIGABIT_CONTROL, &control));
  if (control & mii::kManualMasterSlave) {
    hw->phy.original_ms_type = control & mii::kMaster ? MasterSlave::kForceMaster : MasterSlave::kForceSlave;
  } else {
    hw->phy.original_ms_type = MasterSlave::kAutomatic;
  }

  const MasterSlave wanted = hw->phy.ms_type;
  if (IsOneOf(wanted, {MasterSlave::kForceMaster, MasterSlave::kForceSlave})) {
    // kMaster counts only beside kManualMasterSlave, so the two are set together. Forcing slave
    // turns 0x0A00 into 0x1200.
    control = WithBits(control, mii::kMaster, wanted == MasterSlave::kForceMaster) | mii::kManualMasterSlave;
  } else if (wanted == MasterSlave::kAutomatic) {
    control &= ~mii::kManualMasterSlave;
  }
  return e1000_write_phy_reg(hw, mii::GIGABIT_CONTROL, control);
}

}  // namespace

// Leaves the LPLU operations alone, yet e1000_copper_link_setup_igp calls set_d3_lplu_state on an
// e1000_phy_igp without testing it. That one must be installed separately.
void e1000::UseIgpPhy(e1000_hw* hw) {
  e1000_phy_operations& ops = hw->phy.ops;
  ops.read_phy_reg = e1000_read_phy_reg_igp;
  ops.write_phy_reg = e1000_write_phy_reg_igp;
  ops.force_speed_duplex = e1000_phy_force_speed_duplex_igp;
  ops.get_cable_length = e1000_get_cable_length_igp_2;
}

s32 e1000_read_phy_reg_igp(e1000_hw* hw, u32 offset, u16* data) {
  return __e1000_read_phy_reg_igp(hw, offset, data, false);
}

s32 e1000_write_phy_reg_igp(e1000_hw* hw, u32 offset, u16 data) {
  return __e1000_write_phy_reg_igp(hw, offset, data, false);
}

s32 e1000_read_phy_reg_igp_locked(e1000_hw* hw, u32 offset, u16* data) {
  return __e1000_read_phy_reg_igp(hw, offset, data, true);
}

s32 e1000_write_phy_reg_igp_locked(e1000_hw* hw, u32 offset, u16 data) {
  return __e1000_write_phy_reg_igp(hw, offset, data, true);
}

// The reset comes first, because it would undo the settings that follow. With phy.reset_disable
// neither the reset nor any of the settings is made.
s32 e1000_copper_link_setup_igp(e1000_hw* hw) {
  const e1000_phy_info& phy = hw->phy;
  if (phy.reset_disable) return E1000_SUCCESS;
  E1000_TRY(E1000_EXPLAIN(e1000_phy_hw_reset(hw), "%s: Error resetting the PHY.\n"));
  Wait(100_ms);

  if (phy.type == e1000_phy_igp) {
    E1000_TRY(E1000_EXPLAIN(phy.ops.set_d3_lplu_state(hw, false), "%s: Error Disabling LPLU D3\n"));
  }
  // This operation is optional, hence the test.
  if (phy.ops.set_d0_lplu_state) {
    E1000_TRY(E1000_EXPLAIN(phy.ops.set_d0_lplu_state(hw, false), "%s: Error Disabling LPLU D0\n"));
  }
  E1000_TRY(ChooseCrossover(hw, igp::PORT_CONTROL, igp::kAutomaticMdiX, igp::kForceMdiX));
  // Master and slave are settled by negotiation, so a forced link needs crossover alone.
  if (!hw->mac.autoneg) return E1000_SUCCESS;

  // With gigabit alone on offer there is no lower speed to fall back to.
  if (phy.autoneg_advertised == ability::k1000Full) {
    E1000_TRY(ChangePhyBits(hw, igp::PORT_CONFIG, igp::kSmartSpeed, 0));
    // ChooseMasterOrSlave reads the register again after this, so on this path it records
    // kAutomatic as the original setting.
    E1000_TRY(ChangePhyBits(hw, mii::GIGABIT_CONTROL, mii::kManualMasterSlave, 0));
  }
  return ChooseMasterOrSlave(hw);
}

s32 e1000_phy_force_speed_duplex_igp(e1000_hw* hw) {
  return ForceLinkWithoutCrossover(hw, igp::PORT_CONTROL, igp::kAutomaticMdiX | igp::kForceMdiX,
                                   "%s: IGP PSCR: %X\n");
}

// The two kinds keep their crossover bits in different registers, 18 and 28, so the type decides
// here.
s32 e1000_phy_force_speed_duplex_ife(e1000_hw* hw) {
  if (hw->phy.type != e1000_phy_ife) return e1000_phy_force_speed_duplex_igp(hw);
  return ForceLinkWithoutCrossover(hw, ife::MDIX_CONTROL, ife::kAutomaticMdiX | ife::kForceMdiX,
                                   "%s: IFE PMC: %X\n");
}

// Gains of 20, 22, 25 and 40 give 6, 13, 23 and 37 metres. The middle two average 18, which is
// stored as a range of 3 to 33.
s32 e1000_get_cable_length_igp_2(e1000_hw* hw) {
  constexpr int kTolerance = 15;
  int metres[std::size(kGainRegisters)];
  for (size_t pair = 0; pair < std::size(metres); ++pair) {
    u16 value = 0;
    E1000_TRY(e1000_read_phy_reg(hw, kGainRegisters[pair], &value));
    const u32 gain = Field(value, kGainMask);
    // One bad channel fails the whole measurement, and the earlier estimate stays, as nothing is
    // stored before all four are read.
    if (gain == 0 || gain >= std::size(kMetresByGain)) return E1000_ERR_PHY;
    metres[pair] = kMetresByGain[gain];
  }
  // The longest and the shortest reading are left out.
  std::sort(std::begin(metres), std::end(metres));
  const int mean = (metres[1] + metres[2]) / 2;
  // Near zero the range is cut off, which also moves its middle: a mean of 6 gives 0 to 21, and so
  // a cable_length of 10.
  SetCableLength(hw, std::max(mean - kTolerance, 0), mean + kTolerance);
  return E1000_SUCCESS;
}

s32 e1000_phy_init_script_igp3(e1000_hw* hw) {
  // A write that fails must not keep the last one from restarting the negotiation.
  for (const PhyWrite& write : kIgp3Script) e1000_write_phy_reg(hw, write.offset, write.value);
  return E1000_SUCCESS;
}

// Compares whole masks: advertising 10 Mb/s among other speeds is not enough unless the set is
// exactly one of these.
bool e1000::AllowsD3Lplu(const e1000_hw* hw) {
  return IsOneOf(hw->phy.autoneg_advertised, {ability::kAll, ability::kBelowGigabit, ability::kAny10});
}

// kDefault leaves the bit as it stands, but only while LPLU is inactive; active LPLU clears it
// whatever phy.smart_speed says.
s32 e1000::AdjustSmartSpeed(e1000_hw* hw, bool lplu_active) {
  const SmartSpeed wanted = lplu_active ? SmartSpeed::kOff : hw->phy.smart_speed;
  if (wanted == SmartSpeed::kDefault) return E1000_SUCCESS;
  return ChangePhyBits(hw, igp::PORT_CONFIG, igp::kSmartSpeed,
                       wanted == SmartSpeed::kOn ? igp::kSmartSpeed : 0);
}

// If the LPLU bit cannot be written, SmartSpeed stays untouched.
s32 e1000::SwitchLplu(e1000_hw* hw, u32 offset, u16 bit, bool active) {
  E1000_TRY(ChangePhyBits(hw, offset, bit, active ? bit : 0));
  return AdjustSmartSpeed(hw, active);
}

// Switching off is always carried out. Switching on where it is not allowed changes nothing and
// still succeeds if the PHY answers.
s32 e1000::SwitchD3Lplu(e1000_hw* hw, u32 offset, u16 bit, bool active) {
  if (!active || AllowsD3Lplu(hw)) return SwitchLplu(hw, offset, bit, active);
  u16 unchanged = 0;  // A PHY that does not answer fails here too.
  return e1000_read_phy_reg(hw, offset, &unchanged);
}

s32 e1000_set_d3_lplu_state_generic(e1000_hw* hw, bool active) {
  return SwitchD3Lplu(hw, igp::POWER_MANAGEMENT, igp::kD3Lplu, active);
}
