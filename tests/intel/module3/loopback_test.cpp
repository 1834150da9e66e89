// Where frames turn back in each loopback mode, and what the engine makes of frames that do not.
#include "tests/intel/module3/bench.h"

namespace module3test {
namespace {

using model::Loop;

constexpr u32 kFrames = 150;  // more than twice round the rings

std::string RunFrames(Bench& bench, decltype(&CudlTestMacLoopback) entry) {
  return Text(entry(bench.node, nullptr, 0, nullptr, nullptr, _CudlRandomFrameParameters(kFrames, 64, 4096)));
}

TEST(Module3Loopback, FramesTurnBackWhereTheModeSaysAndTheLinkIsNormalAfterwards) {
  const struct {
    std::string adapter;
    decltype(&CudlTestMacLoopback) entry;
    Loop loop;
  } rows[] = {
      {k82598, CudlTestMacLoopback, Loop::kMac},
      {k82598, CudlTestTcvrLoopback, Loop::kTransceiver},
      {k82598Revision0, CudlTestMacLoopback, Loop::kMac},
      {k82598Sfp, CudlTestTcvrLoopback, Loop::kTransceiver},
      {k82598Copper, CudlTestPhyLoopback, Loop::kPhy},
      {k82599, CudlTestMacLoopback, Loop::kMac},
      {k82599, CudlTestTcvrLoopback, Loop::kTransceiver},
      {k82599Copper, CudlTestPhyLoopback, Loop::kPhy},
      {k82599Prototype, CudlTestMacLoopback, Loop::kMac},
      {kX540, CudlTestPhyLoopback, Loop::kPhy},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.adapter);
    Bench bench(row.adapter);
    EXPECT_EQ(RunFrames(bench, row.entry), kPassed);
    EXPECT_EQ(bench.hardware.data_path().last_loop(), row.loop);
    EXPECT_EQ(bench.hardware.port().ActiveLoop(), Loop::kPlug);
    EXPECT_EQ(bench.node->HardwareStats[80], kFrames);
    EXPECT_EQ(bench.node->HardwareStats[81], kFrames);
  }
}

TEST(Module3Loopback, ATransceiverLoopbackThatDoesNotReadBackIsLeftAllTheSame) {
  for (const std::string& adapter : {k82599Prototype, k82599Copper, k82598Copper}) {
    Bench bench(adapter);
    EXPECT_EQ(RunFrames(bench, CudlTestTcvrLoopback), "Error setting up loopback mode");
    EXPECT_EQ(bench.hardware.port().ActiveLoop(), Loop::kPlug) << adapter;
  }
}

TEST(Module3Loopback, ARefusedSemaphoreDoesNotLeaveThePortInTheLoopbacksLinkMode) {
  Bench bench(k82599, [](Model& m) { m.registers().StickBits(model::reg::kResources, 8 << 5, 8 << 5); });
  EXPECT_EQ(RunFrames(bench, CudlTestTcvrLoopback), "Error setting up loopback mode");
  EXPECT_EQ(bench.hardware.registers().Read(model::reg::kAutoc) & model::autoc::kModeMask,
            model::autoc::kModeBackplane);
}

TEST(Module3Loopback, TheTransmitCountCanBeTakenFromTheController) {
  Bench bench(k82599);
  bench.hardware.registers()[model::reg::kPacketsSent] = 7;
  bench.node->FunctionPointers.CudlFuncUpdateTxStats(bench.node, nullptr);
  EXPECT_EQ(bench.node->VuduzStats.PacketsSent, 7u);
}

TEST(Module3Loopback, NeedsNeitherALinkNorAModule) {
  for (const bool has_module : {true, false}) {
    Bench bench(k82599Sfp + ",fault=no-link", [&](Model& m) {
      if (!has_module) m.port().cage().Remove();
    });
    EXPECT_EQ(RunFrames(bench, CudlTestTcvrLoopback), kPassed);
  }
}

TEST(Module3Loopback, WorksWithDirectAccessAndMemoryAbove4GiB) {
  sim::Machine machine({k82598Revision0 + ",plug=0"});
  machine.driver().set_memory_above_4gib(true);
  const inteltest::OpenAdapter open(machine, inteltest::AccessMode::kDirect);
  const CUDL_TXRX_PARAMETERS params = _CudlRandomFrameParameters(kFrames, 64, 4096);
  EXPECT_EQ(Text(CudlTestTcvrLoopback(open.node(), nullptr, 0, nullptr, nullptr, params)), kPassed);
}

TEST(Module3Loopback, AFewLostFramesAreSentAgainButNotManyAndNotAfterCrcErrors) {
  const struct {
    u64 losses;
    u32 crc_errors_each;
    bool passes;
  } rows[] = {{3, 0, true}, {4, 0, false}, {1, 1, true}, {2, 1, false}};
  for (const auto& row : rows) {
    Bench bench(k82599);
    bench.hardware.data_path().faults().set_tamper([&](u64 number, std::vector<u8>&) {
      const bool lost = number % 10 == 9 && number / 10 < row.losses;
      if (lost) bench.hardware.registers()[model::reg::kCrcErrors] += row.crc_errors_each;
      return !lost;
    });
    EXPECT_EQ(RunFrames(bench, CudlTestTcvrLoopback),
              row.passes ? kPassed : "Expected packet was not received")
        << row.losses << " losses";
    EXPECT_EQ(bench.node->VuduzStats.VerificationSuccess == kFrames, row.passes);
  }
}

}  // namespace
}  // namespace module3test
