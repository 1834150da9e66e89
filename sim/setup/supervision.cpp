// A keeper process between the simulator and its command: a killed simulator cannot clean up itself.
#include "sim/setup/supervision.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>

#include "sim/setup/system.h"

namespace sim {
namespace {

constexpr int kSimulatorDied = SIGPWR;  // one that nobody else sends

sigset_t AwaitedSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int number : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGCHLD, kSimulatorDied})
    sigaddset(&signals, number);
  return signals;
}

// As fork; the child gets the signal when this process dies.
pid_t ForkDependent(int on_death) {
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child == 0 && (prctl(PR_SET_PDEATHSIG, on_death) != 0 || getppid() != parent)) _exit(kCannotSimulate);
  return child;
}

struct Ending {
  int status;
  bool interrupted;
};

// Passes signals on until the child ends. Those from the terminal's keys reach it without our help;
// the terminal's hang-up may reach the session's leader alone.
Ending Relay(pid_t child) {
  const sigset_t awaited = AwaitedSignals();
  bool interrupted = false;
  for (siginfo_t info;;) {
    const int number = TEMP_FAILURE_RETRY(sigwaitinfo(&awaited, &info));
    if (number == SIGINT) interrupted = true;
    if (number == kSimulatorDied) {
      kill(child, SIGKILL);
    } else if (number == SIGCHLD) {
      int status = 0;
      for (pid_t ended; (ended = waitpid(-1, &status, WNOHANG)) > 0;) {
        if (ended == child) return {ShellStatus(status), interrupted};
      }
    } else if (info.si_code != SI_KERNEL || number == SIGHUP) {
      kill(child, number);
    }
  }
}

// Orphans become the keeper's children, so each round reaches the next generation.
void KillChildren() {
  for (bool found = true; found;) {
    found = false;
    std::ifstream children("/proc/thread-self/children");
    for (pid_t child = 0; children >> child;) {
      // /proc may count in another PID namespace than ours: only a child answers to waitpid.
      const pid_t ended = waitpid(child, nullptr, WNOHANG);
      if (ended == 0 && kill(child, SIGKILL) == 0) waitpid(child, nullptr, 0);
      found = found || ended >= 0;
    }
  }
}

[[noreturn]] void BeKeeper(const std::vector<char*>& argv, const sigset_t& original_mask) {
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  const pid_t command = ForkDependent(SIGKILL);
  if (command == 0) {
    sigprocmask(SIG_SETMASK, &original_mask, nullptr);
    execvp(argv[0], argv.data());
  }
  if (command <= 0) {
    std::fprintf(stderr, "lanprobe-sim: cannot run %s: %m\n", argv[0]);
    _exit(kCannotSimulate);
  }
  const int status = Relay(command).status;
  KillChildren();
  _exit(status);
}

}  // namespace

int Supervise(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
  const sigset_t awaited = AwaitedSignals();
  sigset_t original_mask;
  sigprocmask(SIG_BLOCK, &awaited, &original_mask);
  const pid_t keeper = Check(ForkDependent(kSimulatorDied), "cannot run " + program.string());
  if (keeper == 0) BeKeeper(ArgumentVector(program, arguments), original_mask);

  const Ending ending = Relay(keeper);
  // A shell leaves its loop or script only when its own child died of the interrupt.
  if (ending.interrupted && ending.status == kStatusOfSignals + SIGINT) raise(SIGINT);
  sigprocmask(SIG_SETMASK, &original_mask, nullptr);
  return ending.status;
}

}  // namespace sim
