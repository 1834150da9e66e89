// The self-tests of the 10/100 family, on healthy and on broken adapters.
#include <gmock/gmock.h>

#include "intel/adapters/module1/i8255x_d.h"
#include "sim/models/i8255x/fast_ethernet_adapter.h"
#include "tests/intel/support/selftest.h"

using namespace inteltest;
using enum SelfTest;
using Model = sim::i8255x::FastEthernetAdapter;

namespace {

constexpr char kMissing[] = "Expected packet was not received";
constexpr char kCorrupted[] = "Packet failed validation";
constexpr u32 kQuickStatusPhy = 0x00154061;

// Loses the first `count` frames.
auto LoseFrames(u64 count) {
  return [count](sim::Machine& machine) {
    machine.adapter<Model>().frame_faults().set_tamper(
        [count](u64 number, auto&) { return number >= count; });
  };
}

SELF_TEST_TABLE(FastEthernetHealthy,
                Healthy({"8086:1229", "8086:27dc,rev=15"},
                        {kRegisters, kInterrupt, kPhyLoopback, kExternalLoopback, kEeprom}));
SELF_TEST_TABLE(FastEthernetDirect,
                Healthy({"8086:1229"}, {kRegisters, kInterrupt, kExternalLoopback, kEeprom},
                        AccessMode::kDirect));

const std::vector<SelfTestCase> kFaults = {
    {"8086:1229", kFifo, "Not Implemented"},
    {"8086:1229,fault=stuck-register", kRegisters, "Register test failed"},
    {"8086:1229,rev=7,fault=stuck-register", kRegisters, kPassed},
    {"8086:1229,fault=no-interrupt", kInterrupt, "Interrupt test failed"},
    {"8086:1229,fault=eeprom-checksum", kEeprom, "EEPROM test failed"},
    {"8086:1229,rev=12,fault=eeprom-checksum", kEeprom, "EEPROM test failed"},
    {"8086:1229,fault=corrupt-frames", kPhyLoopback, kCorrupted},
    {"8086:1229,fault=corrupt-frames", kExternalLoopback, kCorrupted},
    {"8086:1229,fault=drop-frames", kPhyLoopback, kMissing},
    {"8086:1229,plug=0", kExternalLoopback, kMissing},
    {"8086:1229,fault=no-link", kExternalLoopback, "Adapter has no link"},
    {"8086:1229,fault=no-link", kPhyLoopback, kPassed},
    {"8086:1229,fault=dead", kRegisters, "Register test failed"},
    {"8086:1229,fault=dead", kInterrupt, "Interrupt test failed"},
    {"8086:1229,fault=dead", kEeprom, "EEPROM test failed"},
    {"8086:1229,fault=dead", kPhyLoopback, "Timeout Error"},
    {"8086:1229,fault=dead", kExternalLoopback, "Timeout Error"},
    {"8086:1229", kPhyLoopback, kPassed, AccessMode::kDriver, "TenFramesLost", LoseFrames(10)},
    {"8086:1229", kPhyLoopback, kMissing, AccessMode::kDriver, "ElevenFramesLost", LoseFrames(11)},
    {"8086:1229", kExternalLoopback, kPassed, AccessMode::kDriver, "TwoAttemptsLost", LoseFrames(2)},
    {"8086:1229", kExternalLoopback, kMissing, AccessMode::kDriver, "ThreeAttemptsLost", LoseFrames(3)},
    {"8086:1229", kRegisters, kPassed, AccessMode::kDriver, "LastSelfTestPasses",
     [](sim::Machine& machine) { machine.adapter<Model>().FailSelfTests(99); }},
    {"8086:1229", kRegisters, "Resource allocation failed", AccessMode::kDriver, "MemoryAbove4GiB",
     [](sim::Machine& machine) { machine.driver().set_memory_above_4gib(true); }},
    {"8086:1229", kInterrupt, "Resource allocation failed", AccessMode::kDriver, "MemoryRunsOut",
     [](sim::Machine& machine) { machine.driver().FailAllocations(300); }},
};
SELF_TEST_TABLE(FastEthernetFaults, kFaults);

TEST(FastEthernet, ExternalLoopbackNamesTheSpeedThatFailed) {
  sim::Machine machine({"8086:1229"});
  machine.adapter<Model>().frame_faults().set_tamper([](u64 number, auto&) { return number < 10; });
  OpenAdapter open(machine);
  EXPECT_EQ(open.Run(kExternalLoopback), kMissing);
  EXPECT_EQ(open.sentence(), "External Loopback Test failed loopback at 100Mbps.\n");
}

TEST(FastEthernet, ExternalLoopbackStopsWhenCancelled) {
  sim::Machine machine({"8086:1229"});
  u32 cancel = 0;
  machine.adapter<Model>().frame_faults().set_tamper([&](u64, auto&) { return cancel = 1; });
  OpenAdapter open(machine);
  const u32 counts[] = {10, 100};
  char text[CUDL_EXTERNAL_LOOPBACK_TEXT_SIZE];
  EXPECT_EQ(Text(CudlTestExternalLoopback(open.node(), counts, text, &cancel)), "Operator termination");
  EXPECT_STREQ(text, "External Loopback Test cancelled by user during 10Mbps test.\n");
  EXPECT_EQ(machine.adapter<Model>().frame_faults().frame_count(), 1u);
}

TEST(FastEthernet, ExternalLoopbackNeedsAResetThatWorks) {
  sim::Machine machine({"8086:1229"});
  OpenAdapter open(machine);
  open.handle()->Dispatch.ResetAdapter = [](NAL_ADAPTER_HANDLE) { return HardwareFailure(); };
  EXPECT_EQ(open.Run(kExternalLoopback), "Adapter not ready");
}

TEST(FastEthernet, ExternalRunCanUseTheAdaptersOwnSettingsAndCounter) {
  sim::Machine machine({"8086:1229"});
  OpenAdapter open(machine);
  CUDL_TXRX_PARAMETERS params = _CudlExternalLoopbackParameters(5);
  params.UseCudlHardwareStats = true;
  u32 cancel = 0;
  EXPECT_EQ(Text(_CudlI8255xTestExternalLoopback(open.node(), &params, nullptr, 0, nullptr, &cancel)),
            kPassed);
  EXPECT_EQ(open.node()->VuduzStats.PacketsSent, 5u);
  EXPECT_EQ(open.node()->VuduzStats.VerificationSuccess, 5u);
}

TEST(FastEthernet, QuickStatusPhyIsForcedToEachSpeedAndNegotiatesAfterwards) {
  sim::Machine machine({"8086:1229"});
  Model& model = machine.adapter<Model>();
  model.FitPhy(kQuickStatusPhy);
  std::map<u32, u32> framesBySpeed;
  model.frame_faults().set_tamper([&](u64, auto&) { return ++framesBySpeed[model.phy().Speed()]; });
  OpenAdapter open(machine);
  EXPECT_EQ(open.Run(kExternalLoopback), kPassed);
  EXPECT_EQ(framesBySpeed, (std::map<u32, u32>{{10, 10}, {100, 100}}));

  NAL_LINK_STATE state;
  EXPECT_EQ(Text(NalGetLinkState(open.handle(), &state)), kPassed);
  EXPECT_TRUE(state.LinkEstablished);
  EXPECT_EQ(state.LinkSpeedDuplex, NAL_SPEED_100_FULL);
}

TEST(FastEthernet, QuickStatusPhyIsTestedInTheMacWhichLeavesLoopbackAfterwards) {
  sim::Machine machine({"8086:1229,plug=0"});
  Model& model = machine.adapter<Model>();
  model.FitPhy(kQuickStatusPhy);
  model.frame_faults().set_tamper([&](u64, auto&) { return model.InMacLoopback(); });
  OpenAdapter open(machine);
  EXPECT_EQ(open.Run(kPhyLoopback), kPassed);
  EXPECT_EQ(open.node()->VuduzStats.VerificationSuccess, 10'000u);
  EXPECT_FALSE(model.InLoopback());
}

TEST(FastEthernet, SelfTestResultAbove4GiBIsNotAskedFor) {
  sim::Machine machine({"8086:1229"});
  OpenAdapter open(machine);
  machine.driver().set_memory_above_4gib(true);
  EXPECT_EQ(open.Run(kRegisters), "Resource allocation failed");
  EXPECT_EQ(machine.adapter<Model>().self_test_count(), 0u);
  EXPECT_EQ(machine.adapter<Model>().units().Status(), 0);
}

TEST(FastEthernet, ListOfTestsKeepsToItsRoom) {
  sim::Machine machine({"8086:1229"});
  OpenAdapter open(machine);
  std::vector<u32> ids(4);
  u32 count = ids.size();
  EXPECT_EQ(Text(CudlGetSupportedTests(open.node(), &count, ids.data())), kPassed);
  EXPECT_EQ(count, 9u);
  EXPECT_THAT(ids, testing::ElementsAre(1, 3, 4, 12));
}

}  // namespace
