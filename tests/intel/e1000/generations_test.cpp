// What single generations do differently. Offsets and values are spelled out, so that a wrong
// constant in the controller code cannot agree with itself.
#include "intel/shared/e1000/82543.h"
#include "tests/intel/e1000/board.h"

namespace e1000test {
namespace {

using namespace e1000;

// Each test puts a board of one controller generation through a reset, a link set-up or a query,
// and compares what it does with literal register values. Negotiate renews the link with given
// abilities, and AskLink returns what the driver then reports. Where the order or route of writes
// matters, an observer on the model collects them and is removed before the locals it refers to go
// away.
struct Link {
  u16 speed = 0;
  u16 duplex = 0;
};

Link AskLink(Board& board) {
  Link link;
  EXPECT_EQ(e1000_get_speed_and_duplex(board.hw, &link.speed, &link.duplex), E1000_SUCCESS);
  return link;
}

// A failed assertion leaves only this helper, not the test that called it, so the caller goes on
// to its own checks.
void Negotiate(Board& board, u16 abilities) {
  board.hw->phy.autoneg_advertised = abilities;
  ASSERT_EQ(e1000_setup_link(board.hw), E1000_SUCCESS);
  ASSERT_EQ(board.CheckLink(), E1000_SUCCESS);
}

struct ResetRow {
  const char* device;
  bool through_io_window;
};
constexpr ResetRow kResets[] = {{"1004", false}, {"1008", true},  {"1013", true},
                                {"1076", true},  {"1019", false}, {"1075", false}};

ROW_TEST(GlobalReset, TakesTheWayThatTheControllerNeeds, kResets) {
  Board board(GetParam().device);
  std::vector<bool> ways;
  board.model.set_observer([&](u32 offset, u32 value, GigabitAdapter::Via via) {
    if (offset == 0 && (value & 1u << 26)) ways.push_back(via != GigabitAdapter::Via::kMemory);
  });
  EXPECT_EQ(e1000_reset_hw(board.hw), E1000_SUCCESS);
  board.model.set_observer({});
  // The list must hold a single entry, so a second reset by whichever way fails as well.
  EXPECT_THAT(ways, testing::ElementsAre(GetParam().through_io_window));
}

TEST(Link82543, MacFollowsThePhyAndStoresBadPacketsAtGigabitOnly) {
  Board board("1004");
  board.Start();
  // Storing bad packets depends on this setting as well as on the speed; without it the gigabit
  // check of RCTL below would not hold.
  e1000_set_tbi_compatibility_82543(board.hw, true);
  sim::RegisterFile& registers = board.model.registers();
  Negotiate(board, ability::k1000Full);
  // The mask picks the bits for speed, duplex and forcing. From gigabit full to 100 half, 0x1A01
  // becomes 0x1900: bit 9 gives way to bit 8, bit 0 clears, and the forcing bits 11 and 12 stay
  // set.
  EXPECT_EQ(registers[reg::CTRL] & 0x1B81, 0x1A01u);
  EXPECT_EQ(registers[reg::RCTL] & 4, 4u);
  Negotiate(board, ability::k100Half);
  EXPECT_EQ(registers[reg::CTRL] & 0x1B81, 0x1900u);
  EXPECT_EQ(registers[reg::RCTL] & 4, 0u);
}

TEST(Link82543, ForcedTo10IsDroppedAndRaisedAgainAtTheFirstCheck) {
  Board board("1004");
  board.Start();
  board.hw->mac.autoneg = false;
  board.hw->mac.forced_speed_duplex = ability::k10Full;
  ASSERT_EQ(e1000_setup_link(board.hw), E1000_SUCCESS);

  std::vector<u16> steps;
  // Installed after the set-up, so that only writes made by the link checks are recorded.
  board.model.phy().set_observer([&](u32 page, u32 number, u16 value) {
    if (page == sim::gigabit::kIndirectPage && number == 0x19) steps.push_back(value);
  });
  EXPECT_EQ(board.CheckLink(), E1000_ERR_CONFIG);
  EXPECT_EQ(e1000_check_for_link(board.hw), E1000_SUCCESS);
  board.model.phy().set_observer({});
  // These four writes are all that both checks together may make; a sequence repeated by the
  // second one would take the link down again.
  EXPECT_THAT(steps, testing::ElementsAre(0xFFFF, 0xFFF0, 0xFF00, 0x0000));
}

TEST(Link82541, AfterADownshiftIsFullDuplexOnlyIfThePartnerOfferedIt) {
  Board board("1076");
  board.Start();
  Negotiate(board, ability::k100Full);
  // The flag is set by hand, after negotiation. The link runs at 100, so the partner's offer of
  // 100 full, bit 0x0100 of register 5, is the one that counts.
  board.hw->phy.speed_downgraded = true;
  constexpr struct {
    u16 expansion;
    u16 partner;
    u16 duplex;
  } kRows[] = {{1, 0x0100, kFullDuplex}, {1, 0x00E0, kHalfDuplex}, {0, 0x0100, kHalfDuplex}};
  for (const auto& row : kRows) {
    Stick(board.model, 6, 0xFFFF, row.expansion);
    Stick(board.model, 5, 0xFFFF, row.partner);
    EXPECT_EQ(AskLink(board).duplex, row.duplex) << row.expansion << ", " << row.partner;
  }
}

TEST(Link80003es2lan, KumeranIsFittedToEachSpeed) {
  constexpr struct {
    u16 ability;
    u16 half_duplex_control;
    u32 gap;
    u16 false_carrier;
  } kRows[] = {{ability::k100Half, 4, 9, 0x0800}, {ability::k1000Full, 0, 8, 0}, {ability::k10Full, 4, 9, 0}};
  Board board("1096");
  board.Start();
  // Gigabit stands between two slower speeds, so the gap has to go from 9 to 8 and back. The false
  // carrier bit, set for 100 half only, must also be cleared again.
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.ability);
    Negotiate(board, row.ability);
    EXPECT_EQ(board.model.port().kumeran(0x10), row.half_duplex_control);
    EXPECT_EQ(board.model.registers()[0x0410] & 0x3FF, row.gap);
    EXPECT_EQ(Peek(board.model, 0x1830) & 0x0800, row.false_carrier);
  }
}

TEST(Link82575, SerdesIsNegotiatedOrForcedAsAsked) {
  // A forced value of 0 stands for negotiation, so one column sets both autoneg and the forced
  // mode.
  constexpr struct {
    u8 forced;
    u32 control;
  } kRows[] = {{0, 0x0003008C}, {0x20, 0xB9}, {0x08, 0xBB}, {0x01, 0xB1}};
  Board board("10e7");
  u32 written = 0;
  board.model.set_observer([&](u32 offset, u32 value, GigabitAdapter::Via) {
    // Keeps the last value that the driver sent, whatever the register reads as later. The
    // expected values all differ, so a row without a write would show the previous one and fail.
    if (offset == 0x4208) written = value;
  });
  for (const auto& row : kRows) {
    board.model.registers()[0x4208] = 0;
    board.hw->mac.autoneg = row.forced == 0;
    board.hw->mac.forced_speed_duplex = row.forced;
    EXPECT_EQ(e1000_setup_link(board.hw), E1000_SUCCESS);
    EXPECT_EQ(written, row.control);
  }
  board.model.set_observer({});
}

TEST(Pch, LowPowerLinkUpAndLedsAreThePhys) {
  Board board("10ef", [](GigabitAdapter& model) {
    model.SetNvmWord(0x04, 0x1986);
    model.registers().Define({0x0E00, ~0u, 0});
  });
  EXPECT_EQ(board.hw->mac.ops.id_led_init(board.hw), E1000_SUCCESS);
  // Each LED has a field of five bits. Mode 1 is 0x02 + 0x0140 + 0x2800 = 0x2942, and mode 2 is
  // 0x0A + 0x0040 + 0x2800 = 0x284A.
  EXPECT_EQ(board.hw->mac.ledctl_mode1, 0x02u | 0x0A << 5 | 0x0A << 10);
  EXPECT_EQ(board.hw->mac.ledctl_mode2, 0x0Au | 0x02 << 5 | 0x0A << 10);
  for (const bool active : {true, false}) {
    EXPECT_EQ(board.hw->phy.ops.set_d0_lplu_state(board.hw, active), E1000_SUCCESS);
    // Bit 0x0400 is expected both times, while 0x0004 follows the requested state.
    EXPECT_EQ(Peek(board.model, 0x6019), active ? 0x0404 : 0x0400);
  }
}

TEST(Ich10, DeviceWithAPchPhyIsTunedAfterEachReset) {
  Board board("f0fe");
  EXPECT_EQ(e1000_phy_hw_reset(board.hw), E1000_SUCCESS);
  // A page has 32 registers, so 0x6039 is register 25 of page 769: 769 * 32 + 25.
  EXPECT_EQ(Peek(board.model, 0x6039), 0x4431);
  EXPECT_EQ(e1000_reset_hw(board.hw), E1000_SUCCESS);
  EXPECT_EQ(Peek(board.model, 0x6050), 0xA204);
}

TEST(ChipsetFirmware, IsManagingInOneModeOnly) {
  Board board("10bd");
  for (const u32 mode : {0, 4, 6}) {
    board.model.registers().StickBits(0x5B54, 0x0E, mode);
    // Mode 6 shares a bit with mode 4, so the whole field has to be compared; a test of that bit
    // alone would wrongly accept 6.
    EXPECT_EQ(board.hw->mac.ops.check_mng_mode(board.hw), mode == 4) << mode;
  }
}

}  // namespace
}  // namespace e1000test
