// The wake-on-LAN test, with hooks that work.
#include <gmock/gmock.h>
#include <sys/mount.h>

#include "platform/zelcommon/files.h"
#include "sim/machine.h"
#include "tests/support/component.h"
#include "tests/support/planted.h"
#include "tests/support/scratch.h"

namespace {

class WakeOnLan : public testing::Test {
 protected:
  support::TestResult RunWol() { return component.Run("eth0", "WOLTest"); }
  static std::string State() { return ReadWholeFile("nicstate.ini").value_or("no file"); }

  sim::Machine machine{"15b3:1003,mac=00:1a:2b:3c:4d:5e"};
  support::Component component{{}, support::BuildPath("lib/liblanprobe_scripted_wol.so")};
};

TEST_F(WakeOnLan, OnlyTheRunAfterThePowerDownPasses) {
  sim::WriteFile("./nicstate.ini", "PowerDowns");
  EXPECT_FALSE(RunWol().Passed());
  EXPECT_EQ(State(), "PowerDown");
  EXPECT_EQ(ReadWholeFile("requests"),
            "waker:65213|OK for Wake Up??? MAC=001A2B3C4D5E Delay=5 Retry=5 Wait=30|OK for Wake Up!!!");

  EXPECT_TRUE(RunWol().Passed());
  EXPECT_EQ(State(), " ");
  EXPECT_FALSE(RunWol().Passed());
}

TEST_F(WakeOnLan, FailingHookLeavesNoPowerDownBehind) {
  const struct {
    const char *hook, *error, *state;
  } cases[] = {
      {"find", "WOL server not found", "no file"},
      {"send", "Could not send wake-up request", "SendingRequest"},
      {"shutdown", "Could not shutdown system", " "},
  };
  for (const auto& [hook, error, state] : cases) {
    const support::ScopedVariable failing("FAILING_HOOK", hook);
    EXPECT_THAT(RunWol().xml.GetXmlString(), testing::HasSubstr(error));
    EXPECT_EQ(State(), state);
  }
}

// Someone who shares the working directory puts a link or a FIFO under the state's name. Through the
// link the run would find a power-down that never happened; it stops before asking for a wake-up.
TEST_F(WakeOnLan, PlantedStateIsRefusedAndWhatItLeadsToIsKept) {
  for (const support::Plant plant : support::ForeignPlants()) {
    const support::PlantedName planted("nicstate.ini", plant, "PowerDown");
    const support::Deadline deadline(60);
    const support::TestResult result = RunWol();
    EXPECT_EQ(result.message, "Could not read state") << planted.Describe();
    EXPECT_THAT(result.detail,
                testing::MatchesRegex("nicstate.ini: a (link that belongs to another user|FIFO)"));
    EXPECT_EQ(ReadWholeFile("requests"), std::nullopt) << planted.Describe();
    EXPECT_TRUE(planted.LeadsWhereItDid()) << planted.Describe();
    EXPECT_TRUE(planted.StandsUnderItsName()) << planted.Describe();
  }
}

// A site keeps the state as a link to a copy elsewhere: the state is read and written there.
TEST_F(WakeOnLan, StateKeptAsTheSitesOwnLinkIsReadAndWrittenWhereItLeads) {
  const support::PlantedName planted("nicstate.ini", support::Plant::kDanglingLink);
  EXPECT_FALSE(RunWol().Passed());
  EXPECT_EQ(ReadWholeFile(planted.Target()), "PowerDown");
  EXPECT_TRUE(RunWol().Passed());
  EXPECT_EQ(ReadWholeFile(planted.Target()), " ");
  EXPECT_TRUE(planted.StandsUnderItsName());
}

TEST_F(WakeOnLan, StateThatCannotBeWrittenFails) {
  sim::WriteFile("./nicstate.ini", "PowerDown");
  ASSERT_EQ(mount("nicstate.ini", "nicstate.ini", nullptr, MS_BIND, nullptr),
            0);  // Now it cannot be replaced.
  EXPECT_EQ(RunWol().message, "Could not read state");

  sim::WriteFile("./nicstate.ini", " ");
  EXPECT_EQ(RunWol().message, "Could not write state");
  EXPECT_EQ(ReadWholeFile("requests"), std::nullopt);
}

}  // namespace
