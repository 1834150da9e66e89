// What a gigabit adapter says it can be tested for, and the finer verdicts of its self-tests.
#include <vector>

#include "tests/intel/module0/bench.h"

namespace {

using testing::ElementsAreArray;

TEST(GigabitDiagnostics, SupportedTestsAndPreferredLoopbackFollowControllerAndMedia) {
  const struct {
    const char* device;
    std::vector<u32> tests;  // After those that every controller has.
    u32 loopback;
  } kRows[] = {
      {"100e", {6, 8, 13}, NAL_LOOPBACK_MODE_PHY},
      {"105f", {6, 19, 22, 20, 21}, NAL_LOOPBACK_MODE_TRANSCEIVER},
      {"1098", {5, 19, 22, 20, 21}, NAL_LOOPBACK_MODE_MAC},
      {"10de", {6, 8, 13, 5, 19, 22, 20, 21, 23, 42, 43, 27, 30}, NAL_LOOPBACK_MODE_PHY},
      {"10ea", {6, 8, 13, 5, 19, 22, 20, 21, 27}, NAL_LOOPBACK_MODE_MAC},
      {"10c9", {6, 8, 13, 5, 44, 19, 22, 20, 21, 23, 34, 36, 27, 28, 29, 30, 38}, NAL_LOOPBACK_MODE_PHY},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.device);
    Bench bench(row.device);
    std::vector<u32> expected = {1, 2, 3, 4, 12, 11, 17, 18, 31};
    expected.insert(expected.end(), row.tests.begin(), row.tests.end());
    expected.push_back(CUDL_TEST_LOOPBACK);

    u32 count = CUDL_MAX_TESTS;
    std::vector<u32> ids(count);
    ASSERT_EQ(CudlGetSupportedTests(bench.open.node(), &count, ids.data()), NAL_SUCCESS);
    ids.resize(count);
    EXPECT_THAT(ids, ElementsAreArray(expected));
    EXPECT_EQ(bench.open.node()->PreferredLoopbackMode, row.loopback);
  }
}

TEST(GigabitRegisterTest, NamesTheArrayInWhichAn82542HasAStuckBit) {
  Bench bench("1000");
  bench.model.registers().StickBits(0x5200 + 4 * 100, 1 << 9, 0);
  EXPECT_EQ(bench.open.Run(SelfTest::kRegisters), "Register test failed");
  EXPECT_EQ(bench.open.failing_register(), 0x5200u);
}

TEST(GigabitRegisterTest, TellsAPhyThatResetsWronglyFromOneThatKeepsNoWrite) {
  Bench bench("100e");
  bench.model.phy().StickBits({0, 4, 1 << 7, 0});
  EXPECT_EQ(bench.open.Run(SelfTest::kRegisters), "PHY register test failed");
  bench.model.phy().StickBits({0, 4, 1 << 7, 1 << 7});
  EXPECT_EQ(bench.open.Run(SelfTest::kRegisters), "PHY write failed");
}

TEST(GigabitInterruptTest, DoesNotPassForWantOfAMessagePage) {
  Bench bench("105e");
  NalStartAdapter(bench.handle);
  bench.machine.driver().FailAllocations(0);
  EXPECT_EQ(bench.open.Run(SelfTest::kInterrupt), "Resource allocation failed");
}

TEST(GigabitFifoTest, FailsAnAdapterThatSeemsToHaveNoBufferBecauseItIsGone) {
  Bench bench("150e,fault=dead");
  EXPECT_EQ(bench.open.Run(SelfTest::kFifo), "FIFO test failed");
}

TEST(GigabitLoopbackTest, ALostFrameIsSentAgainOnlyInALongRun) {
  Bench bench("105e");
  for (const u64 frames : {10000, 100}) {
    bench.model.data_path().faults().set_tamper(
        [sent = 0](u64, std::vector<u8>&) mutable { return ++sent != 50; });
    const NAL_STATUS status = CudlTestPhyLoopback(bench.open.node(), nullptr, 0, nullptr, nullptr,
                                                  _CudlRandomFrameParameters(frames, 64, 64));
    EXPECT_EQ(Text(status), frames == 100 ? "Expected packet was not received" : "Success");
    EXPECT_EQ(bench.open.node()->VuduzStats.PacketsReceived, frames == 100 ? 49 : frames);
  }
}

TEST(GigabitLoopbackTest, FramesCanBeCountedByTheAdapter) {
  Bench bench("105e");
  CUDL_TXRX_PARAMETERS params = _CudlRandomFrameParameters(20, 64, 64);
  params.UseCudlHardwareStats = true;
  EXPECT_EQ(CudlTestPhyLoopback(bench.open.node(), nullptr, 0, nullptr, nullptr, params), NAL_SUCCESS);
  EXPECT_EQ(bench.model.data_path().frames_received(), 20u);
}

TEST(GigabitLoopbackTest, ACancelInTheFirstPassIsNotFollowedByTheSecond) {
  Bench bench("105e");
  u32 cancel = 0;
  bench.model.data_path().faults().set_tamper([&, sent = 0](u64, std::vector<u8>&) mutable {
    if (++sent == 10) cancel = 1;
    return true;
  });
  constexpr u32 kPba = 0x1000;
  NalWriteMacRegister32(bench.handle, kPba, 22);
  const u32 split = bench.Read(kPba);
  CudlPreconfiguredPhyLoopbackTest(bench.open.node(), &cancel);
  EXPECT_EQ(bench.Read(kPba), split) << "the packet buffer is split as before";
  EXPECT_EQ(bench.model.data_path().frames_received(), 10u);
}

TEST(GigabitExternalLoopback, ASpeedMayLoseFourFramesButNotFive) {
  Bench bench("105e");
  for (const int lost : {4, 5}) {
    bench.model.data_path().faults().set_tamper(
        [lost, sent = 0](u64, std::vector<u8>&) mutable { return ++sent > lost; });
    EXPECT_EQ(bench.open.Run(SelfTest::kExternalLoopback),
              lost == 4 ? "Success" : "Expected packet was not received");
  }
}

TEST(GigabitExternalLoopback, ASpeedWhoseLaterFramesAllComeBackForeignFails) {
  Bench bench("105e");
  bench.model.data_path().faults().set_tamper([sent = 0](u64, std::vector<u8>& frame) mutable {
    if (++sent > 10 + 50) frame[5] ^= 0xFF;
    return true;
  });
  EXPECT_EQ(bench.open.Run(SelfTest::kExternalLoopback), "External loopback failed");
  EXPECT_EQ(bench.open.sentence(), "External Loopback Test failed loopback at 100Mbps.\n");
}

}  // namespace
