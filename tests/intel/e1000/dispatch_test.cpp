// The set-up of the operation tables, and what controllers answer to operations that they lack.
#include "intel/shared/e1000/phy.h"
#include "tests/intel/e1000/board.h"

namespace e1000test {
namespace {

using namespace e1000;

// The tests check how e1000_setup_init_funcs fills the operation tables of an e1000_hw, and what
// the wrapper functions return when an entry is empty or a default. The first two use a bare
// structure with no board behind it; the others use a simulated board to count register accesses
// or inspect semaphores.
TEST(OperationTables, StayEmptyForAnUnknownDeviceOrUnmappedRegisters) {
  const auto hw = std::make_unique<e1000_hw>();
  hw->device_id = 0x10BE;
  EXPECT_EQ(e1000_setup_init_funcs(hw.get(), true), E1000_ERR_MAC_INIT);
  // This device is known, but hw_addr is still zero, so the failure moves from the MAC type to the
  // configuration.
  hw->device_id = 0x105E;
  EXPECT_EQ(e1000_setup_init_funcs(hw.get(), true), E1000_ERR_CONFIG);

  u16 word = 0;
  EXPECT_EQ(e1000_init_mac_params(hw.get()), E1000_ERR_CONFIG);
  EXPECT_EQ(e1000_reset_hw(hw.get()), E1000_ERR_CONFIG);
  EXPECT_EQ(e1000_read_nvm(hw.get(), 0, 1, &word), E1000_ERR_CONFIG);
  // Unlike the read above, a write through an empty table counts as done.
  EXPECT_EQ(e1000_write_nvm(hw.get(), 0, 1, &word), E1000_SUCCESS);
}

// There is no adapter behind this structure, so a hardware access would show.
TEST(OperationTables, DefaultsSucceedAndTouchNothing) {
  const auto owner = std::make_unique<e1000_hw>();
  e1000_hw* hw = owner.get();
  hw->device_id = 0x105E;
  // Any nonzero address passes the check for mapped registers. Since the second argument is false,
  // the parameters are not initialised, as the word size of 0 confirms.
  hw->hw_addr = 1;
  ASSERT_EQ(e1000_setup_init_funcs(hw, false), E1000_SUCCESS);
  EXPECT_EQ(hw->nvm.word_size, 0);

  u16 word = 0x1234;
  u32 message = 0;
  hw->mbx.timeout = 1;
  EXPECT_THAT(
      (std::vector{e1000_read_phy_reg(hw, 0, &word), e1000_write_phy_reg(hw, 0, 0),
                   e1000_read_nvm(hw, 0, 1, &word), e1000_write_nvm(hw, 0, 1, &word),
                   hw->nvm.ops.valid_led_default(hw, &word), e1000_get_speed_and_duplex(hw, &word, &word),
                   hw->mbx.ops.read_posted_mbx(hw, &message, 1, 0)}),
      testing::Each(E1000_SUCCESS));
  hw->nvm.ops.release_nvm(hw);
  e1000_clear_hw_cntrs(hw);
  EXPECT_FALSE(hw->mac.ops.check_mng_mode(hw));
  // The defaults report success without filling in their outputs, so a caller cannot tell from the
  // status that a value was read.
  EXPECT_EQ(word, 0x1234);
}

TEST(OperationTables, PhyThatCannotBeReadIsNotWrittenBlindly) {
  Board board("100e");
  // A commit has to read a register before changing it. Without a read function it must issue no
  // MDIC command at all, rather than write back a made-up value.
  board.hw->phy.ops.read_phy_reg = nullptr;
  int commands = 0;
  board.model.set_observer([&](u32 offset, u32, GigabitAdapter::Via) { commands += offset == reg::MDIC; });
  EXPECT_EQ(e1000_phy_commit(board.hw), E1000_SUCCESS);
  // The observer refers to a local that is destroyed before the board, so it is removed first.
  board.model.set_observer({});
  EXPECT_EQ(commands, 0);
}

TEST(Kumeran, RegistersAreReachedAndThePhyIsGivenBack) {
  Board board("1049");
  u16 value = 0;
  EXPECT_EQ(e1000_write_kmrn_reg(board.hw, kmrn::TIMEOUTS, 0x1234), E1000_SUCCESS);
  EXPECT_EQ(board.model.port().kumeran(kmrn::TIMEOUTS), 0x1234);
  EXPECT_EQ(e1000_read_kmrn_reg(board.hw, kmrn::TIMEOUTS, &value), E1000_SUCCESS);
  EXPECT_EQ(value, 0x1234);
  EXPECT_FALSE(board.model.semaphores().AnyHeld());
}

}  // namespace
}  // namespace e1000test
