// The mailboxes and the virtual function.
#include "intel/adapters/module3/ixgbe_virt.h"
#include "intel/adapters/module3/module3.h"
#include "tests/intel/module3/bench.h"

namespace module3test {
namespace {

using namespace ixgbe;
using testing::ElementsAre;

TEST(Module3Mailbox, CarriesAMessageAndItsAnswer) {
  Bench bench(k82599);
  const ixgbe_mbx_operations& mailbox = bench.hw->mbx.ops;
  bench.hardware.mailboxes().AnswerWith({7, 8});
  u32 words[] = {1, 2, 3};
  // A timeout of 0 makes the posted calls give up at once, even though an answer is waiting.
  EXPECT_EQ(mailbox.write_posted(bench.hw, words, 3, 37), kErrMailbox) << "no time is allowed yet";

  bench.hw->mbx.timeout = 5;
  EXPECT_EQ(mailbox.write_posted(bench.hw, words, 3, 37), kSuccess);
  EXPECT_THAT(bench.hardware.mailboxes().LastMessage(3), ElementsAre(1, 2, 3));
  EXPECT_EQ(mailbox.read_posted(bench.hw, words, 2, 37), kSuccess);
  // Only two words were asked for, so the third is still the 3 of the message that was sent.
  EXPECT_THAT(words, ElementsAre(7, 8, 3));

  EXPECT_EQ(mailbox.read_posted(bench.hw, words, 2, 37), kErrMailbox) << "the answer was taken";
  // Running out of time also sets the timeout back to 0, so later posted calls fail until it is
  // set again.
  EXPECT_EQ(bench.hw->mbx.timeout, 0u);
}

TEST(Module3Mailbox, ReportsAResetOnceAndRefusesWhatDoesNotFitOrIsLocked) {
  Bench bench(k82599);
  const ixgbe_mbx_operations& mailbox = bench.hw->mbx.ops;
  bench.hardware.mailboxes().Reset(40);
  // 40 is 32 + 8, so both numbers have the same bit position within a 32-bit register. A check
  // that ignored which register is meant would report the reset for 8 too.
  EXPECT_EQ(mailbox.check_for_rst(bench.hw, 8), kErrMailbox);
  EXPECT_EQ(mailbox.check_for_rst(bench.hw, 40), kSuccess);
  // The check before this one took the reset notice away.
  EXPECT_EQ(mailbox.check_for_rst(bench.hw, 40), kErrMailbox);

  const u32 words[17] = {};
  bench.hardware.mailboxes().HoldLock(2);
  EXPECT_EQ(mailbox.write(bench.hw, words, 1, 2), kErrMailbox);
  EXPECT_EQ(mailbox.write(bench.hw, words, 17, 3), kErrMailbox);
  // Sixteen words are the most a message can hold. This success also shows that the refusal above
  // was due to the length, and that the lock on 2 does not extend to 3.
  EXPECT_EQ(mailbox.write(bench.hw, words, 16, 3), kSuccess);
}

class Module3VirtualFunction : public testing::Test {
 protected:
  // The order of the members matters: each is made from the one before, and the machine is
  // destroyed last, after the adapter has been closed.
  sim::Machine machine{kVirtualFunction};
  inteltest::OpenAdapter open{machine};
  NAL_ADAPTER_HANDLE adapter = open.handle();
  ixgbe_hw* hw = Hw(adapter);
};

TEST_F(Module3VirtualFunction, StartsAndShowsItsLinkButHasNoMailbox) {
  EXPECT_EQ(NalGetMacType(adapter), NAL_MAC_82599_VF);
  EXPECT_EQ(ixgbe_init_hw(hw), kErrNoResetAnswer);
  EXPECT_EQ(hw->mac.ops.set_rar(hw, 0, hw->mac.addr, 0, 1), kErrMailbox);
  // The start succeeds although the reset got no answer from the physical function.
  EXPECT_EQ(NalStartAdapter(adapter), NAL_SUCCESS);
  EXPECT_FALSE(hw->adapter_stopped);
  NAL_LINK_STATE state;
  EXPECT_EQ(ixgbe_setup_link(hw, kSpeed1G, false, false), kSuccess);
  NalGetLinkState(adapter, &state);
  // The 1G request above is accepted but does not change the speed that is reported.
  EXPECT_EQ(state.LinkSpeedDuplex, NAL_SPEED_10G_FULL);
}

TEST_F(Module3VirtualFunction, TakesItsAddressFromThePhysicalFunctionOnceThereIsAMailbox) {
  // Static, because the lambdas below become plain function pointers and so cannot capture
  // anything.
  static u32 verdict;
  hw->mbx.ops.check_for_rst = [](ixgbe_hw*, u16) { return kErrMailbox; };
  hw->mbx.ops.write_posted = [](ixgbe_hw*, const u32*, u16, u16) { return kSuccess; };
  hw->mbx.ops.read_posted = [](ixgbe_hw*, u32* words, u16, u16) {
    // The OR keeps what the caller's buffer already holds and adds the verdict, so one lambda can
    // answer both the reset and the address request.
    words[0] |= verdict;
    // The address is packed with its lowest byte first: 0x44332202 gives 02 22 33 44, and 0x6655
    // gives 55 66.
    words[1] = 0x44332202;
    words[2] = 0x6655;
    return kSuccess;
  };
  verdict = 0x60000000;  // refused, clear to send
  EXPECT_EQ(ixgbe_reset_hw(hw), kErrNoResetAnswer);
  verdict = 0x80000000;
  EXPECT_EQ(ixgbe_reset_hw(hw), kSuccess);
  verdict = 0x60000000;
  const u8 wanted[] = {2, 0, 0, 0, 0, 9};
  // A refused address is not an error. The call succeeds, but the address given at the reset stays
  // in place of `wanted`.
  EXPECT_EQ(hw->mac.ops.set_rar(hw, 0, wanted, 0, 1), kSuccess);
  EXPECT_THAT(hw->mac.addr, ElementsAre(0x02, 0x22, 0x33, 0x44, 0x55, 0x66));
}

TEST_F(Module3VirtualFunction, WrapsItsReceiveRingButCannotMoveATailWithoutAParent) {
  NalStartAdapter(adapter);
  NAL_IXGBE_RX_QUEUE& queue = Block(adapter).RxQueues[0];
  // 63 is the ring's last index, so handing that descriptor back must wrap to 0 and not go on to
  // 64.
  queue.NextToClean = 63;
  _NalIxgbeVirtGiveRxDescToHardware(adapter, 0, 63);
  EXPECT_EQ(queue.NextToClean, 0u);
  EXPECT_EQ(queue.RingCopy[63].Low, queue.Buffer[63].PhysicalAddress());
  EXPECT_EQ(_NalIxgbeVirtWriteMacRegister32(adapter, queue.TailRegister, 0), InvalidHandle());
}

TEST_F(Module3VirtualFunction, IsNotOpenedThroughItsParent) {
  // A copy, so marking it as virtual leaves the open adapter's own location as it is.
  NAL_DEVICE_LOCATION location = adapter->DeviceLocation;
  location.Signature = NAL_SIGNATURE;
  location.IsVirtual = 1;
  EXPECT_EQ(NalInitializeAdapterModule3(&open.node()->NalDevice, &adapter, 0, location),
            DeviceNotSupported());
}

}  // namespace
}  // namespace module3test
