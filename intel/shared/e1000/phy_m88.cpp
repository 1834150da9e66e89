// The set-up, forced speed and cable length of M88 PHYs.
#include "intel/shared/e1000/phy_m88.h"

#include "intel/shared/e1000/api.h"
#include "intel/shared/e1000/steps.h"

using namespace e1000;

namespace {

// The result belongs in the m88::kCrossoverMask field, which has to be cleared first, since MDI is
// all zeros.
u16 CrossoverBits(Crossover crossover) {
  switch (crossover) {
    case Crossover::kMdi:
      return m88::kCrossoverMdi;
    case Crossover::kMdiX:
      return m88::kCrossoverMdiX;
    case Crossover::kAutomaticAtGigabit:
      return m88::kCrossoverAutomaticAtGigabit;
    default:
      return m88::kCrossoverAutomatic;
  }
}

// Revision 2 of this PHY has a narrower counter field, so bit 8 is left as it stands: 0x0D00
// becomes 0x0970. Elsewhere all four bits are replaced.
s32 SetClockAndDownshift(e1000_hw* hw) {
  if (hw->phy.revision == 2 && hw->phy.id == phy_id::kM88Of82573) {
    return ChangePhyBits(hw, m88::EXTENDED_CONTROL, m88::kDownshiftCounterMask,
                         m88::kTransmitClock25MHz | m88::kDownshiftAfterFiveTries);
  }
  return ChangePhyBits(hw, m88::EXTENDED_CONTROL, m88::kDownshiftMask,
                       m88::kTransmitClock25MHz | m88::kDownshiftAfterOneTry);
}

// Serves as the nudge of WaitForForcedLink when a forced link is slow to come. The page has to be
// selected before the reset.
s32 ResetDsp(e1000_hw* hw) {
  constexpr u16 kDspPage = 0x1D;
  E1000_TRY(e1000_write_phy_reg(hw, m88::PAGE_SELECT, kDspPage));
  return e1000_phy_reset_dsp_generic(hw);
}

}  // namespace

void e1000::UseM88Phy(e1000_hw* hw) {
  e1000_phy_operations& ops = hw->phy.ops;
  ops.read_phy_reg = e1000_read_phy_reg_m88;
  ops.write_phy_reg = e1000_write_phy_reg_m88;
  ops.phy_commit = e1000_phy_sw_reset_generic;
  ops.force_speed_duplex = e1000_phy_force_speed_duplex_m88;
  ops.get_cable_length = e1000_get_cable_length_m88;
}

s32 e1000_read_phy_reg_m88(e1000_hw* hw, u32 offset, u16* data) {
  return WithPhy(hw, [&] { return AccessMdic(hw, offset, data, true); });
}

s32 e1000_write_phy_reg_m88(e1000_hw* hw, u32 offset, u16 data) {
  return WithPhy(hw, [&] { return AccessMdic(hw, offset, &data, false); });
}

// The crossover and polarity bits are replaced, but `also_set` is only added: a bit left out of it
// keeps its old value in the register.
s32 e1000::SetM88Wiring(e1000_hw* hw, Crossover crossover, u16 also_set) {
  const u16 polarity = hw->phy.disable_polarity_correction ? m88::kPolarityReversalDisable : 0;
  return ChangePhyBits(hw, m88::SPECIFIC_CONTROL, m88::kCrossoverMask | m88::kPolarityReversalDisable,
                       CrossoverBits(crossover) | polarity | also_set);
}

// Changes to an M88's control registers take effect with a software reset, so the commit follows
// them.
s32 e1000_copper_link_setup_m88(e1000_hw* hw) {
  constexpr PhyWrite k82574Setting[] = {{m88::PAGE_SELECT, 0x0003}, {m88::PAGE_DATA, 0x0000}};
  const e1000_phy_info& phy = hw->phy;
  if (phy.reset_disable) return E1000_SUCCESS;

  E1000_TRY(SetM88Wiring(hw, phy.mdix, m88::kCarrierOnTransmit));
  const bool in_82574 = phy.id == phy_id::kBmOf82574;
  // An 82574 is told apart by its full id, as its PHY gets the page script below instead of this
  // setting.
  if (phy.type == e1000_phy_m88 && phy.revision < 4 && !in_82574) E1000_TRY(SetClockAndDownshift(hw));
  if (phy.type == e1000_phy_bm && in_82574) E1000_TRY(WritePhyScript(hw, k82574Setting));
  E1000_TRY(E1000_EXPLAIN(e1000_phy_commit(hw), "%s: Error committing the PHY changes\n"));

  if (phy.type != e1000_phy_82578) return E1000_SUCCESS;
  return ChangePhyBits(hw, m88::EXTENDED_CONTROL, m88::k82578DownshiftCounterMask,
                       m88::k82578DownshiftEnable);
}

// Crossover is fixed first, because automatic crossover goes with negotiation. The commit then
// applies both changes before the wait for link.
s32 e1000_phy_force_speed_duplex_m88(e1000_hw* hw) {
  E1000_TRY(ChangePhyBits(hw, m88::SPECIFIC_CONTROL, m88::kCrossoverMask, m88::kCrossoverMdi));
  E1000_TRY(ForcePhyControl(hw));
  E1000_TRY(e1000_phy_commit(hw));
  E1000_TRY(WaitForForcedLink(hw, ResetDsp));

  // The commit has reset both of these.
  E1000_TRY(ChangePhyBits(hw, m88::EXTENDED_CONTROL, 0, m88::kTransmitClock25MHz));
  return ChangePhyBits(hw, m88::SPECIFIC_CONTROL, 0, m88::kCarrierOnTransmit);
}

// Neighbouring entries bound a range: a status of 0x0100 gives index 2, so 80 to 110 metres and an
// estimate of 95.
s32 e1000_get_cable_length_m88(e1000_hw* hw) {
  constexpr u16 kMetres[] = {0, 50, 80, 110, 140, 140, 255};
  u16 state = 0;
  E1000_TRY(e1000_read_phy_reg(hw, m88::SPECIFIC_STATUS, &state));
  const u32 index = Field(state, m88::kCableLengthMask);
  // The index has three bits, and 6 and 7 have no upper bound in the table. Index 5 is the last
  // valid one.
  if (index + 1 >= std::size(kMetres)) return E1000_CABLE_LENGTH_UNKNOWN;
  SetCableLength(hw, kMetres[index], kMetres[index + 1]);
  return E1000_SUCCESS;
}

s32 e1000_check_polarity_m88(e1000_hw* hw) { return e1000_null_ops_generic(hw); }
