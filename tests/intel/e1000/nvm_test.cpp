// Reading, writing and validating each kind of NVM.
#include <numeric>

#include "tests/intel/e1000/board.h"

namespace e1000test {
namespace {

using sim::gigabit::NvmWords;

// Drives the shared NVM calls through board.hw of a simulated Board and checks them against the
// image that board.model holds, so reads and writes cannot agree with each other by a shared
// mistake. The rows carry a device and what differs for it. The first test writes, updates the
// checksum, reads back, validates and tries the limits; the others cover bits forced in protected
// words, images that lack the checksum mark, and an update whose reads fail.
struct NvmRow {
  const char* device;
  u16 offset;
};

// 40 words from the offset cross pages; from 110 also the end of what eight address bits reach.
constexpr NvmRow kNvms[] = {{"1000", 20},  {"1004", 20},  {"100f", 110}, {"1076", 110},
                            {"1075", 110}, {"107d", 110}, {"150c", 110}, {"10d3", 110},
                            {"1096", 110}, {"10bd", 110}, {"10ea", 110}, {"10c9", 110}};

ROW_TEST(EveryNvm, StoresWordsWhereTheyBelongAndNowhereElse, kNvms) {
  Board board(GetParam().device);
  NvmWords expected = board.model.NvmImage();
  ASSERT_EQ(board.hw->nvm.word_size, expected.size());
  NvmWords words(40);
  std::iota(words.begin(), words.end(), 0xA501);
  // The same words go into a copy of the image: at offset 20 they fill words 20 to 59, and at 110
  // words 110 to 149.
  std::copy(words.begin(), words.end(), expected.begin() + GetParam().offset);
  sim::gigabit::Seal(expected);

  ASSERT_EQ(e1000_write_nvm(board.hw, GetParam().offset, words.size(), words.data()), E1000_SUCCESS);
  ASSERT_EQ(e1000_update_nvm_checksum(board.hw), E1000_SUCCESS);
  // The whole image is compared, so a word written to a wrong place shows up as well as a missing
  // one.
  EXPECT_EQ(board.model.NvmImage(), expected);
  NvmWords read(words.size());
  EXPECT_EQ(e1000_read_nvm(board.hw, GetParam().offset, read.size(), read.data()), E1000_SUCCESS);
  EXPECT_EQ(read, words);
  EXPECT_EQ(e1000_validate_nvm_checksum(board.hw), E1000_SUCCESS);
  EXPECT_FALSE(board.model.semaphores().AnyHeld());

  // An address beyond the end would wrap around to the station address.
  const u16 last = expected.size() - 1;
  // One word at the last address ends exactly at the size and is accepted; two would pass it by
  // one and are refused.
  EXPECT_EQ(e1000_read_nvm(board.hw, last, 1, read.data()), E1000_SUCCESS);
  EXPECT_EQ(e1000_read_nvm(board.hw, last, 2, read.data()), E1000_ERR_NVM);
  EXPECT_EQ(e1000_write_nvm(board.hw, last, 2, words.data()), E1000_ERR_NVM);
  EXPECT_EQ(e1000_write_nvm(board.hw, 0, 0, words.data()), E1000_ERR_NVM);
}

struct ForcedRow {
  const char* device;
  u16 word_1b;
};
constexpr ForcedRow kForced[] = {{"105e", 0xFC3F}, {"10d3", 0xFFBF}, {"1096", 0xFC3F}};

ROW_TEST(ProtectedWords, KeepTheBitsThatTheControllerNeeds, kForced) {
  Board board(GetParam().device);
  u16 words[] = {0x0000, 0x0000, 0xFFFF, 0xFFFF, 0xFFFF};
  // The five words land at 0x18 to 0x1C. Word 0x19 is written as 0 but comes back as 0x1000, and
  // 0x1B loses bits: 0xFC3F lacks bits 6 to 9, 0xFFBF only bit 6.
  ASSERT_EQ(e1000_write_nvm(board.hw, 0x18, 5, words), E1000_SUCCESS);
  ASSERT_EQ(e1000_read_nvm(board.hw, 0x18, 5, words), E1000_SUCCESS);
  EXPECT_THAT(words, testing::ElementsAre(0x0000, 0x1000, 0xFFFF, GetParam().word_1b, 0xFFFF));
}

struct UnsealedRow {
  const char* device;
  u16 word;
  u16 mark;
};
constexpr UnsealedRow kUnsealed[] = {{"108b", 0x23, 0x8000}, {"10de", 0x19, 0x0040}};

ROW_TEST(ImageWithoutChecksum, IsSealedByTheFirstValidationOnly, kUnsealed) {
  const UnsealedRow row = GetParam();
  Board board(row.device, [&](GigabitAdapter& model) {
    NvmWords words = model.NvmImage();
    words[0x10] = 0;
    words[row.word] &= ~row.mark;
    model.SetNvmImage(words);
  });
  EXPECT_EQ(e1000_validate_nvm_checksum(board.hw), E1000_SUCCESS);
  EXPECT_TRUE(board.model.NvmImage()[row.word] & row.mark);

  // Counted after the first validation has set the mark again, so the second one must not write at
  // all.
  const u64 writes = board.model.nvm().write_count();
  EXPECT_EQ(e1000_validate_nvm_checksum(board.hw), E1000_SUCCESS);
  EXPECT_EQ(board.model.nvm().write_count(), writes);
}

TEST(Nvm, ChecksumIsNotRewrittenAfterAFailedRead) {
  Board board("105e");
  const u64 writes = board.model.nvm().write_count();
  // With the done bit stuck at 0 no read completes, so there is no sum to store. The empty mask at
  // the end lets the bit go.
  board.model.registers().StickBits(e1000::reg::EERD, e1000::eerw::kDone, 0);
  EXPECT_EQ(e1000_update_nvm_checksum(board.hw), E1000_ERR_NVM);
  EXPECT_EQ(board.model.nvm().write_count(), writes);
  board.model.registers().StickBits(e1000::reg::EERD, 0, 0);
}

}  // namespace
}  // namespace e1000test
