// lanprobe-host, as a user runs it. Most tests load the sample component (tests/framework/sample),
// which lies beside a copy of the program; the others load the product, on the simulated machine to test.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/zelcommon/files.h"
#include "tests/support/paths.h"
#include "tests/support/program.h"
#include "tests/support/scratch.h"

namespace {

using support::ProgramResult;
using testing::HasSubstr;
using testing::MatchesRegex;
using testing::Not;

// With Ctrl-C and quit at their defaults, whatever this process was given: the host keeps them ignored.
ProgramResult Host(std::vector<std::string> arguments, const std::string& input = "") {
  arguments.insert(arguments.begin(),
                   {"env", "--default-signal=INT,QUIT", support::BuildPath("sample/bin/lanprobe-host")});
  return support::RunProgram(arguments, input);
}

// Runs the product's host as a terminal runs a job in the foreground, in a session and process group of its
// own, with the signals' default dispositions, on a simulated machine in real time. The `program` (a
// stand-in) does `action` first where the shell condition `when` holds of its arguments; from then on each of
// the `signals` goes to the host's whole group, as the terminal's keys would send it. The words of `launch`,
// if any, come before the host's: a program that runs it. A host whose pid the launch writes to /tmp/job is
// waited for too. The output is the status, the host's results, the modules loaded at the end, and whether
// the slowed program outlived the host.
struct Interruption {
  std::string adapter, program, when, action, signals;
  std::vector<std::string> launch = {};
};
ProgramResult Interrupt(const Interruption& how, std::vector<std::string> arguments,
                        const std::string& input = "") {
  constexpr char kScript[] = R"sh(
      program=$1 when=$2 action=$3 signals=$4; shift 4
      sed -i "2i if $when; then cut -d' ' -f4 /proc/self/stat >/tmp/slowed; $action; fi" "$program"
      exec 3<&0; env --default-signal=INT,QUIT setsid "$@" >/tmp/out 2>/tmp/err <&3 & host=$!
      while [ ! -e /tmp/slowed ] && kill -0 $host; do sleep 0.02; done
      for signal in $signals; do /bin/kill -s $signal -- -$host; sleep 0.2; done
      wait $host; echo "status $?"; cat /tmp/out /tmp/err >&2
      while [ -e /tmp/job ] && kill -0 "$(cat /tmp/job)" 2>/dev/null; do sleep 0.05; done
      cat /tmp/out; echo "modules:" $(lsmod | tail -n +2 | cut -d' ' -f1)
      slowed=$(cat /tmp/slowed)
      for attempt in $(seq 50); do kill -0 $slowed 2>/dev/null && sleep 0.02; done
      if kill -0 $slowed 2>/dev/null; then echo "left running"; fi)sh";
  std::vector<std::string> command = {
      support::SimPath(), "--real-time", "--adapter", how.adapter, "--", "sh", "-c", kScript, "sh",
      how.program,        how.when,      how.action,  how.signals};
  command.insert(command.end(), how.launch.begin(), how.launch.end());
  command.push_back(support::HostPath());
  command.insert(command.end(), arguments.begin(), arguments.end());
  return support::RunProgram(command, input);
}

// A program on a pseudo-terminal, as a shell runs a job in the foreground: in a session of its own, whose
// controlling terminal this is. Keys go through the terminal's line discipline, so Ctrl-C ("\x03") and
// Ctrl-\ ("\x1c") flush the line being typed and signal the program's group, as a person's keys do.
class Terminal {
 public:
  explicit Terminal(const std::vector<std::string>& command)
      : master_(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    if (!master_.IsOpen() || grantpt(master_.Get()) != 0 || unlockpt(master_.Get()) != 0)
      throw std::system_error(errno, std::generic_category(), "pseudo-terminal");
    const std::string slave = ptsname(master_.Get());
    std::vector<char*> arguments;
    for (const std::string& word : command) arguments.push_back(const_cast<char*>(word.c_str()));
    arguments.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    // A session leader that opens a terminal makes it its controlling one.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, slave.c_str(), O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDERR_FILENO);
    const int error = posix_spawnp(&child_, arguments[0], &actions, &attributes, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) throw std::system_error(error, std::generic_category(), command[0]);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  ~Terminal() {
    if (status_) return;
    kill(-child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }

  void Type(std::string_view keys) const { ASSERT_TRUE(WriteAll(master_.Get(), keys)); }

  // Whether the program writes `text` within the time, after what an earlier call found.
  bool Await(std::string_view text, std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    for (;;) {
      if (const size_t found = output_.find(text, seen_); found != std::string::npos) {
        seen_ = found + text.size();
        return true;
      }
      if (std::chrono::steady_clock::now() > deadline) return false;
      Take(std::chrono::milliseconds(20));
    }
  }

  // The exit status, or 128 and the signal; nothing when the program still runs after that time.
  std::optional<int> AwaitEnd(std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    int status = 0;
    while (waitpid(child_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
      Take(std::chrono::milliseconds(20));
    }
    while (Take(std::chrono::milliseconds(0))) {
    }
    return status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  const std::string& Output() const { return output_; }

 private:
  // Adds what the program writes within the wait; false when nothing came.
  bool Take(std::chrono::milliseconds wait) {
    pollfd ready{.fd = master_.Get(), .events = POLLIN};
    if (poll(&ready, 1, static_cast<int>(wait.count())) <= 0) return false;
    char block[4096];
    const ssize_t count = read(master_.Get(), block, sizeof block);
    if (count > 0) {
      output_.append(block, count);
      return true;
    }
    // The program has not opened its end yet, or all have closed it.
    std::this_thread::sleep_for(wait);
    return false;
  }

  FileDescriptor master_;
  pid_t child_ = -1;
  std::string output_;
  size_t seen_ = 0;
  std::optional<int> status_;
};

TEST(HostXml, TheProductAnswersEachLineAndSurvivesBadOnes) {
  const auto result =
      support::RunProgram({support::HostPath(), "xml"}, "<dance/>\n\n<id\r\n<getDiagVersion/>");
  EXPECT_EQ(result.status, 0) << result;
  EXPECT_THAT(result.out, MatchesRegex("<error [^\n]*Invalid Command</error>\n"
                                       "<error [^\n]*Malformed XML</error>\n"
                                       "<diagVersion>[^\n]+</diagVersion>\n"));
}

TEST(HostXml, WhatATestPrintsOrReadsDoesNotTouchTheConversation) {
  // The last command lies beyond anything that the host can have read ahead.
  const auto result = Host({"xml"}, "<id/>\n<runTest device='card0' test='scripted' script='noise'/>\n" +
                                        std::string(100'000, ' ') + "<deviceAction/>\n");
  EXPECT_THAT(result.out, MatchesRegex("<idResult>[^\n]*\n<testResult [^\n]*\"passed\"[^\n]*\n\n"));
  EXPECT_EQ(result.err, "printed\nstarted\n");
}

// As in `run`, the command under way ends and answers, with the adapter's driver back; no other is taken.
TEST(HostXml, AnInterruptLetsTheRunningCommandAnswerAndTakesNoOther) {
  const std::string commands =
      "<id/>\n<runTest device='eth0' test='ExtLoopbackTest' retries='0'/>\n"
      "<runTest device='eth0' test='linkTest'/>\n";
  for (const char* signal : {"TERM", "INT", "HUP", "QUIT"}) {
    const auto result =
        Interrupt({"14e4:1639", "./xdiag", R"([ "$1" = -t ])", "sleep 2", signal}, {"xml"}, commands);
    EXPECT_THAT(result.out, MatchesRegex("status 1\n<idResult>[^\n]*\n<testResult [^\n]*ExtLoopbackTest[^\n]*"
                                         "\"passed\"[^\n]*\nmodules: bnx2\n"))
        << signal << result;
  }
  const auto atOnce =
      Interrupt({"14e4:1639", "./xdiag", R"([ "$1" = -t ])", "exec sleep 60", "TERM INT"}, {"xml"}, commands);
  EXPECT_THAT(atOnce.out, MatchesRegex("status 130\n<idResult>[^\n]*\nmodules: [^\n]*\n")) << atOnce;
}

TEST(HostXml, AnInterruptOfTheSampleTestStopsAfterItsAnswer) {
  const std::pair<const char*, int> kCases[] = {
      {"interrupt", 1}, {"terminate", 1}, {"raise:HUP", 1}, {"raise:TERM:INT", 128 + SIGINT}};
  for (const auto& [script, status] : kCases) {
    const auto result = Host({"xml"}, "<id/>\n<runTest device='card0' test='scripted' script='" +
                                          std::string(script) + "'/>\n<getDiagVersion/>\n");
    EXPECT_EQ(result.status, status) << script << result;
    EXPECT_THAT(result.out,
                MatchesRegex("<idResult>[^\n]*\n" +
                             std::string(status == 1 ? "<testResult [^\n]*\"passed\"[^\n]*\n" : "")))
        << script;
  }
}

// The host is waiting for the rest of a line when the interrupt comes: the part that it has is no command.
TEST(HostXml, ALineStillBeingWrittenWhenTheInterruptComesIsNotTaken) {
  constexpr char kScript[] = R"sh(
      mkfifo in; "$0" xml <in >out & host=$!
      exec 3>in; printf '<id/>\n<getDiagVersion/>' >&3
      until [ -s out ] && grep -qE '^(7|271) ' /proc/$host/syscall; do sleep 0.01; done
      kill -TERM $host; wait $host; echo "status $?"; cat out)sh";
  const support::ScratchDirectory scratch;
  const auto result = support::RunProgram(
      {"timeout", "60", "sh", "-c", kScript, support::BuildPath("sample/bin/lanprobe-host")});
  EXPECT_THAT(result.out, MatchesRegex("status 1\n<idResult>[^\n]*\n")) << result;
}

// The interrupt comes just as the host has answered and goes to wait for the next line (the second wait,
// after the one that brought the first line): it stops at once, and the line that comes later is no command.
TEST(HostXml, AnInterruptAsTheHostGoesToWaitTakesNoFurtherLine) {
  constexpr char kScript[] = R"sh(
      mkfifo in; exec 3<>in; printf '<getDiagVersion/>\n' >&3; { sleep 3; printf '<id/>\n' >&3; } &
      started=$(date +%s)
      LD_PRELOAD="$1" LANPROBE_SIGNAL_AT_POLL="2:$2" ASAN_OPTIONS=verify_asan_link_order=0 "$0" xml <in >out
      echo "status $? after $(( $(date +%s) - started ))s"; cat out)sh";
  const support::ScratchDirectory scratch;
  const auto result = support::RunProgram(
      {"timeout", "60", "sh", "-c", kScript, support::BuildPath("sample/bin/lanprobe-host"),
       support::BuildPath("lib/libpoll_hooks.so"), std::to_string(SIGTERM)});
  EXPECT_THAT(result.out, MatchesRegex("status 1 after [0-2]s\n<diagVersion>[^\n]*\n")) << result;
}

// The interrupt comes once the host has seen a whole line in its piped input, or, in a file, part of a line
// longer than it looks at in one go, before it has taken the line: the line is no command, and it is left
// whole for the next reader of the input.
TEST(HostXml, ALineSeenWhenTheInterruptComesIsLeftForTheNextReader) {
  constexpr char kScript[] = R"sh(
      host=$0 preload=$1 hook=$2; printf '<getDiagVersion/>%s\n<id/>\n' "$4" >in
      both() {
        env LD_PRELOAD="$preload" "$hook" ASAN_OPTIONS=verify_asan_link_order=0 "$host" xml; echo "status $?"
        "$host" xml; echo "status $?"; }
      if [ "$3" = pipe ]; then cat in | both; else both <in; fi)sh";
  const std::tuple<const char*, std::string, std::string> kCases[] = {
      {"pipe", "LANPROBE_SIGNAL_AT_TEE=1:" + std::to_string(SIGTERM), ""},
      {"file", "LANPROBE_SIGNAL_AT_POLL=2:" + std::to_string(SIGTERM), std::string(5000, ' ')},
  };
  const support::ScratchDirectory scratch;
  for (const auto& [through, hook, padding] : kCases) {
    const auto result = support::RunProgram(
        {"timeout", "60", "sh", "-c", kScript, support::BuildPath("sample/bin/lanprobe-host"),
         support::BuildPath("lib/libpoll_hooks.so"), hook, through, padding});
    EXPECT_THAT(result.out, MatchesRegex("status 1\n<diagVersion>[^\n]*\n<idResult>[^\n]*\nstatus 0\n"))
        << through << result;
  }
}

// The operator types a line and interrupts 150 ms later, while the host, paused by a preload, has seen the
// line come and not yet read it: by then the terminal has flushed it. The host stops at once and takes no
// line: in `xml` the command is not carried out; at a question the test is cancelled. The same holds for a
// host that may not open its terminal anew, as after `su` to another user.
TEST(HostAtTheTerminal, AnInterruptJustAfterALineStopsAtOnceAndTakesNoLine) {
  const std::vector<std::string> kAnotherUser = {"setpriv", "--reuid=65534", "--regid=65534",
                                                 "--clear-groups"};
  // What the host says, and the answer to it.
  using Conversation = std::vector<std::pair<const char*, const char*>>;
  const Conversation kCommands = {{"", "<getDiagVersion/>\n"}, {"</diagVersion>", "<catalog/>\n"}};
  const Conversation kQuestion = {{"click start to begin", ""}, {"> ", "0\n"}};
  constexpr char kCanceled[] = "LEDTest +canceled +[0-9:.]+\r\n";
  struct Row {
    std::vector<std::string> arguments;
    Conversation conversation;
    const char* key;
    bool anotherUser;
    const char* result;
  };
  const Row kRows[] = {
      {{"xml"}, kCommands, "\x03", false, ""},
      {{"xml"}, kCommands, "\x1c", false, ""},
      {{"xml"}, kCommands, "\x03", true, ""},
      {{"run", "eth0", "LEDTest"}, kQuestion, "\x03", false, kCanceled},
      {{"run", "eth0", "LEDTest"}, kQuestion, "\x1c", true, kCanceled},
  };
  constexpr char kWithThePreload[] = R"(LD_PRELOAD="$LD_PRELOAD:$0" exec "$@")";
  const support::ScopedVariable pause("LANPROBE_PAUSE_AFTER_POLL_MS", "1000");
  for (const Row& row : kRows) {
    std::vector<std::string> command = row.anotherUser ? kAnotherUser : std::vector<std::string>{};
    const std::vector<std::string> inside = {support::SimPath(),
                                             "--adapter",
                                             "14e4:1639",
                                             "--",
                                             "sh",
                                             "-c",
                                             kWithThePreload,
                                             support::BuildPath("lib/libpoll_hooks.so"),
                                             support::HostPath()};
    command.insert(command.end(), inside.begin(), inside.end());
    command.insert(command.end(), row.arguments.begin(), row.arguments.end());
    Terminal terminal(command);
    for (const auto& [said, answer] : row.conversation) {
      ASSERT_TRUE(terminal.Await(said, std::chrono::seconds(30))) << said << "\n" << terminal.Output();
      terminal.Type(answer);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    terminal.Type(row.key);
    const std::optional<int> status = terminal.AwaitEnd(std::chrono::seconds(3));
    const std::string where = row.arguments.front() + " " + (row.key[0] == '\x03' ? "^C" : "^\\") +
                              (row.anotherUser ? " as another user" : "") + "\n" + terminal.Output();
    EXPECT_EQ(status, 1) << where;
    EXPECT_THAT(terminal.Output(), Not(HasSubstr("<catResult"))) << where;
    EXPECT_THAT(terminal.Output(), testing::ContainsRegex(row.result)) << where;
  }
}

// The host reads the terminal through a description of its own: killed while it waits, it leaves the one
// that it shares with the shell as it was.
TEST(HostAtTheTerminal, AHostKilledWhileItWaitsLeavesTheShellsTerminalAsItWas) {
  constexpr char kScript[] = R"(
      before=$(grep flags /proc/$$/fdinfo/0)
      exec 3<&0; "$0" xml <&3 & host=$!; sleep 1; kill -KILL $host; wait $host
      after=$(grep flags /proc/$$/fdinfo/0); [ "$before" = "$after" ] && echo "as it was"; echo "$after")";
  Terminal terminal({support::SimPath(), "--real-time", "--adapter", "8086:105e", "--", "sh", "-c", kScript,
                     support::HostPath()});
  EXPECT_EQ(terminal.AwaitEnd(std::chrono::seconds(30)), 0) << terminal.Output();
  EXPECT_THAT(terminal.Output(), HasSubstr("as it was")) << terminal.Output();
}

TEST(HostList, ShowsPropertiesTestsAndWhyThereAreNone) {
  const auto result = Host({"list"});
  EXPECT_EQ(result.status, 0) << result;
  EXPECT_EQ(result.out,
            "card0 (interface eth1): First Card - A card\n"
            "  Interface  eth1\n"
            "  Tests:\n"
            "    scripted  Scripted Test [script=pass] [size=64]\n"
            "    silent     [script=pass] [size=64]\n"
            "\n"
            "card1: Device - Device\n"
            "  No tests: tests are attached in factory mode only (ZEL_FACTORY=1)\n");
}

TEST(HostRun, PrintsALinePerTestAndFailsIfAnyDid) {
  const auto passing = Host({"run", "eth1", "scripted"});
  EXPECT_EQ(passing.status, 0) << passing;
  EXPECT_THAT(passing.err, HasSubstr("Running Scripted Test on card0 (interface eth1)"));

  const auto mixed = Host({"run", "card0", "silent", "script=error,pass", "scripted", "Size=<1>"});
  EXPECT_EQ(mixed.status, 1) << mixed;
  EXPECT_THAT(mixed.out,
              MatchesRegex("silent +failed +[0-9:.]+  It broke \\(badly\\)\nscripted +passed +[0-9:.]+\n"));
  EXPECT_THAT(mixed.err, HasSubstr("none of these tests lists a parameter Size"));
}

TEST(HostRun, ParametersThatEveryTestTakesDrawNoWarning) {
  // The silent test lists no retries: it is never retried.
  const auto result = Host({"run", "card0", "silent", "component=probe.so", "retries=0", "loop=2",
                            "recordNum=7", "superLedTest=0"});
  EXPECT_EQ(result.status, 0) << result;
  EXPECT_THAT(result.err, Not(HasSubstr("Warning")));
}

TEST(HostRun, AValueThatATestRefusesIsNamedAndIsNoAdapterFault) {
  const auto refused = [](const char* test, const char* setting, const std::string& detail = "") {
    return std::string(test) + " +failed +[0-9:.]+  Wrong parameter " + setting +
           ": Parameter outside acceptable range" + detail + "\n";
  };
  const std::string outOfBounds = " \\(You entered 5, please enter a value between 10 and 10000\\)";
  const std::string byZero = " \\(Please don't divide by zero\\.\\)";
  // Only the scripted test has retries; both have the text "script" and the number "size".
  const std::pair<std::vector<std::string>, std::string> kCases[] = {
      {{"retries=9", "script=fail"},
       refused("scripted", "retries=9") + "silent +failed +[0-9:.]+  Missing Error Description\n"},
      {{"size=5", "script=5", "retries=5"},
       refused("scripted", "size=5", outOfBounds) + refused("silent", "size=5", outOfBounds)},
      {{"size=4/0"}, refused("scripted", "size=4/0", byZero) + refused("silent", "size=4/0", byZero)},
  };
  for (const auto& [parameters, out] : kCases) {
    std::vector<std::string> arguments = {"run", "card0", "scripted", "silent"};
    arguments.insert(arguments.end(), parameters.begin(), parameters.end());
    const auto result = Host(arguments);
    EXPECT_EQ(result.status, 2) << result;
    EXPECT_THAT(result.out, MatchesRegex(out)) << parameters.front();
  }
}

TEST(HostRun, TheProductsRefusalOfARetryCountIsNamedOnTheSimulatedMachine) {
  const auto result = support::RunProgram({support::SimPath(), "--adapter", "8086:105e", "--",
                                           support::HostPath(), "run", "eth0", "linkTest", "retries=9"});
  EXPECT_EQ(result.status, 2) << result;
  EXPECT_THAT(
      result.out,
      MatchesRegex(
          "linkTest +failed +[0-9:.]+  Wrong parameter retries=9: Parameter outside acceptable range\n"));
}

TEST(HostRun, AComponentFailureThatBlamesNoAdapterIsStillNoWrongRequest) {
  const auto result = Host({"run", "card0", "scripted", "script=exception", "retries=0"});
  EXPECT_EQ(result.status, 1) << result;
  EXPECT_THAT(result.out,
              MatchesRegex("scripted +failed +[0-9:.]+  Velith Diagnostics internal error [^\n]*\n"));
}

TEST(HostRun, CommandLineMistakesReadAsSentences) {
  const std::pair<std::vector<std::string>, const char*> kCases[] = {
      {{}, "lanprobe-host: A subcommand is required.\n"},
      {{"run"}, "lanprobe-host: DEVICE is required.\n"},
      {{"run", "card0"}, "lanprobe-host: TEST is required.\n"},
      {{"list", "card0"}, "lanprobe-host: The argument card0 was not expected.\n"},
      {{"xml", "now", "--quiet"}, "lanprobe-host: The arguments now --quiet were not expected.\n"},
      {{"--debug=often", "list"}, "lanprobe-host: The value often is not allowed for --debug.\n"},
  };
  for (const auto& [arguments, sentence] : kCases) {
    const auto result = Host(arguments);
    EXPECT_EQ(result.status, 2) << result;
    EXPECT_TRUE(result.err.starts_with(sentence)) << result;
    EXPECT_THAT(result.err, HasSubstr("\nUsage: lanprobe-host"));
  }
}

TEST(HostRun, MistakesAreExplainedBeforeAnyTestRuns) {
  const std::pair<std::vector<std::string>, const char*> kCases[] = {
      {{}, "A subcommand is required"},
      {{"run", "card0"}, "TEST is required"},
      {{"run", "card0", "size=20"}, "no test was named"},
      {{"run", "eth7", "scripted"}, "no device is called eth7; found: card0 (interface eth1), card1"},
      {{"run", "card0", "scripted", "other"}, "has no test other; it has: scripted, silent"},
      {{"run", "card1", "scripted"}, "factory mode only"},
  };
  for (const auto& [arguments, complaint] : kCases) {
    const auto result = Host(arguments);
    EXPECT_EQ(result.status, 2) << result;
    EXPECT_EQ(result.out, "");
    EXPECT_THAT(result.err, HasSubstr(complaint));
  }
}

TEST(HostRun, PromptsTakeACaptionOrANumberAndSilenceNeverPasses) {
  const std::pair<const char*, int> kCases[] = {
      {"start\n3\n", 0},  {"0\n\n9\nthree\n 3", 0}, {"START\n2\n", 1},
      {"Cancel\n3\n", 1}, {"START\n", 1},           {"", 1},
  };
  for (const auto& [answers, status] : kCases) {
    const auto result = Host({"run", "card0", "scripted", "script=blink", "retries=0"}, answers);
    EXPECT_EQ(result.status, status) << answers << result;
    EXPECT_THAT(result.err, HasSubstr("Watch\n  [0] START  [1] Cancel\n"));
  }
}

TEST(HostRun, AnInterruptLetsTheTestEndAndSkipsTheOthers) {
  for (const char* script : {"script=interrupt", "script=terminate"}) {
    const auto result = Host({"run", "card0", "scripted", "silent", "scripted", script});
    EXPECT_EQ(result.status, 1) << result;
    EXPECT_THAT(result.out, MatchesRegex("scripted +passed +[0-9:.]+\nsilent +skipped\nscripted +skipped\n"));
    EXPECT_THAT(result.err, Not(HasSubstr("Running  on")));
  }
}

TEST(HostRun, ASecondInterruptOfAnyKindStopsAtOnce) {
  constexpr char kStopping[] = "Interrupt again to stop at once.";
  const std::pair<const char*, int> kCases[] = {
      {"script=raise:TERM:INT", 128 + SIGINT},
      {"script=raise:INT:TERM", 128 + SIGTERM},
      {"script=raise:TERM:TERM", 128 + SIGTERM},
  };
  for (const auto& [script, status] : kCases) {
    const auto result = Host({"run", "card0", "scripted", "silent", script});
    EXPECT_EQ(result.status, status) << script << result;
    EXPECT_EQ(result.out, "") << script;
    const size_t first = result.err.find(kStopping);
    EXPECT_NE(first, std::string::npos) << script << result;
    EXPECT_EQ(result.err.find(kStopping, first + 1), std::string::npos) << script << result;
  }
}

// An interrupt before any test has begun ends the host as the signal does by default, with nothing to put
// back; so it does where the host is the first process of a PID namespace, which a signal at its default
// leaves running.
TEST(HostRun, AnInterruptBeforeTheTestsEndsTheHostAlsoAsTheFirstProcessOfANamespace) {
  const std::vector<std::string> kFirstOfANamespace = {"unshare", "--pid", "--fork"};
  for (const char* signal : {"INT", "TERM"}) {
    const support::ScopedVariable early("SAMPLE_IDENTIFICATION", "raise:" + std::string(signal));
    for (const bool first : {false, true}) {
      std::vector<std::string> command = {support::SimPath(), "--"};
      if (first) command.insert(command.end(), kFirstOfANamespace.begin(), kFirstOfANamespace.end());
      command.insert(command.end(),
                     {"env", "--default-signal=INT,QUIT", support::BuildPath("sample/bin/lanprobe-host"),
                      "run", "card0", "scripted"});
      const auto result = support::RunProgram(command);
      EXPECT_EQ(result.status, 128 + (signal[0] == 'I' ? SIGINT : SIGTERM)) << signal << first << result;
      EXPECT_EQ(result.out, "") << signal << first;
    }
  }
}

// What the caller ignores stays ignored: Ctrl-C and quit, which a shell without job control ignores for a job
// that it starts in the background, and SIGHUP, which nohup ignores. SIGTERM is taken all the same.
TEST(HostRun, InterruptsThatTheCallerIgnoresStayIgnored) {
  const std::tuple<const char*, const char*, const char*> kCases[] = {
      {"INT", "script=interrupt", "silent +passed +[0-9:.]+\n"},
      {"HUP", "script=raise:HUP", "silent +passed +[0-9:.]+\n"},
      {"TERM", "script=terminate", "silent +skipped\n"},
  };
  for (const auto& [ignored, script, silent] : kCases) {
    const auto result = support::RunProgram({"env", "--ignore-signal=" + std::string(ignored),
                                             support::BuildPath("sample/bin/lanprobe-host"), "run", "card0",
                                             "scripted", "silent", script});
    EXPECT_THAT(result.out, MatchesRegex("scripted +passed +[0-9:.]+\n" + std::string(silent)))
        << ignored << result;
  }

  // A script's job in the background, and the script's group gets Ctrl-C and quit: the script ends, its job
  // runs its tests to their end and puts the driver back.
  const Interruption inTheBackground = {
      "14e4:1639", "./xdiag",  R"([ "$1" = -t ])",
      "sleep 2",   "INT QUIT", {"sh", "-c", R"("$0" "$@" & echo $! >/tmp/job; wait)"}};
  const auto result =
      Interrupt(inTheBackground, {"run", "eth0", "PhyLoopbackTest", "ExtLoopbackTest", "EEPROMTest"});
  EXPECT_THAT(result.out,
              MatchesRegex("status 130\nPhyLoopbackTest +passed +[0-9:.]+\nExtLoopbackTest +passed "
                           "+[0-9:.]+\nEEPROMTest +passed +[0-9:.]+\nmodules: bnx2\n"))
      << result;
}

// What the vendors' programs and the module tools get of a Ctrl-C at the terminal: nothing. The host decides,
// and lets the test end as it would have: the adapter passes, and its driver is back.
TEST(HostRun, AnInterruptAtTheTerminalReachesTheHostAloneAndTheTestEndsAsItWould) {
  constexpr char kTools[] = "/run/lanprobe-sim/bin/";
  const std::string finalCall = R"sh([ "$(echo >>/tmp/calls; wc -l </tmp/calls)" -eq 2 ])sh";
  const std::pair<Interruption, const char*> kRows[] = {
      {{"14e4:1639", kTools + std::string("modprobe"), finalCall, "sleep 2", "INT"}, "bnx2"},
      {{"14e4:1639", "./xdiag", R"([ "$1" = -t ])", "sleep 2", "INT"}, "bnx2"},
      {{"4040:0100", "./nxudiag", "true", "sleep 2", "INT"}, "nx_nic"},
      {{"8086:105e", kTools + std::string("insmod"), R"([ "$1" = iqvlinux.ko ])", "sleep 2", "INT"},
       "simnet"},
      {{"8086:105e", kTools + std::string("rmmod"), R"([ "$1" = iqvlinux ])", "sleep 2", "INT"}, "simnet"},
      {{"14e4:1639", "./xdiag", R"([ "$1" = -t ])", "sleep 2", "HUP"}, "bnx2"},
      {{"14e4:1639", "./xdiag", R"([ "$1" = -t ])", "sleep 2", "QUIT"}, "bnx2"},
      {{"14e4:1639", kTools + std::string("modprobe"), finalCall, "sleep 2", "QUIT"}, "bnx2"},
  };
  for (const auto& [how, modules] : kRows) {
    const auto result = Interrupt(how, {"run", "eth0", "ExtLoopbackTest", "linkTest"});
    EXPECT_THAT(result.out, MatchesRegex("status 1\nExtLoopbackTest +passed +[0-9:.]+\nlinkTest +skipped\n"
                                         "modules: " +
                                         std::string(modules) + "\n"))
        << how.program << " " << how.signals << result;
  }
}

// The second signal, of any kind, stops the host at once; what it had started goes with it. So it does where
// the host is the first process of a PID namespace, as in a container, which a signal at its default
// leaves running.
TEST(HostRun, AHostThatStopsAtOnceLeavesNoProgramRunning) {
  const std::vector<std::string> kFirstOfANamespace = {"unshare", "--pid", "--fork"};
  const std::tuple<const char*, const char*, std::vector<std::string>> kCases[] = {
      {"./xdiag", "INT TERM", {}},
      {"/run/lanprobe-sim/bin/rmmod", "INT TERM", {}},
      {"./xdiag", "QUIT INT", {}},
      {"./xdiag", "TERM QUIT", {}},
      {"./xdiag", "INT INT", kFirstOfANamespace},
      {"./xdiag", "INT TERM", kFirstOfANamespace},
  };
  for (const auto& [program, signals, launch] : kCases) {
    const Interruption how = {program[0] == '.' ? "14e4:1639" : "8086:105e",
                              program,
                              R"([ "$1" = -t ] || [ "$1" = iqvlinux ])",
                              "exec sleep 60",
                              signals,
                              launch};
    const auto result = Interrupt(how, {"run", "eth0", "ExtLoopbackTest", "linkTest"});
    const int second = std::string_view(signals).ends_with("TERM")  ? SIGTERM
                       : std::string_view(signals).ends_with("INT") ? SIGINT
                                                                    : SIGQUIT;
    EXPECT_THAT(result.out, MatchesRegex("status " + std::to_string(128 + second) + "\nmodules: [^\n]*\n"))
        << program << " " << signals << " " << launch.size() << result;
  }
}

// The programs that the component starts have no terminal. One that writes on the host's terminal, where
// `stty tostop` stops a background job of the terminal's session that does, goes on all the same.
TEST(HostRun, AProgramThatWritesOnTheTerminalIsNeverStopped) {
  // The tool that unloads the Intel driver at the end writes where the host's own output goes.
  const std::string inside = "sed -i \"2i echo said\" /run/lanprobe-sim/bin/rmmod; stty tostop; " +
                             support::HostPath() + " run eth0 MACRegTest";
  const auto result = support::RunProgram(
      {"timeout", "120", "script", "-qec",
       support::SimPath() + " --adapter 8086:105e -- sh -c '" + inside + "'", "/dev/null"});
  EXPECT_EQ(result.status, 0) << result;
  EXPECT_THAT(result.out, HasSubstr("said"));
  EXPECT_THAT(result.out, MatchesRegex("(.*\n)*MACRegTest +passed +[0-9:.]+\r?\n"));
}

TEST(HostRun, AnInterruptAtAQuestionCancelsTheTest) {
  for (const char* retries : {"retries=1", "retries=0"}) {
    const auto result = Host({"run", "card0", "scripted", "script=interruptQuestion", retries});
    EXPECT_THAT(result.out, MatchesRegex("scripted +canceled +[0-9:.]+\n")) << result;
  }
}

// With standard error as a pipe whose reader stops at some point of the run, the host must neither die of
// SIGPIPE nor leave the adapter on the diagnostics' driver.
TEST(HostRun, AReaderOfTheErrorsThatGoesAwayStopsNeitherTheTestsNorTheDriverSwap) {
  // The second swap of the external loopback test begins at about 2,700 bytes.
  const std::string script = "\"$0\" \"$@\"; status=$?; lsmod; exit $status";
  for (const size_t bytes : {0, 1800, 3000}) {
    const auto result = support::RunProgramWithReader(
        {support::SimPath(), "--adapter", "14e4:1639", "--", "sh", "-c", script, support::HostPath(),
         "--debug", "run", "eth0", "ExtLoopbackTest", "linkTest"},
        STDERR_FILENO, bytes);
    EXPECT_EQ(result.status, 0) << bytes << result;
    EXPECT_THAT(result.out, MatchesRegex("ExtLoopbackTest +passed +[0-9:.]+\nlinkTest +passed +[0-9:.]+\n"
                                         "Module +Size +Used by\n(.*\n)*bnx2 .*\n(.*\n)*"))
        << bytes;
    EXPECT_THAT(result.out, Not(HasSubstr("bxbdrv"))) << bytes;
  }
}

TEST(HostRun, WithoutAReaderOfItsResultsTheHostEndsTheTestAndSkipsTheRest) {
  const auto result = support::RunProgramWithReader(
      {support::BuildPath("sample/bin/lanprobe-host"), "run", "card0", "scripted", "silent"}, STDOUT_FILENO,
      0);
  EXPECT_EQ(result.status, 2) << result;
  EXPECT_THAT(result.err, HasSubstr("Running Scripted Test on card0"));
  EXPECT_THAT(result.err, Not(HasSubstr("Running  on")));
  EXPECT_THAT(result.err, HasSubstr("lanprobe-host: standard output: Broken pipe"));
}

// Hosts that read one input in turn, each through a file, a pipe, a FIFO or a socket: each takes the lines
// that it uses and no more, whether it stops at the end of its questions, after an interrupt or at once. The
// FIFO's writer is gone before the second host starts: that host still finds the end of its input.
TEST(HostInput, HostsThatShareAnInputEachTakeOnlyTheLinesThatTheyUse) {
  // $0 is the host, the other arguments are the first host's; the second answers `xml`.
  constexpr char kInTurn[] = R"("$0" "$@"; echo "status $?"; "$0" xml; echo "status $?")";
  // The input to give the two hosts comes on standard input.
  constexpr char kThrough[] = R"(
      through=$1; shift
      case $through in
        file) exec sh -c "$0" "$@" ;;
        pipe) cat | sh -c "$0" "$@" ;;
        fifo) exec 3<&0; mkfifo in; cat <&3 >in & exec 3<&- <in; exec sh -c "$0" "$@" ;;
        socket) exec perl -MSocket -e '
            socketpair(my $ours, my $theirs, AF_UNIX, SOCK_STREAM, 0) or die $!;
            { local $/; syswrite($ours, <STDIN>) or die $!; }
            close $ours; open(STDIN, "<&", $theirs) or die $!; exec @ARGV' sh -c "$0" "$@" ;;
      esac)";
  const std::string runTest = "<id/>\n<runTest device='card0' test='scripted' script='";
  const struct {
    std::vector<std::string> first;
    std::string input, out;
  } kCases[] = {
      {{"run", "card0", "scripted", "script=blink", "retries=0"},
       "0\n3\n<getDiagVersion/>\n",
       "scripted +passed +[0-9:.]+\nstatus 0\n<diagVersion>[^\n]+\nstatus 0\n"},
      {{"xml"},
       runTest + "interrupt'/>\n<getDiagVersion/>\n",
       "<idResult>[^\n]*\n<testResult [^\n]*\"passed\"[^\n]*\nstatus 1\n<diagVersion>[^\n]+\nstatus 0\n"},
      {{"xml"},
       runTest + "raise:TERM:INT'/>\n<getDiagVersion/>\n",
       "<idResult>[^\n]*\nstatus 130\n<diagVersion>[^\n]+\nstatus 0\n"},
  };
  const support::ScratchDirectory scratch;
  for (const char* through : {"file", "pipe", "fifo", "socket"}) {
    for (const auto& [first, input, out] : kCases) {
      std::vector<std::string> command = {"timeout", "60",
                                          "env",     "--default-signal=INT,QUIT",
                                          "sh",      "-c",
                                          kThrough,  kInTurn,
                                          through,   support::BuildPath("sample/bin/lanprobe-host")};
      command.insert(command.end(), first.begin(), first.end());
      const auto result = support::RunProgram(command, input);
      EXPECT_THAT(result.out, MatchesRegex(out)) << through << " " << first.back() << result;
      std::filesystem::remove("in");
    }
  }
}

// The host's input is a FIFO open for reading and writing, whose other copies are closed: the host holds no
// writer of its own, and ends at the end of what was written.
TEST(HostInput, AFifoGivenForReadingAndWritingEndsWhenNobodyElseHoldsIt) {
  constexpr char kScript[] = R"sh(
      mkfifo in; exec 3<>in; printf '<getDiagVersion/>\n' >&3
      "$0" xml <&3 3<&- & exec 3<&-; wait $!; echo "status $?")sh";
  const support::ScratchDirectory scratch;
  const auto result = support::RunProgram(
      {"timeout", "60", "sh", "-c", kScript, support::BuildPath("sample/bin/lanprobe-host")});
  EXPECT_THAT(result.out, MatchesRegex("<diagVersion>[^\n]*\nstatus 0\n")) << result;
}

// A socket that keeps its records apart gives each whole to one read, whose rest a shorter read would lose:
// a record longer than a block is a line all the same, and the next record the next line.
TEST(HostInput, ARecordOfASocketIsTakenWholeHoweverLong) {
  constexpr char kRecords[] = R"(
      socketpair(my $ours, my $theirs, AF_UNIX, SOCK_SEQPACKET, 0) or die $!;
      send($ours, "<getDiagVersion/>" . (" " x 5000) . "\n", 0) or die $!;
      send($ours, "<id/>\n", 0) or die $!;
      close $ours; open(STDIN, "<&", $theirs) or die $!; exec @ARGV)";
  const auto result = support::RunProgram({"timeout", "60", "perl", "-MSocket", "-e", kRecords,
                                           support::BuildPath("sample/bin/lanprobe-host"), "xml"});
  EXPECT_EQ(result.status, 0) << result;
  EXPECT_THAT(result.out, MatchesRegex("<diagVersion>[^\n]*\n<idResult>[^\n]*\n")) << result;
}

// A host is killed outright while it carries out a line of a file that runs past the first block that it
// looked at: the next reader may carry the line out again, but never starts in the middle of it.
TEST(HostInput, AHostKilledInALongLineOfAFileLeavesTheNextReaderAtTheLinesStart) {
  constexpr char kScript[] = R"sh(
      printf "<id/>\n<runTest device='eth0' test='linkTest'%5000s/>\n<getDiagVersion/>\n" '' >in; exec 3<in
      "$0" xml <&3 >/dev/null & sleep 0.5; kill -KILL $!; wait $!; "$0" xml <&3)sh";
  const auto result = support::RunProgram({"timeout", "60", support::SimPath(), "--real-time", "--adapter",
                                           "14e4:1639", "--", "sh", "-c", kScript, support::HostPath()});
  EXPECT_THAT(result.out, MatchesRegex("<testResult [^\n]*linkTest[^\n]*\n<diagVersion>[^\n]*\n")) << result;
}

// A line has a bound, its line end aside. Past it, the host says so and stops with 2; at a question, the
// test is canceled first. Reading a line without end holds no more than the bound in memory.
TEST(HostInput, ALineLongerThanTheBoundIsRefused) {
  constexpr size_t kLongest = size_t{16} << 20;
  constexpr char kRefused[] = "lanprobe-host: line 1 of the input is longer than 16 MiB\n";
  const auto longest = Host({"xml"}, std::string(kLongest, ' ') + "\n<getDiagVersion/>\n");
  EXPECT_EQ(longest.status, 0) << longest.err;
  EXPECT_THAT(longest.out, MatchesRegex("<diagVersion>[^\n]+\n"));

  const auto longer = Host({"xml"}, std::string(kLongest + 1, ' ') + "\n<getDiagVersion/>\n");
  EXPECT_EQ(longer.status, 2) << longer.err;
  EXPECT_EQ(longer.out, "");
  EXPECT_EQ(longer.err, kRefused);

  // What the host read of the line is taken, from a file as from a pipe: the next reader goes on after it.
  const support::ScratchDirectory scratch;
  support::WriteFile("in", std::string(kLongest + 1, ' ') + "\n<getDiagVersion/>\n");
  constexpr char kInTurn[] = R"(both() { "$0" xml; echo "status $?"; "$0" xml; echo "status $?"; })";
  for (const char* through : {"both <in", "cat in | both"}) {
    const auto next = support::RunProgram({"env", "--default-signal=INT,QUIT", "sh", "-c",
                                           std::string(kInTurn) + "; " + through,
                                           support::BuildPath("sample/bin/lanprobe-host")});
    EXPECT_THAT(next.out, MatchesRegex("status 2\n<diagVersion>[^\n]+\nstatus 0\n")) << through << next;
  }

  const auto answer =
      Host({"run", "card0", "scripted", "script=blink", "retries=0"}, std::string(kLongest + 1, '0'));
  EXPECT_EQ(answer.status, 2) << answer.err.substr(0, 1000);
  EXPECT_THAT(answer.out, MatchesRegex("scripted +canceled +[0-9:.]+\n"));
  EXPECT_THAT(answer.err, testing::EndsWith(kRefused));

  const auto endless = support::RunProgram({"timeout", "60", "sh", "-c", R"(exec "$0" xml </dev/zero)",
                                            support::BuildPath("sample/bin/lanprobe-host")});
  EXPECT_EQ(endless.status, 2) << endless;
  EXPECT_EQ(endless.err, kRefused);
  EXPECT_LT(endless.peakKilobytes, 200'000);
}

// The component's lines are not among the results, whether the host gives them to standard error or to
// the file that would otherwise have taken its number.
TEST(Host, ClosedStandardStreamsReadAsEmpty) {
  for (const char* debug : {"--debug=0", "--debug"}) {
    const auto result = support::RunProgram({support::SimPath(), "--adapter", "8086:105e", "--", "sh", "-c",
                                             "exec \"$0\" \"$@\" 2>&- <&-", support::HostPath(), debug, "run",
                                             "eth0", "MACRegTest"});
    EXPECT_EQ(result.status, 0) << debug << result;
    EXPECT_THAT(result.out, MatchesRegex("MACRegTest +passed +[0-9:.]+\n")) << debug;
  }
}

TEST(Host, SaysWhyAnIdentificationFailed) {
  {
    const support::ScopedVariable oneDevice("SAMPLE_IDENTIFICATION", "error");
    EXPECT_THAT(Host({"list"}).out, HasSubstr("  Error: It broke (badly)\n"));
    EXPECT_THAT(Host({"list"}).out, Not(HasSubstr("factory mode")));
    EXPECT_THAT(Host({"run", "card0", "scripted"}).err, HasSubstr("identifying it failed: It broke (badly)"));
  }
  const support::ScopedVariable wholeCommand("SAMPLE_IDENTIFICATION", "exception");
  const auto result = Host({"list"});
  EXPECT_EQ(result.status, 2);
  EXPECT_THAT(result.err, HasSubstr("discovery failed: Velith Diagnostics internal error (an exception)"));
}

TEST(Host, SaysWhereItLookedForAMissingLibrary) {
  const support::ScratchDirectory scratch;
  std::filesystem::create_directory("bin");
  std::filesystem::create_directory("lib");
  std::filesystem::copy_file(support::HostPath(), "bin/lanprobe-host");
  // The host's own library, found beside it as in an installed tree; the component is missing.
  std::filesystem::copy_file(support::BuildPath("lib/libzelcommon.so"), "lib/libzelcommon.so");
  const auto result = support::RunProgram({"bin/lanprobe-host", "list"});
  EXPECT_EQ(result.status, 2);
  EXPECT_THAT(result.err, HasSubstr(scratch.Path().filename() / "lib/liblanprobe.so"));
}

// A process started in a folder that anybody can write to, as root, must not take its libraries from
// there: the host and the component look for theirs only where they lie and in the system's folders.
TEST(Host, LibrariesInTheWorkingFolderAreNotLoaded) {
  const support::ScratchDirectory scratch;
  for (const char* planted : {"libstdc++.so.6", "libgcc_s.so.1", "libc.so.6", "libm.so.6", "libexpat.so.1"}) {
    support::WriteFile(planted, "not a library");
  }
  const ProgramResult help = support::RunProgram({support::HostPath(), "--help"});
  EXPECT_EQ(help.status, 0) << help;
  EXPECT_THAT(help.out, HasSubstr("Usage"));

  const ProgramResult libraries = support::RunProgram({"ldd", support::LibraryPath()});
  EXPECT_EQ(libraries.status, 0) << libraries;
  EXPECT_THAT(libraries.out + libraries.err, Not(HasSubstr("too short")));
}

}  // namespace
