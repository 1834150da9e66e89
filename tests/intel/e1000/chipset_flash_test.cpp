// The commit of the chipset flash, which must leave a valid bank whatever happens.
#include <climits>

#include "intel/shared/e1000/ich8lan.h"
#include "sim/hardware/clock.h"
#include "tests/intel/e1000/board.h"

namespace e1000test {
namespace {

using sim::gigabit::ChipsetFlash;
using sim::gigabit::NvmWords;
using Operation = ChipsetFlash::Operation;
using Outcome = ChipsetFlash::Outcome;
namespace flash_reg = sim::gigabit::flash_reg;

class FlashBoard : public Board {
 public:
  static constexpr u16 kWord = 0x100;

  using Board::Board;
  ~FlashBoard() { flash.set_cycle_filter({}); }

  // Changes one word, and notes the image before and after.
  s32 Commit() {
    before = after = flash.Image();
    u16 word = ++after[kWord];
    EXPECT_EQ(e1000_write_nvm(hw, kWord, 1, &word), E1000_SUCCESS);
    return e1000_update_nvm_checksum(hw);
  }

  bool HoldsAWholeImage() const {
    return flash.ValidBank() && (flash.Image() == before || flash.Image() == after);
  }

  ChipsetFlash& flash = model.chipset_flash();
  NvmWords before;
  NvmWords after;
};

struct ChipsetRow {
  const char* device;
};
// The first reports its valid bank in a register; the second has only the signatures.
constexpr ChipsetRow kChipsets[] = {{"10bd"}, {"10de"}};

ROW_TEST(ChipsetCommit, LeavesAWholeImageWhereverThePowerIsCut, kChipsets) {
  FlashBoard board(GetParam().device);
  u32 changes = 0;
  u32 unsafe_moments = 0;
  board.flash.set_cycle_filter([&](Operation operation, u32) {
    if (operation == Operation::kRead) return Outcome::kDone;
    ++changes;
    unsafe_moments += !board.HoldsAWholeImage();
    return Outcome::kDone;
  });
  for (const u32 new_bank : {1, 0}) {
    ASSERT_EQ(board.Commit(), E1000_SUCCESS);
    EXPECT_EQ(board.flash.ValidBank(), new_bank);
    EXPECT_EQ(board.flash.Image(), board.after);
  }
  EXPECT_GT(changes, 2 * ChipsetFlash::kBankSize);
  EXPECT_EQ(unsafe_moments, 0u);
}

TEST(ChipsetFlash, CommitThatFailsAtAnyStageSaysSoAndCanBeRepeated) {
  FlashBoard board("10de");
  int cycle = 0;
  int first_failure = INT_MAX;
  int erase_cycle = 0;
  board.flash.set_cycle_filter([&](Operation operation, u32) {
    if (operation == Operation::kErase) erase_cycle = cycle;
    return cycle++ < first_failure ? Outcome::kDone : Outcome::kError;
  });
  ASSERT_EQ(board.Commit(), E1000_SUCCESS);
  const int cycles = cycle;
  const int erase = erase_cycle;
  const std::vector<u8> fresh = [&] {
    EXPECT_EQ(board.Commit(), E1000_SUCCESS);  // Back to the first bank.
    return board.flash.cells().bytes();
  }();

  // The checksum, finding the bank, the erase, the copy, and each step of moving the signature.
  for (const int stage : {0, erase - 1, erase, erase + 1, erase + 2, cycles / 2, cycles - 5, cycles - 4,
                          cycles - 3, cycles - 2, cycles - 1}) {
    SCOPED_TRACE(stage);
    board.flash.cells().bytes() = fresh;
    ASSERT_EQ(e1000_init_nvm_params(board.hw), E1000_SUCCESS);
    cycle = 0;
    first_failure = stage;
    EXPECT_EQ(board.Commit(), E1000_ERR_NVM);
    EXPECT_TRUE(board.HoldsAWholeImage());
    u16 pending = 0;
    EXPECT_EQ(e1000_read_nvm(board.hw, FlashBoard::kWord, 1, &pending), E1000_SUCCESS);
    EXPECT_EQ(pending, board.after[FlashBoard::kWord]);
  }
  first_failure = INT_MAX;
  EXPECT_EQ(e1000_update_nvm_checksum(board.hw), E1000_SUCCESS);
  EXPECT_EQ(board.flash.Image(), board.after);
}

TEST(ChipsetFlash, UnreadableSignatureDoesNotCostTheOnlyGoodBank) {
  FlashBoard board("10de");
  ASSERT_EQ(board.Commit(), E1000_SUCCESS);
  // With the checksummed words pending, the commit itself is the first to look for the bank.
  NvmWords words = board.flash.Image();
  ASSERT_EQ(e1000_write_nvm(board.hw, 0, 64, words.data()), E1000_SUCCESS);
  board.flash.set_cycle_filter([](Operation operation, u32 address) {
    return operation == Operation::kRead && address == ChipsetFlash::BankAddress(1) + 0x27 ? Outcome::kError
                                                                                           : Outcome::kDone;
  });

  const u64 writes = board.flash.write_count();
  EXPECT_EQ(board.Commit(), E1000_ERR_NVM);
  EXPECT_EQ(board.flash.write_count(), writes);
  EXPECT_EQ(e1000_read_nvm(board.hw, 0x80, 1, words.data()), E1000_ERR_NVM) << "read the stale bank";
}

TEST(ChipsetFlash, FirstBankStandsInWhenNeitherIsSigned) {
  FlashBoard board("10de");
  board.flash.cells().Program(ChipsetFlash::BankAddress(0) + 0x27, 0);
  u32 bank = 1;
  EXPECT_EQ(e1000_valid_nvm_bank_detect_ich8lan(board.hw, &bank), E1000_ERR_NVM);
  EXPECT_EQ(board.Commit(), E1000_SUCCESS);
  EXPECT_EQ(board.flash.ValidBank(), 1u);
  EXPECT_EQ(board.flash.Image()[0], board.before[0]);
}

TEST(ChipsetFlash, FlashThatSilentlyIgnoresWritesFailsTheCommit) {
  FlashBoard board("10de");
  board.flash.cells().set_writable(false);
  EXPECT_EQ(board.Commit(), E1000_ERR_NVM);
}

TEST(ChipsetFlash, WornCellInTheSpareBankDoesNotCostTheGoodImage) {
  FlashBoard board("10de");
  board.flash.set_cycle_filter([&board](Operation, u32) {
    board.flash.cells().Program(ChipsetFlash::BankAddress(1) + 5, 0);  // The station address's last byte.
    return Outcome::kDone;
  });
  EXPECT_EQ(board.Commit(), E1000_ERR_NVM);
  EXPECT_EQ(board.flash.Image(), board.before);
}

TEST(ChipsetFlash, OldBankThatKeepsItsSignatureFailsTheCommit) {
  FlashBoard board("10de");
  u8& signature = board.flash.cells().bytes()[ChipsetFlash::BankAddress(0) + 0x27];
  board.flash.set_cycle_filter([&signature, stuck = signature](Operation, u32) {
    signature = stuck;
    return Outcome::kDone;
  });
  EXPECT_EQ(board.Commit(), E1000_ERR_NVM);
  EXPECT_EQ(board.flash.Image(), board.before);
}

TEST(ChipsetFlash, FailureAfterTheBanksHaveChangedDoesNotMisleadTheNextCommit) {
  FlashBoard board("10bd");
  board.flash.set_cycle_filter(
      [&board](Operation, u32) { return board.flash.ValidBank() == 1u ? Outcome::kError : Outcome::kDone; });
  EXPECT_EQ(board.Commit(), E1000_ERR_NVM);

  board.flash.set_cycle_filter([](Operation operation, u32) {
    return operation == Operation::kWrite ? Outcome::kError : Outcome::kDone;
  });
  EXPECT_EQ(board.Commit(), E1000_ERR_NVM);
  EXPECT_EQ(board.flash.ValidBank(), 1u) << "erased the only valid bank";
}

TEST(ChipsetFlash, ControllerThatIsGoneIsNotWaitedFor) {
  FlashBoard board("10de");
  board.model.DieAfter(0);
  const u64 start = sim::Now();
  EXPECT_EQ(e1000_validate_nvm_checksum(board.hw), E1000_ERR_NVM);
  EXPECT_LT(sim::Now() - start, 1000u);
}

TEST(ChipsetFlash, ControllerIsUsedOnlyWhenItIsIdleAndHasADescriptor) {
  FlashBoard board("10bd");
  sim::RegisterFile& window = board.flash.window();
  int busy_reads = 10;
  int cycles = 0;
  window.OnRead(flash_reg::kHardwareSequence,
                [&] { return window[flash_reg::kHardwareSequence] | (busy_reads-- > 0 ? 0x20 : 0); });
  board.flash.set_cycle_filter([&](Operation, u32) {
    EXPECT_LT(busy_reads, -1);
    ++cycles;
    return Outcome::kDone;
  });
  u16 word = 0;
  EXPECT_EQ(e1000_read_nvm(board.hw, 0, 1, &word), E1000_SUCCESS);
  EXPECT_EQ(word, board.flash.Image()[0]);

  window.OnRead(flash_reg::kHardwareSequence, [] { return 0u; });
  EXPECT_EQ(e1000_read_nvm(board.hw, 0, 1, &word), E1000_ERR_NVM);
  EXPECT_EQ(cycles, 1);
}

struct GeometryRow {
  const char* device;
  u32 first_sector;
  u32 last_sector;
  u32 block_size_code;
  bool fits;
};
constexpr GeometryRow kGeometries[] = {
    {"10de", 1, 2, 0, true},   // 256-byte blocks
    {"10de", 1, 2, 2, false},  // an 8 KB block
    {"10de", 1, 2, 3, false},  // a 64 KB block
    {"10de", 1, 1, 0, false},  // banks smaller than the image
    {"10de", 1, 4, 2, false},  // banks that do not start on a block
};

ROW_TEST(ChipsetGeometry, IsErasedOnlyWithinTheBank, kGeometries) {
  const GeometryRow row = GetParam();
  FlashBoard board(row.device);
  board.flash.window().Define({flash_reg::kRegion, 0, row.last_sector << 16 | row.first_sector});
  board.flash.window().StickBits(flash_reg::kHardwareSequence, 0x18, row.block_size_code << 3);
  ASSERT_EQ(e1000_init_nvm_params(board.hw), E1000_SUCCESS);

  const u64 writes = board.flash.write_count();
  for (int commits = 0; commits < 2; ++commits)
    EXPECT_EQ(board.Commit(), row.fits ? E1000_SUCCESS : E1000_ERR_NVM);
  EXPECT_EQ(board.flash.Image(), row.fits ? board.after : board.before);
  EXPECT_EQ(board.flash.write_count() != writes, row.fits);
}

}  // namespace
}  // namespace e1000test
