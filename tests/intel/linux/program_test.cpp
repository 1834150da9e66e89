// Starting a program: what it gets of the host, what its outcome says, and that nothing it started stays.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <sstream>
#include <thread>
#include <tuple>

#include "platform/zelcommon/program.h"
#include "sim/machine.h"
#include "tests/support/childways.h"

// A kernel before 5.9 has no close_range; the keeper, a copy of this process, finds it missing too.
std::atomic<bool> closeRangeMissing = false;

extern "C" int close_range(unsigned first, unsigned last, int flags) {
  if (closeRangeMissing) {
    errno = ENOSYS;
    return -1;
  }
  return static_cast<int>(syscall(SYS_close_range, first, last, flags));
}

// Counts the calls of close in the processes that this one makes, in memory that they share with it.
std::atomic<int>* copiesCloses = nullptr;
pid_t testProcess = 0;

extern "C" int close(int descriptor) {
  static const auto next = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "close"));
  if (copiesCloses != nullptr && getpid() != testProcess) ++*copiesCloses;
  return next(descriptor);
}

// Counts, while set, the signals that this process sends to process groups that are gone: once its number
// is free again, such a signal would reach whatever group the system gives that number next.
std::atomic<int>* signalsToGoneGroups = nullptr;

extern "C" int kill(pid_t process, int number) {
  const int result = static_cast<int>(syscall(SYS_kill, process, number));
  if (signalsToGoneGroups != nullptr && getpid() == testProcess && process < -1 && result != 0 &&
      errno == ESRCH)
    ++*signalsToGoneGroups;
  return result;
}

namespace {

using testing::HasSubstr;
using testing::MatchesRegex;
using testing::Optional;

// Alive and not yet a zombie.
bool IsRunning(pid_t process) {
  std::ifstream facts("/proc/" + std::to_string(process) + "/stat");
  std::string line;
  return std::getline(facts, line) && line.find(") Z") == std::string::npos;
}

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

// Whatever a host does with SIGCHLD, in a second thread too, the program's exit code reaches the caller.
TEST_F(Program, HoweverTheHostTakesItsChildrenTheExitCodeIsTheProgramsOwn) {
  const char* const words[] = {"sh", "-c", "exit 3", nullptr};
  support::UnderEveryChildWay([&](const char* way) {
    for (int run = 0; run < 10; ++run) EXPECT_EQ(RunProgram(words).exitCode, 3) << way;
  });
}

// The host's handler is called for the host's children alone, and its own child's status stays for it.
TEST_F(Program, TheHostsOwnChildIsTheOneItsHandlerHearsOf) {
  static std::atomic<pid_t> own = 0;
  static std::atomic<int> forOwn = 0, forOthers = 0;
  struct sigaction action {};
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  action.sa_sigaction = [](int, siginfo_t* info, void*) { ++(info->si_pid == own ? forOwn : forOthers); };
  sigaction(SIGCHLD, &action, nullptr);
  own = fork();
  ASSERT_GE(own, 0);
  if (own == 0) {
    poll(nullptr, 0, 300);  // after the program
    _exit(7);
  }
  const char* const words[] = {"sh", "-c", "sleep 0.1", nullptr};
  EXPECT_EQ(RunProgram(words).exitCode, 0);
  int status = 0;
  EXPECT_EQ(waitpid(own, &status, 0), own);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << status;
  EXPECT_EQ(forOwn, 1);
  EXPECT_EQ(forOthers, 0);
  std::signal(SIGCHLD, SIG_DFL);
}

// The caller ends the program's group itself when its check says so, whatever the keeper and the program
// are doing: stopped, say, by a debugger. A watchdog lets a stopped keeper go on after ten seconds.
TEST_F(Program, TheChecksEndHoldsWhileTheKeeperOrTheProgramIsStopped) {
  const int output = memfd_create("output", MFD_CLOEXEC);
  ASSERT_GE(output, 0);
  const auto longerThanASecond = [start = std::chrono::steady_clock::now()] {
    return std::chrono::steady_clock::now() - start > std::chrono::seconds(1);
  };
  const auto overAMebibyte = [output] {
    struct stat facts {};
    return fstat(output, &facts) == 0 && facts.st_size > (1 << 20);
  };
  const struct {
    const char* stopped;
    const char* script;
    std::function<bool()> check;
  } kRows[] = {
      {"keeper", "kill -STOP $PPID; exec sleep 1000", longerThanASecond},
      {"keeper", "kill -STOP $PPID; exec yes", overAMebibyte},
      {"program", "kill -STOP $$", longerThanASecond},
  };
  for (const auto& [stopped, script, check] : kRows) {
    const std::string line = std::string("echo $$ >program; echo $PPID >keeper; ") + script;
    const char* const words[] = {"sh", "-c", line.c_str(), nullptr};
    std::atomic<bool> done = false;
    std::thread watchdog([&] {
      for (int waited = 0; waited < 10000 && !done; waited += 10) poll(nullptr, 0, 10);
      pid_t keeper = 0;
      if (!done && std::ifstream("keeper") >> keeper) kill(keeper, SIGCONT);
    });
    const auto start = std::chrono::steady_clock::now();
    const ProgramOutcome outcome = RunProgram(words, {.output = output}, check);
    const auto took = std::chrono::steady_clock::now() - start;
    done = true;
    watchdog.join();
    EXPECT_EQ(outcome.exitCode, std::nullopt) << stopped << ": " << script;
    EXPECT_LT(took, std::chrono::seconds(5)) << stopped << ": " << script;
    pid_t program = 0;
    ASSERT_TRUE(std::ifstream("program") >> program);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(IsRunning(program)) << stopped << ": " << script;
    std::remove("program");
    std::remove("keeper");
  }
  close(output);
}

// Once the keeper has collected the program that the check ended, its group's number is free for the system
// to give again: the caller sends it nothing more.
TEST_F(Program, TheChecksEndSendsNothingToTheGroupOnceItIsGone) {
  testProcess = getpid();
  std::atomic<int> sent = 0;
  signalsToGoneGroups = &sent;
  const char* const words[] = {"sh", "-c", "exec sleep 1000", nullptr};
  for (int run = 0; run < 20; ++run) {
    const ProgramOutcome outcome = RunProgram(words, {}, [] { return true; });
    EXPECT_EQ(outcome.exitCode, std::nullopt);
  }
  signalsToGoneGroups = nullptr;
  EXPECT_EQ(sent, 0);
}

// Killed from outside, the keeper can tell nothing: the end is not taken for the program's, and what the
// program started goes all the same.
TEST_F(Program, AKeeperKilledFromOutsideIsAnEndNotLearntAndLeavesNothingRunning) {
  const char* const words[] = {"sh", "-c", "sleep 1000 & echo $! >own; kill -KILL $PPID; wait", nullptr};
  const ProgramOutcome outcome = RunProgram(words);
  EXPECT_EQ(outcome.exitCode, std::nullopt);
  EXPECT_EQ(outcome.failure, StartFailure::kEndUnknown);
  EXPECT_EQ(outcome.why, "its end could not be learnt: its keeper was killed by signal 9 (Killed)");
  pid_t own = 0;
  ASSERT_TRUE(std::ifstream("own") >> own);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(IsRunning(own));
  kill(own, SIGKILL);
}

// A host killed outright while the keeper is stopped (by a debugger, say) leaves nothing running: the
// death that the keeper is told of continues it, and it ends the program's group.
TEST_F(Program, AHostKilledWhileItsKeeperIsStoppedLeavesNothingRunning) {
  const pid_t host = fork();
  ASSERT_GE(host, 0);
  if (host == 0) {
    const char* const words[] = {
        "sh", "-c",
        "sleep 1000 & echo $! >own; echo $PPID >keeper.new; mv keeper.new keeper; kill -STOP $PPID; wait",
        nullptr};
    RunProgram(words);
    _exit(0);
  }
  pid_t keeper = 0;
  std::string facts;
  for (int waited = 0; waited < 5000 && facts.find(") T") == std::string::npos; waited += 10) {
    poll(nullptr, 0, 10);
    if (keeper == 0 && !(std::ifstream("keeper") >> keeper)) continue;
    std::ifstream stat("/proc/" + std::to_string(keeper) + "/stat");
    std::getline(stat, facts);
  }
  ASSERT_THAT(facts, HasSubstr(") T"));
  kill(host, SIGKILL);
  waitpid(host, nullptr, 0);
  pid_t own = 0;
  ASSERT_TRUE(std::ifstream("own") >> own);
  for (int waited = 0; waited < 2000 && (IsRunning(keeper) || IsRunning(own)); waited += 10)
    poll(nullptr, 0, 10);
  EXPECT_FALSE(IsRunning(keeper));
  EXPECT_FALSE(IsRunning(own));
  kill(keeper, SIGKILL);
  kill(own, SIGKILL);
  std::remove("keeper");
  std::remove("own");
}

// With no descriptor left, or one: the start is refused, and says what was refused and why.
TEST_F(Program, AStartWithTooFewDescriptorsIsRefusedAndSaysSo) {
  const int lowestFree = dup(STDIN_FILENO);
  ASSERT_GE(lowestFree, 0);
  close(lowestFree);
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  const char* const words[] = {"true", nullptr};
  for (const int free : {0, 1}) {
    const rlimit few = {.rlim_cur = static_cast<rlim_t>(lowestFree + free), .rlim_max = limit.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
    const ProgramOutcome outcome = RunProgram(words);
    setrlimit(RLIMIT_NOFILE, &limit);
    EXPECT_EQ(outcome.refusal, EMFILE) << free;
    EXPECT_EQ(outcome.failure, StartFailure::kMachine) << free;
    EXPECT_THAT(outcome.why, MatchesRegex("[a-z ]+: Too many open files \\(at most " +
                                          std::to_string(lowestFree + free) + " a process\\)"))
        << free;
  }
}

// Before 5.9 the keeper finds the open descriptors in /proc, rather than closing every number up to the
// limit, and still holds none of the host's.
TEST_F(Program, WithoutCloseRangeTheKeeperClosesOnlyWhatIsOpen) {
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  const rlimit highest = {.rlim_cur = limit.rlim_max, .rlim_max = limit.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &highest), 0);
  void* shared =
      mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  const int held = open("/dev/null", O_RDONLY);  // without O_CLOEXEC: the program gets it, not the keeper
  const int output = open("keepers", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const char* const words[] = {"sh", "-c", "sleep 0.5; ls /proc/$PPID/fd", nullptr};
  closeRangeMissing = true;
  testProcess = getpid();
  copiesCloses = new (shared) std::atomic<int>(0);
  const ProgramOutcome listing = RunProgram(words, {.output = output});
  copiesCloses = nullptr;
  closeRangeMissing = false;
  close(output);
  close(held);
  setrlimit(RLIMIT_NOFILE, &limit);
  EXPECT_EQ(listing.exitCode, 0);
  std::ifstream keepers("keepers");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(keepers), std::istreambuf_iterator<char>()), "");
  EXPECT_LT(*static_cast<std::atomic<int>*>(shared), 1000) << "of at most " << limit.rlim_max;
  munmap(shared, sizeof(std::atomic<int>));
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
