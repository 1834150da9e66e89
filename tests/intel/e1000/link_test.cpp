// Forced speeds, flow control, and fibre and SerDes links.
#include "tests/intel/e1000/board.h"

namespace e1000test {
namespace {

using namespace e1000;

// The tests bring up copper, fibre and SerDes links on simulated boards, changing the cable and
// the partner's behaviour between link checks. The driver's answers are compared with the state of
// the model's MAC, PHY or port, so that the two cannot disagree unnoticed. Most tests keep one
// board through several steps, which makes each step also a change from the state before it.
struct DeviceRow {
  const char* device;
};

constexpr DeviceRow kCopper[] = {{"1004"}, {"1026"}, {"1076"}, {"10d3"}, {"1096"},
                                 {"104c"}, {"10ea"}, {"10c9"}, {"1511"}};

ROW_TEST(ForcedSpeed, IsTakenByBothMacAndPhy, kCopper) {
  struct Mode {
    u8 ability;
    u16 speed;
    u16 duplex;
  };
  Board board(GetParam().device);
  board.Start();
  board.hw->mac.autoneg = false;
  // The speed is queried straight after the set-up, so the set-up itself has to wait for the link.
  board.hw->phy.autoneg_wait_to_complete = true;
  for (const Mode mode :
       {Mode{ability::k100Full, 100, kFullDuplex}, Mode{ability::k10Half, 10, kHalfDuplex}}) {
    board.hw->mac.forced_speed_duplex = mode.ability;
    ASSERT_EQ(e1000_setup_link(board.hw), E1000_SUCCESS);
    u16 speed = 0;
    u16 duplex = 0;
    EXPECT_EQ(e1000_get_speed_and_duplex(board.hw, &speed, &duplex), E1000_SUCCESS);
    EXPECT_EQ(speed, mode.speed);
    EXPECT_EQ(duplex, mode.duplex);
    // The PHY model is asked as well, since the driver's answer alone could describe a MAC and a
    // PHY that run at different speeds.
    EXPECT_EQ(board.model.phy().Speed(), mode.speed);
    EXPECT_EQ(board.model.phy().FullDuplex(), mode.duplex == kFullDuplex);
  }
}

TEST(FlowControl, IsWhatBothEndsCanDo) {
  constexpr u16 kBoth = mii::kPause | mii::kAsymmetricPause;
  // Pause frames are used only in directions that both ends support. A full request against a
  // partner with asymmetric pause alone leaves reception, while a transmit-only request against a
  // partner with symmetric pause alone leaves nothing.
  constexpr struct {
    e1000_fc_mode requested;
    u16 partner;
    u32 mac_bits;
  } kRows[] = {
      {e1000_fc_full, mii::kPause, ctrl::kReceiveFlowControl | ctrl::kTransmitFlowControl},
      {e1000_fc_full, mii::kAsymmetricPause, ctrl::kReceiveFlowControl},
      {e1000_fc_full, 0, 0},
      {e1000_fc_rx_pause, kBoth, ctrl::kReceiveFlowControl},
      {e1000_fc_tx_pause, kBoth, ctrl::kTransmitFlowControl},
      {e1000_fc_tx_pause, mii::kPause, 0},
      {e1000_fc_none, kBoth, 0},
  };
  Board board("100e");
  for (const auto& row : kRows) {
    board.hw->fc.requested_mode = row.requested;
    // Only the two pause bits are held, so the rest of the partner's abilities still come from the
    // model.
    Stick(board.model, mii::PARTNER_ABILITY, kBoth, row.partner);
    ASSERT_EQ(e1000_setup_link(board.hw), E1000_SUCCESS);
    EXPECT_EQ(board.model.registers()[reg::CTRL] & (ctrl::kReceiveFlowControl | ctrl::kTransmitFlowControl),
              row.mac_bits)
        << row.requested << " with " << row.partner;
  }
  // A value other than the four modes above must make the set-up fail, not pass for one of them.
  board.hw->fc.requested_mode = static_cast<e1000_fc_mode>(4);
  EXPECT_EQ(e1000_setup_link(board.hw), E1000_ERR_CONFIG);
}

TEST(CopperLink, IsConfirmedOnlyOnceThereIsOneAndShowsADownshift) {
  Board board("100e");
  board.hw->mac.autoneg = board.hw->phy.autoneg_wait_to_complete = true;
  board.model.port().set_cable(Cable::kNone);
  board.Start();
  EXPECT_EQ(board.CheckLink(), E1000_SUCCESS);
  // Having no link is not an error. The flag stays set, so that the next check looks again.
  EXPECT_TRUE(board.hw->mac.get_link_status);

  board.model.port().set_cable(Cable::kPartner);
  Stick(board.model, m88::SPECIFIC_STATUS, m88::kDownshifted, m88::kDownshifted);
  EXPECT_EQ(board.CheckLink(), E1000_SUCCESS);
  EXPECT_FALSE(board.hw->mac.get_link_status);
  EXPECT_TRUE(board.hw->phy.speed_downgraded);

  board.hw->mac.autoneg = false;
  // The link is still up, so this status does not mean that it was lost; with autoneg off the
  // check ends this way.
  EXPECT_EQ(board.CheckLink(), E1000_ERR_CONFIG);
}

// As the adapter module asks: a few times, with the last answer forgotten.
bool SerdesSettlesUp(Board& board) {
  for (int checks = 0; checks < 4; ++checks) {
    // Earlier checks only let the link state move on, and the fourth one decides. Clearing the
    // flag each time catches a driver that sets it when the link comes up but not while it stays
    // up.
    board.hw->mac.serdes_has_link = false;
    EXPECT_EQ(board.CheckLink(), E1000_SUCCESS);
  }
  return board.hw->mac.serdes_has_link;
}

constexpr DeviceRow kSerdes[] = {{"1028"}, {"1060"}, {"1098"}, {"10e7"}};

ROW_TEST(SerdesLink, ReadsAsUpForAsLongAsItIs, kSerdes) {
  Board board(GetParam().device);
  board.model.port().set_cable(Cable::kPartner);
  board.Start();
  EXPECT_TRUE(SerdesSettlesUp(board));
  board.model.port().set_partner_negotiates(false);
  // A partner that falls silent with the cable still in place must not cost the link.
  EXPECT_TRUE(SerdesSettlesUp(board));
  board.model.port().set_cable(Cable::kNone);
  EXPECT_FALSE(SerdesSettlesUp(board));
}

constexpr DeviceRow kFibre[] = {{"1000"}, {"1001"}, {"1027"}, {"105f"}, {"1060"}};

ROW_TEST(FibreLink, IsForcedOnlyWhileThePartnerIsSilent, kFibre) {
  Board board(GetParam().device);
  board.model.port().set_cable(Cable::kPartner);
  board.model.port().set_partner_negotiates(false);
  board.Start();
  for (const bool negotiates : {false, true}) {
    board.model.port().set_partner_negotiates(negotiates);
    for (int checks = 0; checks < 2; ++checks) EXPECT_EQ(board.CheckLink(), E1000_SUCCESS);
    EXPECT_TRUE(board.model.port().HasLink());
    // The silent partner comes first, so the second round shows that a forced link returns to
    // negotiation. Each round gets two checks for the change.
    EXPECT_EQ((board.model.registers()[reg::TXCW] & txcw::kAutoneg) != 0, negotiates);
  }
  u16 speed = 0;
  u16 duplex = 0;
  EXPECT_EQ(e1000_get_speed_and_duplex(board.hw, &speed, &duplex), E1000_SUCCESS);
  EXPECT_EQ(speed, 1000);
  EXPECT_EQ(duplex, kFullDuplex);
}

TEST(SerdesShutdown, SparesALinkThatTheNvmOrTheFirmwareNeeds) {
  Board board("150f,pci=01:00.1");
  const auto survives = [&board] {
    // Enabled anew for each try, because a shutdown that goes through clears the register.
    board.model.registers()[reg::PCS_CFG0] = pcs_cfg0::kEnable;
    e1000_shutdown_fiber_serdes_link(board.hw);
    return board.model.registers()[reg::PCS_CFG0] != 0;
  };
  board.model.SetNvmWord(0xA4, 0x0400);
  EXPECT_TRUE(survives());
  // The NVM's reason to keep the link is withdrawn first. The link goes down here, so its survival
  // below can only be due to the management bits in MANC.
  board.model.SetNvmWord(0xA4, 0);
  EXPECT_FALSE(survives());
  board.model.registers()[reg::MANC] = manc::kReceiveTco | manc::kAddressFiltering | manc::kSmbusEnabled;
  EXPECT_TRUE(survives());
}

}  // namespace
}  // namespace e1000test
