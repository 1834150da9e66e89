// Hardware that never finishes, or is not what it should be.
#include "intel/shared/e1000/phy.h"
#include "tests/intel/e1000/board.h"

namespace e1000test {
namespace {

using namespace e1000;

// Rows freeze register bits of a simulated board, or give its PHY an unknown identity, and the
// driver must then end with the expected status instead of waiting for ever. The small wrappers
// give operations with different arguments one signature, so that a row can hold them as function
// pointers.
s32 WriteNvm(e1000_hw* hw) {
  u16 word = 0xFFFF;
  return e1000_write_nvm(hw, 0x30, 1, &word);
}

s32 EnableHostInterface(e1000_hw* hw) { return hw->mac.ops.mng_enable_host_if(hw); }

struct StuckRow {
  const char* device;
  u32 offset;
  u32 mask;
  u32 value;
  s32 (*operation)(e1000_hw*);
  s32 expected;
};

// The host interface is stuck both ways, with its two bits held at 0 and at 1, because either
// state must end in the same error.
constexpr StuckRow kStuck[] = {
    {"105e", reg::EECD, eecd::kDataOut, eecd::kDataOut, WriteNvm, E1000_ERR_NVM},  // SPI: always busy.
    {"100e", reg::EECD, eecd::kDataOut, 0, WriteNvm, E1000_ERR_NVM},               // Microwire: never ready.
    {"105e", reg::EECD, eecd::kAutoReadDone, 0, e1000_reset_hw, E1000_ERR_RESET},
    {"1096", reg::EEMNGCTL, ~0u, 0, e1000_phy_hw_reset, E1000_ERR_RESET},
    {"108b", reg::HICR, 3, 0, EnableHostInterface, E1000_ERR_HOST_INTERFACE_COMMAND},
    {"108b", reg::HICR, 3, 3, EnableHostInterface, E1000_ERR_HOST_INTERFACE_COMMAND},
    // The 82575 family does without both, as on a board that has no NVM.
    {"10c9", reg::EECD, eecd::kAutoReadDone, 0, e1000_reset_hw, E1000_SUCCESS},
    {"10c9", reg::EEMNGCTL, ~0u, 0, e1000_phy_hw_reset, E1000_SUCCESS},
};

ROW_TEST(StuckBit, EndsInAStatusAndLeavesNothingHeld, kStuck) {
  const StuckRow row = GetParam();
  Board board(row.device);
  // The bits freeze only after the board is set up, so the operation under test is the first to
  // meet them.
  board.model.registers().StickBits(row.offset, row.mask, row.value);
  EXPECT_EQ(row.operation(board.hw), row.expected);
  // Checked for failing and succeeding rows alike: an early return that kept a semaphore would
  // block later users.
  EXPECT_FALSE(board.model.semaphores().AnyHeld());
}

struct ForeignRow {
  const char* device;
  s32 expected;
};
constexpr ForeignRow kForeign[] = {
    {"1004", E1000_ERR_PHY}, {"100e", E1000_ERR_PHY}, {"10d3", E1000_ERR_PHY},     {"1096", E1000_ERR_PHY},
    {"10c9", E1000_ERR_PHY}, {"10ef", E1000_SUCCESS}, {"1049", E1000_ERR_PHY_TYPE}};

ROW_TEST(UnknownPhy, IsRefusedExceptByThePch, kForeign) {
  Board board(GetParam().device);
  // The board was set up with its real PHY. Only the repeated initialisation sees the false
  // identity, which the PCH accepts and the 1049 refuses with a status of its own.
  Stick(board.model, mii::ID_HIGH, 0xFFFF, 0x1234);
  EXPECT_EQ(e1000_init_phy_params(board.hw), GetParam().expected);
}

}  // namespace
}  // namespace e1000test
