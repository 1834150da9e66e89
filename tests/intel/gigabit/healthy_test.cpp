// Healthy gigabit adapters pass their self-tests, and come out of them as they went in.
#include <algorithm>
#include <cctype>

#include "tests/intel/gigabit/adapters.h"

namespace gigabittest {
namespace {

using inteltest::AccessMode;
using inteltest::Healthy;
using inteltest::kPassed;
using inteltest::SelfTestCase;
using sim::gigabit::Loop;
using enum inteltest::SelfTest;

// Leaves out kPhyLoopback, which GigabitFullLoopback runs on selected adapters and
// GigabitShortLoopback covers with fewer frames on the whole lists.
const std::vector kQuickTests = {kRegisters, kInterrupt, kExternalLoopback, kFifo, kEeprom};

// Direct mode changes how registers and DMA memory are reached, not what is done with them.
const Adapters kInDirectMode = {"8086:100e", "8086:100f", "8086:105e", "8086:108b", "8086:10d3", "8086:10bd"};

// The first list fixes the row type and the others are appended to it. The last one adds a
// revision and a device that the shared lists do not hold.
SELF_TEST_TABLE(GigabitHealthy, Join(Healthy(Join(kEachType, kOtherPhys), kQuickTests),
                                     Healthy(kFibre, {kRegisters, kExternalLoopback}),
                                     Healthy(kInDirectMode, kQuickTests, AccessMode::kDirect),
                                     Healthy({"8086:1000,rev=2", "8086:1009"}, kQuickTests)));

// One adapter for each routine that sets a loopback up.
SELF_TEST_TABLE(
    GigabitFullLoopback,
    Join(Healthy({"8086:1000", "8086:1004", "8086:100e", "8086:105e", "8086:105f", "8086:10d3", "8086:1096",
                  "8086:1049", "8086:104c", "8086:10ea", "8086:10ef", "8086:10a7", "8086:10a9"},
                 {kPhyLoopback}),
         Healthy({"8086:100f"}, {kPhyLoopback}, AccessMode::kDirect),
         // No routine loops a fibre 82544.
         std::vector<SelfTestCase>{{"8086:1009", kPhyLoopback, "Error setting up loopback mode"}}));

// The type of run is taken from one loopback routine, so the others can be stored only while they
// share its signature. The loop is where the model must have seen the frames turn back.
struct LoopbackCase {
  std::string adapter;
  decltype(&CudlTestPhyLoopback) run;
  Loop loop;
  AccessMode mode = AccessMode::kDriver;
};

// GoogleTest wants unique names of letters, digits and underscores. "8086:10c9,media=fibre"
// becomes "8086_10c9_media_fibre", and the suffixes part rows with the same adapter: 8086:105e
// appears with both the MAC and the PHY routine.
std::string Describe(const LoopbackCase& row) {
  std::string name = row.adapter + (row.run == CudlTestMacLoopback ? "_Mac" : "") +
                     (row.mode == AccessMode::kDirect ? "_direct" : "");
  // The character is taken as unsigned because isalnum is undefined for negative values.
  std::ranges::replace_if(
      name, [](unsigned char c) { return std::isalnum(c) == 0; }, '_');
  return name;
}

void PrintTo(const LoopbackCase& row, std::ostream* out) { *out << Describe(row); }

// Gives 46 rows: three for the MAC routine, 37 for the joined lists and six in direct mode.
std::vector<LoopbackCase> LoopbackCases() {
  std::vector<LoopbackCase> rows = {{"8086:105e", CudlTestMacLoopback, Loop::kMac},
                                    {"8086:1098", CudlTestMacLoopback, Loop::kMac},
                                    {"8086:10bd", CudlTestMacLoopback, Loop::kKumeran}};
  for (const std::string& adapter : Join(kEachType, kOtherPhys, kFibre)) {
    // An adapter unknown to the model makes value() throw, rather than dropping out of the table
    // unnoticed.
    const auto device = sim::gigabit::FindDevice(sim::ParseAdapter(adapter, 0)).value();
    // The medium picks the routine, but the PHY decides the expected loop, so the two are worked
    // out separately.
    rows.push_back({adapter,
                    device.media == sim::gigabit::Media::kFibre ? CudlTestTcvrLoopback : CudlTestPhyLoopback,
                    device.phy != nullptr ? Loop::kPhy : Loop::kTransceiver});
  }
  for (const std::string& adapter : kInDirectMode) {
    rows.push_back({adapter, CudlTestPhyLoopback, Loop::kPhy, AccessMode::kDirect});
  }
  return rows;
}

class GigabitShortLoopback : public testing::TestWithParam<LoopbackCase> {};

// The connector is empty, so that only the loopback can bring a frame back. The count takes every
// ring around more than once.
TEST_P(GigabitShortLoopback, EveryFrameTurnsBackInside) {
  constexpr u64 kFrames = 300;
  const LoopbackCase& row = GetParam();
  sim::Machine machine({row.adapter + ",fault=no-link"});
  auto& model = ModelOf(machine);
  {
    // The adapter lives in this inner block so that it is closed before the last two checks, which
    // look at what it leaves behind in the model.
    inteltest::OpenAdapter adapter(machine, row.mode);
    u32 cancel = 0;
    const auto parameters = _CudlRandomFrameParameters(kFrames, 64, 4096);
    // A failed run ends the test here, since the counts below mean something only after a pass.
    ASSERT_EQ(inteltest::Text(row.run(adapter.node(), nullptr, 0, nullptr, &cancel, parameters)), kPassed);

    EXPECT_EQ(adapter.node()->VuduzStats.VerificationSuccess, kFrames);
    // The model's count is independent of the tool's: together they show that 300 frames came in
    // and that all 300 were verified.
    EXPECT_EQ(model.data_path().frames_received(), kFrames);
    EXPECT_EQ(model.data_path().last_loop(), row.loop);
    // The number of queues is asked of the adapter, and a queue that carried no frame fails by its
    // number.
    for (u32 queue = 0; queue < NalGetTxQueueCount(adapter.handle()); ++queue) {
      EXPECT_GT(model.data_path().frames_sent(queue), 0U) << "queue " << queue;
    }
  }
  // Checked after closing: a loop still set would cut the port off from its connector, and a
  // semaphore still held could block its next user.
  EXPECT_EQ(model.port().ActiveLoop(), Loop::kNone);
  EXPECT_FALSE(model.semaphores().AnyHeld());
}

INSTANTIATE_TEST_SUITE_P(, GigabitShortLoopback, testing::ValuesIn(LoopbackCases()),
                         [](const auto& row) { return Describe(row.param); });

}  // namespace
}  // namespace gigabittest
