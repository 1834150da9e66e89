// Locks that firmware or the other port never gives up.
#include "intel/shared/e1000/ich8lan.h"
#include "tests/intel/e1000/board.h"

namespace e1000test {
namespace {

using namespace e1000;
using sim::gigabit::Jam;

// Jams one lock in the simulated board, runs an operation that needs it, and checks that the
// operation ends with the expected status and can be repeated once the jam is gone. The three
// small functions are those operations, and the rows pair them with a device and a jam. The later
// tests cover a release that cannot get its semaphore, and a reset while the PHY belongs to
// another owner.
s32 ReadPhy(e1000_hw* hw) {
  u16 value = 0;
  return e1000_read_phy_reg(hw, mii::STATUS, &value);
}

s32 WriteNvm(e1000_hw* hw) {
  u16 value = 0;
  return e1000_write_nvm(hw, 0x30, 1, &value);
}

s32 UseFlag(e1000_hw* hw) {
  const s32 result = e1000_acquire_swflag_ich8lan(hw);
  // Released only after a successful acquire, so a refused flag is not given back by someone who
  // never had it.
  if (result == E1000_SUCCESS) e1000_release_swflag_ich8lan(hw);
  return result;
}

struct JamRow {
  const char* device;
  Jam jam;
  s32 (*operation)(e1000_hw*);
  s32 expected;
};

constexpr JamRow kJams[] = {
    {"100e", Jam::kEepromGrantRefused, WriteNvm, E1000_ERR_NVM},
    {"105e", Jam::kEepromGrantRefused, WriteNvm, E1000_ERR_NVM},
    {"105e", Jam::kFirmwareBitRefused, ReadPhy, E1000_ERR_NVM},
    {"105e", Jam::kSoftwareBitHeld, ReadPhy, E1000_SUCCESS},  // As old boot agents leave it.
    {"1096", Jam::kEepromGrantRefused, WriteNvm, E1000_ERR_NVM},
    {"1096", Jam::kFirmwareBitRefused, WriteNvm, E1000_ERR_SWFW_SYNC},
    {"1096", Jam::kResourcesHeld, ReadPhy, E1000_ERR_SWFW_SYNC},
    {"10c9", Jam::kEepromGrantRefused, WriteNvm, E1000_ERR_NVM},
    {"10c9", Jam::kResourcesHeld, WriteNvm, E1000_ERR_SWFW_SYNC},
    {"10de", Jam::kFlagHeld, UseFlag, E1000_ERR_CONFIG},
    {"10de", Jam::kFlagRefused, UseFlag, E1000_ERR_CONFIG},
    {"10de", Jam::kFlagHeld, ReadPhy, E1000_SUCCESS},  // PHY accesses go on without the flag.
};

ROW_TEST(JammedLock, EndsInAStatusAndLeavesNothingHeld, kJams) {
  Board board(GetParam().device);
  board.model.semaphores().Set(GetParam().jam);
  EXPECT_EQ(GetParam().operation(board.hw), GetParam().expected);
  // The jam goes first, so that a lock still held afterwards was left by the operation. The repeat
  // must then succeed.
  board.model.semaphores().Clear(GetParam().jam);
  EXPECT_FALSE(board.model.semaphores().AnyHeld());
  EXPECT_EQ(GetParam().operation(board.hw), E1000_SUCCESS);
}

struct SyncRow {
  const char* device;
  u32 phy_bit;
};
constexpr SyncRow kPorts[] = {{"1096,pci=01:00.1", 0x04}, {"10a7", 0x02}, {"150e,pci=01:00.3", 0x40}};

ROW_TEST(ResourceRelease, GivesUpOnASemaphoreThatNeverComesBack, kPorts) {
  Board board(GetParam().device);
  ASSERT_EQ(e1000_acquire_phy(board.hw), E1000_SUCCESS);
  // Each row has its own PHY bit in the shared register: function 1 of the 1096 uses 0x04,
  // function 3 of the 150e 0x40.
  EXPECT_EQ(board.model.registers()[reg::SW_FW_SYNC], GetParam().phy_bit);
  // Jammed between acquire and release: the release has to return although it cannot get the
  // semaphore, and the next access fails.
  board.model.semaphores().Set(Jam::kSoftwareBitHeld);
  e1000_release_phy(board.hw);
  EXPECT_EQ(ReadPhy(board.hw), E1000_ERR_SWFW_SYNC);

  board.model.semaphores().Clear(Jam::kSoftwareBitHeld);
  board.model.registers()[reg::SWSM] = 0;
  // The second release gives back what the first could not.
  e1000_release_phy(board.hw);
  EXPECT_FALSE(board.model.semaphores().AnyHeld());
}

TEST(Reset, DoesNotReleaseAPhyThatSomebodyElseHolds) {
  Board board("1096");
  board.model.registers()[reg::SW_FW_SYNC] = sw_fw_sync::kPhy0;
  const u64 resets = board.model.reset_count();
  EXPECT_EQ(e1000_reset_hw(board.hw), E1000_SUCCESS);
  EXPECT_EQ(board.model.reset_count(), resets + 1);
  // Reads the foreign owner's bit and clears it in one step, so the register ends empty.
  EXPECT_EQ(std::exchange(board.model.registers()[reg::SW_FW_SYNC], 0), sw_fw_sync::kPhy0);
}

}  // namespace
}  // namespace e1000test
