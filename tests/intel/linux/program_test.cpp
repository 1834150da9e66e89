// Starting a program: what it gets of the host, what its outcome says, and that nothing it started stays.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <tuple>

#include "platform/zelcommon/program.h"
#include "sim/machine.h"

namespace {

using testing::Optional;

class Program : public testing::Test {
 protected:
  static void Write(const char* path, const char* content, mode_t mode) {
    std::ofstream(path) << content;
    chmod(path, mode);
  }

  sim::Machine machine{sim::MachineOptions{.real_time = true}};
};

TEST_F(Program, TheOutcomeTellsAnExitCodeFromADeathAndWhyTheSystemRefusedTheStart) {
  Write("plain", "#!/bin/sh\n", 0644);
  Write("garbage", "neither a script nor a program\n", 0755);
  const struct {
    std::vector<const char*> words;
    int refusal;
    std::optional<int> exitCode;
  } kRows[] = {
      {{"sh", "-c", "exit 3"}, 0, 3},
      {{"sh", "-c", "exit 127"}, 0, 127},
      {{"sh", "-c", "kill -KILL $$"}, 0, std::nullopt},
      {{"no-such-program-anywhere"}, ENOENT, std::nullopt},
      {{"./plain"}, EACCES, std::nullopt},
      {{"./garbage"}, ENOEXEC, std::nullopt},
  };
  for (auto [words, refusal, exitCode] : kRows) {
    words.push_back(nullptr);
    const ProgramOutcome outcome = RunProgram(words.data());
    EXPECT_EQ(outcome.refusal, refusal) << words[0] << " " << (words[1] ? words[2] : "");
    EXPECT_EQ(outcome.exitCode, exitCode) << words[0] << " " << (words[1] ? words[2] : "");
  }
}

// A host that has closed its standard streams is still told why a start was refused, and the file given
// for the errors gets nothing that the program did not write.
TEST_F(Program, AHostWithoutStandardStreamsIsStillToldWhyAStartWasRefused) {
  const int errors = memfd_create("errors", MFD_CLOEXEC);
  ASSERT_GE(errors, 0);
  int saved[3];
  for (int stream = 0; stream < 3; ++stream) saved[stream] = fcntl(stream, F_DUPFD_CLOEXEC, 3);
  for (int stream = 0; stream < 3; ++stream) close(stream);
  const char* const missing[] = {"no-such-program-anywhere", nullptr};
  const ProgramOutcome outcome = RunProgram(missing, {.errors = errors});
  for (int stream = 0; stream < 3; ++stream) {
    dup2(saved[stream], stream);
    close(saved[stream]);
  }
  EXPECT_EQ(outcome.refusal, ENOENT);
  struct stat facts {};
  EXPECT_EQ(fstat(errors, &facts), 0);
  EXPECT_EQ(facts.st_size, 0);
  close(errors);
}

TEST_F(Program, TheChecksEndTakesWhatTheProgramStartedWithIt) {
  const char* const words[] = {"sh", "-c", "sleep 1000 & echo $! >own; wait", nullptr};
  pid_t own = 0;
  const auto started = std::chrono::steady_clock::now();
  const ProgramOutcome outcome = RunProgram(words, {}, [&] { return bool(std::ifstream("own") >> own); });
  EXPECT_EQ(outcome.refusal, 0);
  EXPECT_EQ(outcome.exitCode, std::nullopt);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  ASSERT_GT(own, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::ifstream facts("/proc/" + std::to_string(own) + "/stat");
  std::string line;
  EXPECT_FALSE(std::getline(facts, line) && line.find(") Z") == std::string::npos) << line;
  kill(own, SIGKILL);
}

// A site that looks for the host by its name or its command line finds the host alone: killed with it,
// the keeper could not end what the program started.
TEST_F(Program, TheKeeperDoesNotGoByTheHostsNameOrCommandLine) {
  const char* const words[] = {"sh", "-c", "echo $PPID >keeper; exec sleep 1000", nullptr};
  std::string own;
  std::ifstream("/proc/self/cmdline") >> own;
  ASSERT_FALSE(own.empty());
  std::string keepers;
  int looks = 0;
  const ProgramOutcome outcome = RunProgram(words, {}, [&] {
    pid_t keeper = 0;
    if (!keepers.empty() || ++looks > 500) return true;
    if (!(std::ifstream("keeper") >> keeper)) return false;
    std::ifstream line("/proc/" + std::to_string(keeper) + "/cmdline");
    keepers.assign(std::istreambuf_iterator<char>(line), std::istreambuf_iterator<char>());
    return true;
  });
  EXPECT_EQ(outcome.exitCode, std::nullopt);
  EXPECT_THAT(keepers, testing::StartsWith(std::string("lanprobe-keeper") + '\0'));
  EXPECT_THAT(keepers, testing::Not(testing::HasSubstr(own.substr(0, own.find('\0')))));
}

// Fork handlers of a host's, armed while one program runs: each one that runs in another process than
// the host's says so on a pipe.
struct ForkHandlers {
  static inline pid_t host = 0;
  static inline int said = -1;
  static void Say() {
    if (said >= 0 && getpid() != host) std::ignore = write(said, "!", 1);
  }
  ForkHandlers() {
    static const bool registered = pthread_atfork(Say, Say, Say) == 0;
    EXPECT_TRUE(registered);
  }
};

// They are the host's: they may take locks that another thread of the host holds, or call what a
// child of a host with threads may not.
TEST_F(Program, NoForkHandlerOfTheHostsRunsInTheProgramOrWhatWaitsForIt) {
  const ForkHandlers handlers;
  int pipes[2];
  ASSERT_EQ(pipe2(pipes, O_CLOEXEC | O_NONBLOCK), 0);
  ForkHandlers::host = getpid();
  ForkHandlers::said = pipes[1];
  const char* const words[] = {"true", nullptr};
  const ProgramOutcome outcome = RunProgram(words);
  ForkHandlers::said = -1;
  close(pipes[1]);
  char heard[16];
  EXPECT_EQ(read(pipes[0], heard, sizeof heard), 0);
  close(pipes[0]);
  EXPECT_EQ(outcome.exitCode, 0);
}

// What /proc says of three programs, one line each: the input, the process and the signals blocked and
// ignored. No shell: it would set its signals as it needs them.
std::vector<std::string> Surroundings() {
  const int output = open("surroundings", O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
  for (const std::vector<const char*>& words : {std::vector{"readlink", "/proc/self/fd/0"},
                                                {"cat", "/proc/self/stat"},
                                                {"grep", "-E", "^Sig(Blk|Ign)", "/proc/self/status"}}) {
    std::vector<const char*> ended = words;
    ended.push_back(nullptr);
    RunProgram(ended.data(), {.output = output});
  }
  close(output);
  std::ifstream file("surroundings");
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

bool Has(const std::string& maskLine, int signal) {
  return (std::stoull(maskLine.substr(maskLine.find(':') + 1), nullptr, 16) >> (signal - 1) & 1) != 0;
}

// In a group and session of its own, without a terminal, with nothing to read. The host's handlers are
// not the program's, what the host ignores stays ignored, SIGCHLD too, and the mask is the caller's.
TEST_F(Program, RunsAloneAndKeepsOnlyWhatTheHostIgnoresAndBlocks) {
  std::signal(SIGTERM, SIG_IGN);
  std::signal(SIGCHLD, SIG_IGN);
  std::signal(SIGINT, [](int) {});
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, SIGUSR2);
  pthread_sigmask(SIG_BLOCK, &mask, nullptr);

  const std::vector<std::string> lines = Surroundings();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "/dev/null");
  std::istringstream stat(lines[1].substr(lines[1].rfind(')') + 2));
  char state = 0;
  pid_t parent = 0, group = 0, session = 0;
  int terminal = -1;
  stat >> state >> parent >> group >> session >> terminal;
  EXPECT_EQ(lines[1].substr(0, lines[1].find(' ')), std::to_string(group)) << "a group of its own";
  EXPECT_NE(session, getsid(0));
  EXPECT_EQ(terminal, 0);
  const std::string& blocked = lines[2];  // as /proc orders them
  const std::string& ignored = lines[3];
  EXPECT_TRUE(Has(ignored, SIGTERM)) << ignored;
  EXPECT_TRUE(Has(ignored, SIGCHLD)) << ignored;
  EXPECT_FALSE(Has(ignored, SIGINT)) << ignored;
  EXPECT_TRUE(Has(blocked, SIGUSR2)) << blocked;
  EXPECT_FALSE(Has(blocked, SIGCHLD)) << blocked;
}

}  // namespace
