// The self-tests on healthy and on broken adapters.
#include "intel/adapters/module3/ixgbe_queues.h"
#include "tests/intel/module3/bench.h"

namespace {
// Counts the nothrow allocations that may still succeed; -1 switches the failure off. Set to 500,
// it lets 500 through, fails the 501st and is then -1 again, so one setting causes one failure.
int g_allocations_until_failure = -1;
}

// Lets a test fail one of the allocations that the Intel layers check.
void* operator new(size_t size, const std::nothrow_t& /*tag*/) noexcept {
  // The order matters: at -1 the first condition stops the decrement, and at 0 the decrement
  // leaves -1. Plain new does not come through here, so the strings and vectors of the tests are
  // not counted.
  if (g_allocations_until_failure >= 0 && g_allocations_until_failure-- == 0) return nullptr;
  return operator new(size);
}

namespace module3test {
namespace {

using inteltest::AccessMode;
using inteltest::Healthy;
using inteltest::SelfTestCase;
using enum SelfTest;

const std::string kRegisterFailure = "Register test failed";
const std::string kInterruptFailure = "Interrupt test failed";
const std::string kFifoFailure = "FIFO test failed";
const std::string kEepromFailure = "EEPROM test failed";
const std::string kUnconfigured = "EEPROM is unconfigured";
const std::string kLostFrame = "Expected packet was not received";
const std::string kBadFrame = "Packet failed validation";
const std::string kNoLoopback = "Error setting up loopback mode";
const std::string kNotImplemented = "Not Implemented";
const std::string kNoMemory = "Resource allocation failed";

// The lambda keeps its own copy of `prepare`, because the row is run after this call has returned.
// The label becomes part of the case name and so keeps apart rows that share adapter and test.
SelfTestCase With(const std::string& adapter, const std::string& label, Preparation prepare, SelfTest test,
                  const std::string& expected) {
  return {adapter,  test,
          expected, AccessMode::kDriver,
          label,    [prepare](sim::Machine& machine) { prepare(machine.adapter<Model>()); }};
}

// Changes one EEPROM word, and keeps the checksum right.
Preparation Word(u32 index, u16 value) {
  // Sealing has to follow the write. With a stale checksum the row could not show that the word's
  // content alone is what the test objects to.
  return [=](Model& hardware) {
    hardware.nvm().eeprom().words()[index] = value;
    hardware.nvm().Seal();
  };
}

SELF_TEST_TABLE(Module3Healthy, Healthy({k82598, k82598Revision0, k82598Copper, k82598Sfp, k82599,
                                         k82599 + ",rev=0", k82599Copper, k82599Sfp, k82599Prototype, kX540},
                                        {kRegisters, kInterrupt, kEeprom}));
SELF_TEST_TABLE(Module3HealthyFifo, Healthy({k82598, k82599, kX540}, {kFifo}));
// Without a plug a frame can come back only through the loopback that is being tested.
SELF_TEST_TABLE(Module3HealthyLoopback,
                Healthy({k82598Revision0 + ",plug=0", k82599Sfp + ",plug=0"}, {kPhyLoopback}));
SELF_TEST_TABLE(Module3HealthyDirect,
                Healthy({k82598, k82599}, {kRegisters, kInterrupt, kEeprom}, AccessMode::kDirect));

// No row here carries a fault: the outcome follows from what the adapter is. The virtual function
// gets a different answer from each test, and its interrupt test turns from "Not Implemented" into
// a failure only when the adapter is dead, as a row in Faults() shows.
const std::vector<SelfTestCase> kLimits = {
    {k82598, kExternalLoopback, kNotImplemented},
    {k82599, kExternalLoopback, kNotImplemented},
    With(
        k82599Copper, "unknown PHY", [](Model& m) { m.port().FitPhy(0x12345670); }, kPhyLoopback,
        kNotImplemented),
    {k82599Prototype, kPhyLoopback, kNoLoopback},
    {kVirtualFunction, kRegisters, kRegisterFailure},
    {kVirtualFunction, kInterrupt, kNotImplemented},
    {kVirtualFunction, kPhyLoopback, kNoLoopback},
    {kVirtualFunction, kFifo, kFifoFailure},
    {kVirtualFunction, kEeprom, kEepromFailure},
};
SELF_TEST_TABLE(Module3Limits, kLimits);

// Builds 13 rows for single faults, then 12 for each of three adapters, 49 in all.
std::vector<SelfTestCase> Faults() {
  std::vector<SelfTestCase> rows = {
      With(
          k82598, "cause 31 stuck", [](Model& m) { m.interrupts().BreakCauses(1u << 31); }, kInterrupt,
          kInterruptFailure),
      With(
          k82599, "cause 19 stuck", [](Model& m) { m.interrupts().BreakCauses(1u << 19); }, kInterrupt,
          kInterruptFailure),
      {kVirtualFunction + ",fault=dead", kInterrupt, kInterruptFailure},
      With(
          k82599, "last transmit dword",
          [](Model& m) {
            // 160 * 256 dwords are 160 KB, so this is dword 40959, the last one. It loses bit 1; a
            // test that stopped one dword early would pass.
            m.transmit_buffer().BreakDword(160 * 256 - 1, [](u32 value) { return value & ~2u; });
          },
          kFifo, kFifoFailure),
      // A fault that only the walking bits show.
      With(
          k82598, "shorted bits",
          [](Model& m) {
            // Only the value 1 comes back changed, as 0x101. Patterns that fill the whole dword
            // are stored correctly and would miss it.
            m.receive_buffer().BreakDword(9, [](u32 value) { return value == 1 ? 0x101 : value; });
          },
          kFifo, kFifoFailure),
      With(
          kX540, "no correction", [](Model& m) { m.receive_buffer().BreakEcc(); }, kFifo, kFifoFailure),
      With(k82599, "wrong size word", Word(0, 0x0540), kEeprom, kUnconfigured),
      With(k82599, "no signature", Word(0, 0x0680), kEeprom, kUnconfigured),
      With(
          k82599, "not loaded", [](Model& m) { m.registers().StickBits(model::reg::kEec, 1 << 8, 0); },
          kEeprom, kEepromFailure),
      // The word is 0, so leaving it out would not change the sum.
      With(
          k82598, "unreadable word",
          [](Model& m) {
            m.nvm().set_read_hangs([](u32 word) { return word == model::Nvm::kPcieSection + 1; });
          },
          kEeprom, kEepromFailure),
      With(
          k82599, "stalled", [](Model& m) { m.data_path().set_stalled(true); }, kPhyLoopback,
          "Transmit packet timed out"),
      With(
          k82598Revision0, "stalled", [](Model& m) { m.data_path().set_stalled(true); }, kPhyLoopback,
          kLostFrame),
      With(
          k82599, "firmware keeps the analog block",
          [](Model& m) { m.registers().StickBits(model::reg::kResources, 8 << 5, 8 << 5); }, kPhyLoopback,
          kNoLoopback),
  };
  // These faults are part of the adapter's description, so the rows need neither label nor
  // preparation. A live X540 gets as far as judging the returned frame, but a dead one answers the
  // loopback test with "Not Implemented", unlike the other two.
  for (const std::string& adapter : {k82598, k82599Sfp, kX540}) {
    const std::string with = adapter + ",fault=";
    rows.insert(rows.end(),
                {{with + "stuck-register", kRegisters, kRegisterFailure},
                 {with + "stuck-fifo", kFifo, kFifoFailure},
                 {with + "no-interrupt", kInterrupt, kInterruptFailure},
                 {with + "eeprom-checksum", kEeprom, kEepromFailure},
                 {with + "unwritable-nvm", kEeprom, kPassed},  // the test only reads
                 {with + "corrupt-frames", kPhyLoopback, kBadFrame},
                 {with + "drop-frames", kPhyLoopback, kLostFrame},
                 {with + "dead", kRegisters, kRegisterFailure},
                 {with + "dead", kInterrupt, kInterruptFailure},
                 {with + "dead", kFifo, kFifoFailure},
                 {with + "dead", kEeprom, kEepromFailure},
                 {with + "dead", kPhyLoopback, adapter == kX540 ? kNotImplemented : kNoLoopback}});
  }
  return rows;
}
SELF_TEST_TABLE(Module3Faults, Faults());

TEST(Module3Registers, TheFailingRegisterIsNamed) {
  Bench bench(k82599 + ",fault=stuck-register");
  // The status text does not say which register failed, so the run has to come first and leave the
  // number behind.
  EXPECT_EQ(bench.open.Run(kRegisters), kRegisterFailure);
  EXPECT_EQ(bench.open.failing_register(), Model::kStuckRegister);
}

TEST(Module3Registers, AScriptThatLacksALineIsNotAPass) {
  Bench bench(k82599);
  // Armed only once the bench is open, so the allocations of the opening do not count. The
  // register test must make more than 500 nothrow allocations; with fewer, the failure would stay
  // armed for a later test.
  g_allocations_until_failure = 500;
  EXPECT_EQ(Text(bench.node->FunctionPointers.CudlFuncTestAdapterRegisters(bench.node, nullptr, nullptr)),
            kNoMemory);
}

TEST(Module3Interrupt, AMissingMessagePageIsNotAPass) {
  Bench bench(k82599);
  bench.Reset();
  // Set after the opening and the reset, so the failure can only come from the interrupt test
  // itself.
  bench.machine.driver().FailAllocations(0);
  EXPECT_EQ(bench.open.Run(kInterrupt), kNoMemory);
}

TEST(Module3Lifecycle, RunningOutOfDmaMemoryFailsTheTestAndLeavesNothingBehind) {
  // In the pool, among the transmit rings, and among the receive buffers.
  for (const u64 allocations : {0, 70, 140}) {
    // Each count gets a bench of its own. That nothing is left behind is checked when the bench
    // goes, at the end of each pass.
    Bench bench(k82598);
    bench.machine.driver().FailAllocations(allocations);
    EXPECT_EQ(bench.open.Run(kEeprom), kNoMemory);
    EXPECT_EQ(Text(NalStartAdapter(bench.adapter)), kNoMemory);
    // After the failed start there are no rings to work on, and both calls must say so instead of
    // reporting success.
    EXPECT_EQ(NalSetReceiveUnit(bench.adapter, true), ResourceUnavailable());
    EXPECT_EQ(_NalIxgbeSetupReceiveStructuresPerQueue(bench.adapter, 0), ResourceUnavailable());
  }
}

TEST(Module3SupportedTests, TheListFollowsTheControllerAndTheRoom) {
  const std::pair<std::string, u32> counts[] = {
      {k82599, 35}, {"8086:10f7", 34}, {k82598, 19}, {k82598Copper, 20}};
  for (const auto& [adapter, expected] : counts) {
    Bench bench(adapter);
    std::vector<u32> ids(CUDL_MAX_TESTS);
    // The count goes in as the room in the array and comes back as the number of entries written.
    u32 count = ids.size();
    const auto list = bench.node->FunctionPointers.CudlFuncGetSupportedTests;
    EXPECT_EQ(list(bench.node, &count, ids.data()), NAL_SUCCESS);
    EXPECT_EQ(count, expected) << adapter;

    // The assignment inside the argument sets both the array's size and the room passed in. A list
    // that is too long is cut to its first four entries, and the call still succeeds.
    ids = std::vector<u32>(count = 4);
    EXPECT_EQ(list(bench.node, &count, ids.data()), NAL_SUCCESS);
    EXPECT_EQ(count, 4u);
    EXPECT_THAT(ids, testing::ElementsAre(1, 3, 4, 12));
  }
}

}  // namespace
}  // namespace module3test
