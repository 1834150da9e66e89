// The ways that hosts have with SIGCHLD and with their children, each with a second thread, for the tests
// of the processes that the component makes. Header only, for test programs that link nothing else of
// the support.
#pragma once

#include <poll.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <thread>

namespace support {

// Calls of the handler that reaps every child, which the ways below install.
inline std::atomic<int> childSignalsHeard = 0;

struct ChildWay {
  const char* name;
  void (*prepare)();
  void (*second)(const std::atomic<bool>& done);  // what the second thread does until `done`
};

inline void Idle(const std::atomic<bool>& done) {
  while (!done) poll(nullptr, 0, 1);
}

inline void WaitForAnyChild(const std::atomic<bool>& done) {
  while (!done) {
    if (waitpid(-1, nullptr, 0) < 0) poll(nullptr, 0, 1);  // none to wait for
  }
}

inline void ReapEveryChild(int) {
  const int saved = errno;
  ++childSignalsHeard;
  while (waitpid(-1, nullptr, WNOHANG) > 0) continue;
  errno = saved;
}

inline constexpr ChildWay kChildWays[] = {
    {"ignored", [] { std::signal(SIGCHLD, SIG_IGN); }, Idle},
    {"no zombies",
     [] {
       struct sigaction action {};
       action.sa_flags = SA_NOCLDWAIT;
       sigaction(SIGCHLD, &action, nullptr);
     },
     Idle},
    {"reaped by a handler", [] { std::signal(SIGCHLD, ReapEveryChild); }, Idle},
    {"waited for by a thread", [] { std::signal(SIGCHLD, SIG_DFL); }, WaitForAnyChild},
};

// Runs `work` under each way in turn, and leaves SIGCHLD at its default.
template <class Work>
void UnderEveryChildWay(Work work) {
  for (const ChildWay& way : kChildWays) {
    way.prepare();
    std::atomic<bool> done = false;
    std::thread second(way.second, std::cref(done));
    work(way.name);
    done = true;
    second.join();
    std::signal(SIGCHLD, SIG_DFL);
  }
}

}  // namespace support
