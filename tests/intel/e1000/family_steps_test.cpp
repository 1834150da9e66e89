// Steps of the 82571 and 82540 families that the wider tests do not show: the SerDes link's states,
// the way that each controller's reset takes, the VLAN table and the PHY of a fibre board.
#include "tests/intel/e1000/board.h"

namespace e1000test {
namespace {

using namespace e1000;

// Each test takes one step of the 82571 or 82540 families, such as a link check, a reset or an
// initialisation, and compares the driver's state with the registers of the simulated board.
// Observers record how a register was written where its final value would not show it.
TEST(Serdes82571, IsForcedUpForASilentPartnerAndNegotiatesOnceItSpeaks) {
  Board board("1060");
  board.model.port().set_cable(Cable::kPartner);
  board.model.port().set_partner_negotiates(false);
  board.Start();
  // The driver needs repeated checks to give up on negotiation, so the state is examined only
  // after the second.
  for (int checks = 0; checks < 2; ++checks) EXPECT_EQ(board.CheckLink(), E1000_SUCCESS);
  EXPECT_EQ(board.hw->mac.serdes_link_state, SerdesState::kForcedUp);
  EXPECT_TRUE(board.hw->mac.serdes_has_link);

  board.model.port().set_partner_negotiates(true);
  // Leaving the forced state takes the link down for one check: this one restarts negotiation, and
  // the next finds it complete.
  EXPECT_EQ(board.CheckLink(), E1000_SUCCESS);
  EXPECT_EQ(board.hw->mac.serdes_link_state, SerdesState::kNegotiating);
  EXPECT_FALSE(board.hw->mac.serdes_has_link);
  // The shift binds tighter than the mask, so this tests bit 31 alone.
  EXPECT_TRUE(board.model.registers()[0x0178] & 1u << 31) << "TXCW does not negotiate";
  EXPECT_EQ(board.CheckLink(), E1000_SUCCESS);
  EXPECT_EQ(board.hw->mac.serdes_link_state, SerdesState::kNegotiated);
  EXPECT_TRUE(board.hw->mac.serdes_has_link);
}

struct ResetRow {
  const char* device;
  u32 offset;
  GigabitAdapter::Via via;
};
// The 82540, 82545 and 82546 reset through the I/O window, their third revisions through CTRL's alias.
constexpr ResetRow kResets[] = {{"100e", 0x0000, GigabitAdapter::Via::kIoPorts},
                                {"1010", 0x0000, GigabitAdapter::Via::kIoPorts},
                                {"1026", 0x0004, GigabitAdapter::Via::kMemory},
                                {"1079", 0x0004, GigabitAdapter::Via::kMemory}};

ROW_TEST(Reset82540, TakesTheIoWindowOrTheAlias, kResets) {
  Board board(GetParam().device);
  std::vector<std::pair<u32, GigabitAdapter::Via>> resets;
  board.model.set_observer([&](u32 offset, u32 value, GigabitAdapter::Via via) {
    // Bit 26 requests the reset. Offset 0x0004 is included because the alias of CTRL lies there.
    if (offset <= 0x0004 && (value & 1u << 26)) resets.emplace_back(offset, via);
  });
  const u64 before = board.model.reset_count();
  EXPECT_EQ(e1000_reset_hw(board.hw), E1000_SUCCESS);
  board.model.set_observer({});
  // Exactly one request is allowed, so a driver that tried both ways would fail here.
  EXPECT_THAT(resets, testing::ElementsAre(std::pair(GetParam().offset, GetParam().via)));
  EXPECT_EQ(board.model.reset_count(), before + 1);
}

struct VlanRow {
  const char* device;
  bool kept;
};
constexpr VlanRow kVlans[] = {{"105e", true}, {"107d", true}, {"100e", false}, {"1079", false}};

ROW_TEST(VlanTable, IsClearedByInitialisationWhereTheControllerNeedsIt, kVlans) {
  constexpr u32 kVfta = 0x5600;
  Board board(GetParam().device);
  ASSERT_EQ(e1000_reset_hw(board.hw), E1000_SUCCESS);
  // The entry is dirtied after the reset and before initialisation, so only e1000_init_hw can be
  // what clears it.
  board.model.registers()[kVfta + 4 * 5] = 0x00F0;
  ASSERT_EQ(e1000_init_hw(board.hw), E1000_SUCCESS);
  EXPECT_EQ(board.model.registers()[kVfta + 4 * 5], GetParam().kept ? 0x00F0u : 0u);
}

TEST(FibrePhy82546, IsStillIdentified) {
  Board board("1012");
  EXPECT_EQ(board.hw->phy.type, e1000_phy_m88);
  EXPECT_EQ(board.hw->phy.id, 0x01410C20u);
  // Register 2 is the upper half of the PHY's identifier, 0x0141 above. With 0x1234 in its place
  // initialisation must fail, which shows that a fibre board does not skip the identification.
  Stick(board.model, 2, 0xFFFF, 0x1234);
  EXPECT_EQ(e1000_init_phy_params(board.hw), E1000_ERR_PHY);
}

}  // namespace
}  // namespace e1000test
