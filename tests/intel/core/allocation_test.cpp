// Every family's self-tests on a machine whose DMA memory runs out: a test that needs memory and gets
// none says so, and one that needs none is not blamed for it.
#include "tests/intel/support/selftest.h"

namespace inteltest {
namespace {

using enum SelfTest;

constexpr char kNoMemory[] = "Resource allocation failed";
constexpr char kNotImplemented[] = "Not Implemented";

// What each self-test says, in the order of kAllSelfTests, when every DMA allocation fails but the
// first, the driver's record of the adapter.
struct Family {
  std::string adapter;
  std::vector<std::string> outcomes;
};

const Family kFamilies[] = {
    // The 82542 and the PCH fire their interrupt causes without a message page.
    {"8086:1000", {kNoMemory, kPassed, kNoMemory, kNoMemory, kNoMemory, kNoMemory}},
    {"8086:105e", {kNoMemory, kNoMemory, kNoMemory, kNoMemory, kNoMemory, kNoMemory}},
    {"8086:10c9", {kNoMemory, kNoMemory, kNoMemory, kNoMemory, kNoMemory, kNoMemory}},
    {"8086:10ea", {kNoMemory, kPassed, kNoMemory, kNoMemory, kNoMemory, kNoMemory}},
    // The 10/100 family takes its rings when it is opened.
    {"8086:1229", {kNoMemory, kNoMemory, kNoMemory, kNoMemory, kNoMemory, kNoMemory}},
    {"8086:1048", {kNoMemory, kPassed, kNotImplemented, kNotImplemented, kNoMemory, kNoMemory}},
    {"8086:10c6", {kNoMemory, kNoMemory, kNoMemory, kNotImplemented, kNoMemory, kNoMemory}},
    {"8086:10f8", {kNoMemory, kNoMemory, kNoMemory, kNotImplemented, kNoMemory, kNoMemory}},
};

std::vector<SelfTestCase> WithoutMemory() {
  std::vector<SelfTestCase> rows;
  for (const Family& family : kFamilies) {
    for (size_t i = 0; i < kAllSelfTests.size(); ++i) {
      rows.push_back({family.adapter, kAllSelfTests[i], family.outcomes[i], AccessMode::kDriver, "NoMemory",
                      [](sim::Machine& machine) { machine.driver().FailAllocations(1); }});
    }
  }
  return rows;
}
SELF_TEST_TABLE(AllocationFailure, WithoutMemory());

// Memory that runs out part of the way: after the transmit pool and rings of an 82571 (its receive
// ring is refused), and a single refusal among them.
auto Refuse(u64 skip, u64 count) {
  return [=](sim::Machine& machine) { machine.driver().FailAllocations(skip, count); };
}
const std::vector<SelfTestCase> kPartWay = {
    {"8086:105e", kPhyLoopback, kNoMemory, AccessMode::kDriver, "NoReceiveRing", Refuse(72, 1000)},
    {"8086:105e", kExternalLoopback, kNoMemory, AccessMode::kDriver, "NoReceiveRing", Refuse(72, 1000)},
    {"8086:105e", kRegisters, kNoMemory, AccessMode::kDriver, "OneRingRefused", Refuse(69, 1)},
    {"8086:105e", kExternalLoopback, kNoMemory, AccessMode::kDriver, "OneRingRefused", Refuse(69, 1)},
    // The loopback's own start tries again after its reset, and gets the ring.
    {"8086:105e", kPhyLoopback, kPassed, AccessMode::kDriver, "OneRingRefused", Refuse(69, 1)},
    // A pool of eight buffers is enough.
    {"8086:1000", kEeprom, kPassed, AccessMode::kDriver, "SmallPool", Refuse(9, 1)},
    {"8086:1000", kFifo, kNoMemory, AccessMode::kDriver, "TinyPool", Refuse(3, 1)},
};
SELF_TEST_TABLE(PartialAllocationFailure, kPartWay);

}  // namespace
}  // namespace inteltest
