// A host as daemons and test executives are written: a second thread beside the one that runs the tests,
// and a way of its own with SIGCHLD and with children. Runs tests of one device some number of times, and
// prints a line for each test of each run: its name, state and seconds, and on failure "message|detail".
//
//   threaded-host WAY DEVICE RUNS TEST...
//
// WAY, what the host does meanwhile:
//   plain         nothing: the second thread sleeps
//   reap          a SIGCHLD handler, which may run in either thread, reaps every child
//   ignore        SIGCHLD is ignored
//   nocldwait     the host keeps no zombies (SA_NOCLDWAIT)
//   wait          the second thread waits for any child, again and again
//   fork          the second thread forks a worker every few milliseconds, without exec, that ends soon
//   fork-lasting  the same, but the workers live until the host ends
//   crowded       the host's own descriptors leave three free, as in a server with many connections; they
//                 close at exec
//   own-child     the second thread forks a child of the host's own during each test, which ends with 7;
//                 the test's line also tells what waitpid gave for it, and how often the host's handler
//                 was called for it and for other children
#include <fcntl.h>
#include <lanprobe.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

std::atomic<bool> running = true;
std::atomic<bool> testing = false;
std::atomic<unsigned> testsBegun = 0;

// poll, not a sleep: the simulated machine lets sleeps pass at once.
void Pause(int milliseconds) { poll(nullptr, 0, milliseconds); }

// The host's own children of the own-child way, the newest last, and what its handler saw.
std::atomic<pid_t> ownChildren[64];
std::atomic<unsigned> ownCount = 0;
std::atomic<int> calledForOwn = 0;
std::atomic<int> calledForOthers = 0;

void Install(int signal, void (*handler)(int, siginfo_t*, void*), int flags) {
  struct sigaction action {};
  action.sa_sigaction = handler;
  action.sa_flags = flags | SA_RESTART;
  sigaction(signal, &action, nullptr);
}

void Reap(int, siginfo_t*, void*) {
  const int saved = errno;
  while (waitpid(-1, nullptr, WNOHANG) > 0) continue;
  errno = saved;
}

void Count(int, siginfo_t* info, void*) {
  bool own = false;
  for (const std::atomic<pid_t>& child : ownChildren) own = own || child == info->si_pid;
  (own ? calledForOwn : calledForOthers) += 1;
}

void Idle() {
  while (running) Pause(10);
}

void WaitForAny() {
  while (running) {
    if (waitpid(-1, nullptr, 0) < 0) Pause(1);  // none to wait for
  }
}

void ForkWorkers(bool lasting) {
  std::vector<pid_t> workers;
  while (running) {
    const pid_t worker = fork();
    if (worker == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // lasting, but not beyond the host
      Pause(lasting ? 1000 * 1000 : 50);
      _exit(0);
    }
    if (worker > 0) workers.push_back(worker);
    std::erase_if(workers, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == pid; });
    Pause(5);
  }
  for (const pid_t worker : workers) kill(worker, SIGKILL);
  for (const pid_t worker : workers) waitpid(worker, nullptr, 0);
}

// Forks its child just after each test has begun, while the test runs.
void ForkOwnChild() {
  unsigned forkedFor = 0;
  while (running) {
    if (!testing || forkedFor == testsBegun) {
      Pause(1);
      continue;
    }
    forkedFor = testsBegun;
    const pid_t child = fork();
    if (child == 0) {
      Pause(2);
      _exit(7);
    }
    ownChildren[ownCount % std::size(ownChildren)] = child;
    ++ownCount;
  }
}

// Takes descriptors until only `free` are left.
void Crowd(int free) {
  std::vector<int> taken;
  for (int descriptor; (descriptor = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)) >= 0;)
    taken.push_back(descriptor);
  for (int i = 0; i < free && !taken.empty(); ++i) {
    close(taken.back());
    taken.pop_back();
  }
}

std::string Attribute(std::string_view xml, std::string_view name) {
  const std::string key = " " + std::string(name) + "=\"";
  const size_t start = xml.find(key);
  if (start == std::string_view::npos) return "";
  const size_t from = start + key.size();
  return std::string(xml.substr(from, xml.find('"', from) - from));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: threaded-host WAY DEVICE RUNS TEST...\n");
    return 2;
  }
  const std::string_view way = argv[1];
  const std::string device = argv[2];
  const int runs = std::atoi(argv[3]);

  void (*second)() = Idle;
  if (way == "reap") {
    Install(SIGCHLD, Reap, SA_SIGINFO);
  } else if (way == "ignore") {
    std::signal(SIGCHLD, SIG_IGN);
  } else if (way == "nocldwait") {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    action.sa_flags = SA_NOCLDWAIT;
    sigaction(SIGCHLD, &action, nullptr);
  } else if (way == "wait") {
    second = WaitForAny;
  } else if (way == "fork") {
    second = [] { ForkWorkers(false); };
  } else if (way == "fork-lasting") {
    second = [] { ForkWorkers(true); };
  } else if (way == "own-child") {
    Install(SIGCHLD, Count, SA_SIGINFO);
    second = ForkOwnChild;
  } else if (way != "plain" && way != "crowded") {
    std::fprintf(stderr, "threaded-host: no way %s\n", argv[1]);
    return 2;
  }

  Initialize(R"(<configuration component="liblanprobe.so"/>)");
  if (!IsInitialized()) return 1;
  SetCallback([](const char*) -> char* { return nullptr; });
  FreeLastSetCallbackResult();
  ExecuteXMLCommand("<id/>");
  FreeLastExecuteXMLCommandResult();
  if (way == "crowded") Crowd(3);

  std::thread thread(second);
  for (int run = 0; run < runs; ++run) {
    for (int test = 4; test < argc; ++test) {
      const std::string command =
          "<runTest device=\"" + device + "\" test=\"" + argv[test] + "\" retries=\"0\"/>";
      const auto start = std::chrono::steady_clock::now();
      ++testsBegun;
      testing = true;
      const std::string answer = ExecuteXMLCommand(command.c_str());
      FreeLastExecuteXMLCommandResult();
      testing = false;
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      std::printf("%s %s %.2f", argv[test], Attribute(answer, "currentState").c_str(), took.count());
      if (answer.find("<error") != std::string::npos) {
        std::printf(" %s|%s", Attribute(answer, "key").c_str(), Attribute(answer, "detail").c_str());
      }
      if (way == "own-child") {
        // The handler may be called after the test has ended, when its child has.
        int status = -1;
        const unsigned count = ownCount;
        const pid_t child = count > 0 ? ownChildren[(count - 1) % std::size(ownChildren)].load() : 0;
        const bool collected = child > 0 && waitpid(child, &status, 0) == child;
        for (int waited = 0; collected && calledForOwn == 0 && waited < 1000; ++waited) Pause(1);
        std::printf(" own=%d called=%d others=%d", collected && WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                    calledForOwn.exchange(0), calledForOthers.exchange(0));
      }
      std::printf("\n");
      std::fflush(stdout);
    }
  }
  running = false;
  thread.join();
  Uninitialize(nullptr);
  return 0;
}
