// A host that stays up: round after round of the component's whole life, in one process.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/zelcommon/files.h"
#include "sim/machine.h"
#include "tests/endurance/heap_in_use.h"
#include "tests/support/component.h"

namespace {

constexpr int kRounds = 1000;
constexpr int kSelfTestInterval = 50;
// A few blocks whose size depends on timing come and go between rounds. A 16-byte object kept in
// each round adds sixteen times as much over the rounds.
constexpr size_t kHeapSlackBytes = 1024;

struct Usage {
  // What is in use, whether or not anything still points to it.
  size_t heapBytes = endurance::HeapBytesInUse();
  size_t descriptors = ListDirectory("/proc/self/fd").size();
  size_t threads = ListDirectory("/proc/self/task").size();
};

const support::Attributes kSettings = {{"persistentFilename", "state"}};

// Starts from a new component: a reloaded one keeps its devices, and every `id` adds to them.
void Round(bool withSelfTests) {
  std::filesystem::remove("state");
  {
    const host::Session session(support::LibraryPath(), kSettings);
    session.Execute("<id/>");
    ASSERT_EQ(session.RunTest("eth0", "linkTest").state, "passed");
    ASSERT_EQ(session.RunTest("eth1", "MACRangeTest", {{"retries", "0"}}).message, "File not found");
  }
  if (!withSelfTests) return;
  const host::Session reloaded(support::LibraryPath(), kSettings);
  ASSERT_EQ(reloaded.RunTest("eth0", "InterruptTest").state, "passed");
  ASSERT_EQ(reloaded.RunTest("eth1", "MACRegTest").state, "passed");
}

TEST(Endurance, AThousandRoundsLeaveDescriptorsAndMemoryFlat) {
  sim::Machine machine({"8086:10fb,ip=none", "14e4:1639,ip=none"});
  // Unloading the library between rounds would free whatever its globals gather.
  const host::Library keptLoaded(support::LibraryPath());

  // Tables that are built at their first use are no growth.
  for (int round = 0; round < 2; ++round) ASSERT_NO_FATAL_FAILURE(Round(true));
  const Usage before;
  for (int round = 1; round <= kRounds; ++round)
    ASSERT_NO_FATAL_FAILURE(Round(round % kSelfTestInterval == 0)) << "in round " << round;
  const Usage after;

  EXPECT_EQ(after.descriptors, before.descriptors);
  EXPECT_EQ(after.threads, before.threads);
  EXPECT_LE(after.heapBytes, before.heapBytes + kHeapSlackBytes);
  EXPECT_TRUE(machine.driver().Leftovers().empty());
}

}  // namespace
