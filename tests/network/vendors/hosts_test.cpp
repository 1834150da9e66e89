// The self-tests that run programs, in hosts of the kinds that daemons and test executives are: each with a
// second thread, and a way of its own with SIGCHLD and its children (hosts/threaded_host.cpp).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/network/vendors/vendormachine.h"
#include "tests/support/paths.h"
#include "tests/support/program.h"

namespace {

using testing::HasSubstr;
using testing::MatchesRegex;
using testing::Not;

// A test's line: "TEST STATE SECONDS[ MESSAGE|DETAIL][ own=... called=... others=...]".
struct Line {
  std::string test, state, rest;
  double seconds = 0;
};

// The host's lines, and the modules loaded after it.
struct Outcome {
  std::vector<Line> lines;
  std::string modules;
};

// Runs the host on a simulated machine with the adapter: `runs` times each of the tests. `setup` is shell
// that comes first, such as a limit; the machine is given up after a minute.
Outcome RunHost(const std::string& adapter, const std::string& way, int runs,
                const std::vector<std::string>& tests, const std::string& setup = "") {
  std::vector<std::string> command = {
      "timeout",
      "-s",
      "KILL",
      "60",
      support::SimPath(),
      "--adapter",
      adapter,
      "--",
      "sh",
      "-c",
      setup + "\"$0\" \"$@\"; status=$?; echo modules: $(lsmod | tail -n +2 | cut -d' ' -f1); exit $status",
      support::BuildPath("test-bin/threaded-host"),
      way,
      "eth0",
      std::to_string(runs)};
  command.insert(command.end(), tests.begin(), tests.end());
  const support::ProgramResult result = support::RunProgram(command);
  EXPECT_EQ(result.status, 0) << adapter << " " << way << "\n" << result;
  Outcome outcome;
  std::istringstream out(result.out);
  for (std::string text; std::getline(out, text);) {
    if (text.starts_with("modules:")) outcome.modules = text;
    Line line;
    std::istringstream words(text);
    if (!(words >> line.test >> line.state >> line.seconds) || !line.test.ends_with("Test")) continue;
    std::getline(words >> std::ws, line.rest);
    outcome.lines.push_back(line);
  }
  EXPECT_EQ(outcome.lines.size(), runs * tests.size()) << adapter << " " << way << "\n" << result;
  return outcome;
}

// The tests that run programs, and each one's failure on a faulty adapter.
struct Bench {
  std::string adapter;
  std::vector<std::string> tests;
  std::vector<std::string> failures;
};
const Bench kBroadcom = {kBnx2Adapter, {"ExtLoopbackTest"}, {"Loopback test failed"}};
const Bench kNetXen = {kNetXenAdapter,
                       {"MACRegTest", "InterruptTest", "EEPROMTest", "ExtLoopbackTest"},
                       {"NetXen MAC Register test failed", "NetXen Interrupt test failed",
                        "NetXen EEPROM test failed", "NetXen External loopback test failed"}};

// A host that reaps every child from a handler, ignores SIGCHLD, keeps no zombies, or waits for any child
// in a thread: each program's end still reaches its test, sound or faulty.
void ExpectVerdictsUnderEveryWay(const Bench& bench) {
  for (const char* way : {"plain", "reap", "ignore", "nocldwait", "wait"}) {
    for (const bool sound : {true, false}) {
      const std::string adapter = bench.adapter + (sound ? "" : ",fault=vendor-test");
      for (const Line& line : RunHost(adapter, way, 2, bench.tests).lines) {
        const size_t test = std::ranges::find(bench.tests, line.test) - bench.tests.begin();
        ASSERT_LT(test, bench.tests.size());
        const std::string expected = sound ? "passed" : "failed " + bench.failures[test] + "|";
        EXPECT_EQ(line.state + (line.rest.empty() ? "" : " " + line.rest), expected)
            << adapter << " " << way << " " << line.test;
      }
    }
  }
}

TEST(Hosts, HoweverTheHostTakesItsChildrenBroadcomsProgramGivesItsVerdict) {
  ExpectVerdictsUnderEveryWay(kBroadcom);
}

TEST(Hosts, HoweverTheHostTakesItsChildrenNetXensProgramGivesItsVerdict) {
  ExpectVerdictsUnderEveryWay(kNetXen);
}

TEST(Hosts, AHostsOwnChildKeepsItsStatusAndItsHandlerHearsOfNoOther) {
  for (const Bench& bench : {kBroadcom, kNetXen}) {
    for (const Line& line : RunHost(bench.adapter, "own-child", 2, bench.tests).lines) {
      EXPECT_EQ(line.state, "passed") << line.test;
      EXPECT_EQ(line.rest, "own=7 called=1 others=0") << line.test;
    }
  }
}

// Workers forked without exec hold whatever descriptors the host had at that moment, for as long as they
// live; pipes that are slow to make give them the time to come between.
TEST(Hosts, WorkersThatTheHostForksHoldUpNoTest) {
  const std::string slowPipes =
      "export LD_PRELOAD=\"$LD_PRELOAD:" + support::BuildPath("lib/libsystem_changes.so") +
      "\" LANPROBE_SLOW_PIPES_MS=20; ";
  for (const char* way : {"fork", "fork-lasting"}) {
    for (const auto& [adapter, test] : {std::pair<std::string, std::string>{"8086:105e", "MACRegTest"},
                                        {kBnx2Adapter, "ExtLoopbackTest"}}) {
      for (const Line& line : RunHost(adapter, way, 2, {test}, slowPipes).lines) {
        EXPECT_EQ(line.state, "passed") << adapter << " " << way;
        EXPECT_LT(line.seconds, 5) << adapter << " " << way;
      }
    }
  }
}

// A host whose own descriptors leave too few for a start: the machine's failure, which names the program,
// what was refused and why, and the adapter goes back to its driver.
TEST(Hosts, AStartThatTheMachineRefusedIsNamedAndNotPutDownToTheAdapter) {
  for (const Bench& bench : {kBroadcom, kNetXen}) {
    const Outcome outcome = RunHost(bench.adapter, "crowded", 1, bench.tests);
    for (const Line& line : outcome.lines) {
      EXPECT_EQ(line.state, "failed") << line.test;
      EXPECT_THAT(line.rest,
                  MatchesRegex("Program could not be started\\|[a-z]+: [a-z ]+: Too many open files "
                               "\\(at most [0-9]+ a process\\)"))
          << line.test;
    }
    EXPECT_THAT(outcome.modules, Not(HasSubstr("b06kdiag")));
    if (bench.adapter == kBnx2Adapter) {
      EXPECT_THAT(outcome.modules, HasSubstr(" bnx2"));
    }
  }
}

// A host started by unshare --pid without --fork makes its children in a process namespace of their own,
// where it may make no thread. The component makes its processes in the host's namespace: where the host
// may enter that, the tests run as anywhere; where it may not (the machine's first namespace, here), no
// program is started, and the adapter keeps its driver.
TEST(Hosts, AHostWhoseChildrenGoToANewProcessNamespaceRunsItsProgramsInItsOwn) {
  for (const Bench& bench : {kBroadcom, kNetXen}) {
    const std::string& test = bench.tests.back();
    for (const bool mayEnter : {true, false}) {
      std::vector<std::string> command = {support::SimPath(), "--adapter", bench.adapter, "--"};
      if (mayEnter) command.insert(command.end(), {"unshare", "--pid", "--fork"});
      // The leak checker's own process would be the namespace's first.
      command.insert(command.end(),
                     {"sh", "-c",
                      "ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0 unshare --pid \"$0\" run eth0 " + test +
                          " retries=0; lsmod",
                      support::HostPath()});
      const support::ProgramResult result = support::RunProgram(command);
      const std::string verdict =
          mayEnter
              ? " +passed +[0-9:.]+"
              : " +failed +[0-9:.]+  Program could not be started \\([a-z./]+: no process could be made for "
                "it in the host's process namespace, and one in the namespace of the host's children would "
                "take that down when it ended: Operation not permitted\\)";
      EXPECT_THAT(result.out, MatchesRegex("(.*\n)*" + test + verdict + "\n(.*\n)*")) << mayEnter << result;
      EXPECT_THAT(result.out, Not(HasSubstr("b06kdiag"))) << mayEnter;
      if (bench.adapter == kBnx2Adapter) {
        EXPECT_THAT(result.out, HasSubstr("\nbnx2 ")) << mayEnter;
      }
    }
  }
}

}  // namespace
