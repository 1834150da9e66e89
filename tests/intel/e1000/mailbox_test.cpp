// The virtual function, and both sides of the mailbox.
#include "tests/intel/e1000/board.h"

namespace e1000test {
namespace {

using sim::gigabit::MailboxWords;
using sim::gigabit::VirtualFunction;
using testing::ElementsAre;
using testing::ElementsAreArray;
using VirtualBoard = BasicBoard<VirtualFunction>;

// A simulated virtual function talks to a scripted peer, and a physical function to several
// mailboxes, to check both ends of the message exchange. The peer's answer to a request carries
// flags that grant or refuse it, and the driver's later behaviour depends on them. Locks, resets
// and acknowledgements are raised by hand between calls, so the order of the steps is what each
// test is about.
constexpr u32 kClearToSend = 1u << 29;
constexpr u32 kRefused = 1u << 30;
constexpr u8 kChosenAddress[] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};

TEST(VirtualFunction, GetsItsAddressAtResetAndAnnouncesTheOneItUses) {
  VirtualBoard board("10ca");
  // Chosen before the start, so that the reset must fill in the permanent address without
  // overwriting this one.
  std::copy_n(kChosenAddress, 6, board.hw->mac.addr);
  board.Start();
  EXPECT_THAT(board.hw->mac.perm_addr, ElementsAreArray(board.model.config().mac));
  EXPECT_THAT(board.hw->mac.addr, ElementsAreArray(kChosenAddress));
  const MailboxWords request = board.model.requests().back();
  // The last request is the announcement: its type, 2, then the address with its first byte
  // lowest.
  EXPECT_THAT((std::array{request[0], request[1], request[2]}), ElementsAre(2, 0x33221102, 0x5544));

  // This peer refuses everything. Initialisation still succeeds, by falling back to the permanent
  // address, but a reset fails and must keep the address it knew.
  board.model.set_peer(
      [](const MailboxWords& asked) { return MailboxWords{asked[0] | kRefused | kClearToSend}; });
  EXPECT_EQ(e1000_init_hw(board.hw), E1000_SUCCESS);
  EXPECT_THAT(board.hw->mac.addr, ElementsAreArray(board.model.config().mac)) << "kept a refused address";
  EXPECT_EQ(e1000_reset_hw(board.hw), E1000_ERR_MAC_INIT);
  EXPECT_THAT(board.hw->mac.perm_addr, ElementsAreArray(board.model.config().mac));
}

TEST(VirtualFunction, ReportsTheLinkButCannotHaveThePhy) {
  VirtualBoard board("10ca");
  u16 speed = 0;
  u16 duplex = 0;
  EXPECT_EQ(e1000_setup_link(board.hw), E1000_SUCCESS);
  EXPECT_EQ(e1000_get_speed_and_duplex(board.hw, &speed, &duplex), E1000_SUCCESS);
  EXPECT_EQ(speed, 1000);
  EXPECT_EQ(duplex, e1000::kFullDuplex);
  EXPECT_EQ(e1000_acquire_phy(board.hw), E1000_ERR_PHY);
  e1000_release_phy(board.hw);
}

TEST(VirtualFunction, SilentPeerSwitchesTheMailboxOffUntilTheNextReset) {
  VirtualBoard board("10ca");
  board.model.set_peer({});
  EXPECT_EQ(e1000_reset_hw(board.hw), E1000_ERR_MBX);
  const size_t requests = board.model.requests().size();
  EXPECT_EQ(board.hw->mac.ops.rar_set(board.hw, kChosenAddress, 0), E1000_ERR_MBX);
  // The failed reset has switched the mailbox off, so the call fails without sending a request.
  EXPECT_EQ(board.model.requests().size(), requests);
  // Even a waiting grant does not switch the mailbox on again; only the reset below, answered by a
  // peer, does.
  board.model.Post({kClearToSend});
  EXPECT_EQ(board.CheckLink(), E1000_ERR_MAC_INIT);

  board.model.set_peer([](const MailboxWords& asked) { return MailboxWords{asked[0] | 1u << 31}; });
  EXPECT_EQ(e1000_reset_hw(board.hw), E1000_SUCCESS);
}

TEST(VirtualFunction, LinkNeedsThePeersConsentAfterEachOfItsResets) {
  VirtualBoard board("10ca");
  board.Start();
  EXPECT_EQ(board.CheckLink(), E1000_SUCCESS);
  EXPECT_FALSE(board.hw->mac.get_link_status);

  board.model.AnnounceReset();
  board.model.Post({kRefused});
  EXPECT_EQ(e1000_check_for_link(board.hw), E1000_ERR_MAC_INIT);
  board.model.Post({kClearToSend});
  board.model.HoldLock(true);
  // The peer holds the lock, so its grant cannot be read yet. That is not an error, but the flag
  // stays set and the next check, with the lock free, picks up the same message.
  EXPECT_EQ(e1000_check_for_link(board.hw), E1000_SUCCESS);
  EXPECT_TRUE(board.hw->mac.get_link_status);
  board.model.HoldLock(false);
  EXPECT_EQ(e1000_check_for_link(board.hw), E1000_SUCCESS);
  EXPECT_FALSE(board.hw->mac.get_link_status);
}

TEST(PhysicalFunction, KeepsItsVirtualFunctionsApart) {
  Board board("10c9");
  e1000_hw* hw = board.hw;
  const e1000_mbx_operations& ops = hw->mbx.ops;
  auto& mailboxes = board.model.mailboxes();
  // Keeps the wait for an acknowledgement that never comes short.
  hw->mbx.timeout = 5;

  mailboxes.Post(3, {7, 8});
  u32 message[2] = {};
  // The message for function 3 must not show up for function 2.
  EXPECT_EQ(ops.check_for_msg(hw, 2), E1000_ERR_MBX);
  EXPECT_EQ(ops.read_posted_mbx(hw, message, 2, 3), E1000_SUCCESS);
  EXPECT_THAT(message, ElementsAre(7, 8));
  EXPECT_EQ(mailboxes.acknowledgements(), 1u);
  EXPECT_EQ(ops.check_for_msg(hw, 3), E1000_ERR_MBX) << "the notice was not consumed";

  mailboxes.HoldLock(5, true);
  // A write that cannot get the lock fails and delivers nothing, which is why only one delivery is
  // counted below.
  EXPECT_EQ(ops.write_mbx(hw, message, 2, 5), E1000_ERR_MBX);
  mailboxes.HoldLock(5, false);
  // This acknowledgement is older than the message that follows. The write must discard it and
  // wait for a new one, so it times out although the message itself is delivered.
  mailboxes.Acknowledge(5);
  EXPECT_EQ(ops.write_posted_mbx(hw, message, 2, 5), E1000_ERR_MBX) << "took a stale acknowledgement";
  ASSERT_EQ(mailboxes.deliveries().size(), 1u);
  EXPECT_EQ(mailboxes.deliveries()[0].function, 5u);
  EXPECT_EQ(mailboxes.deliveries()[0].words, (MailboxWords{7, 8}));

  mailboxes.AnnounceReset(6);
  EXPECT_EQ(ops.check_for_rst(hw, 6), E1000_SUCCESS);
  // The first check consumes the notice, so one reset is reported only once.
  EXPECT_EQ(ops.check_for_rst(hw, 6), E1000_ERR_MBX);
}

}  // namespace
}  // namespace e1000test
