// The component's gate: the counts of looking and parked threads, and the changing thread.
#include "framework/componentgate.h"

#include <mutex>
#include <thread>

#include "framework/failure.h"

namespace {

constexpr std::chrono::microseconds kPoll{100};

enum class Stance { kIdle, kLooking, kParked };

struct GateState {
  std::thread::id changer;  // Default: nobody changes.
  int depth = 0;            // Of the changer's nested changes.
  ComponentChange change = ComponentChange::kNone;
  int looking = 0;  // Threads.
  int parked = 0;
};

std::mutex gateMutex;
GateState gate;

// Of this thread: its cancels under way, and whether the innermost scope is one of them.
thread_local int cancelsOfThisThread = 0;
thread_local bool innermostIsCancel = false;

Stance StanceOfThisThread() {
  if (cancelsOfThisThread == 0) return Stance::kIdle;
  return innermostIsCancel ? Stance::kLooking : Stance::kParked;
}

int& CountOf(Stance stance) { return stance == Stance::kLooking ? gate.looking : gate.parked; }

// Under gateMutex: moves this thread's count from the stance it had to the one it has now.
void Recount(Stance before) {
  const Stance after = StanceOfThisThread();
  if (before == after) return;
  if (before != Stance::kIdle) --CountOf(before);
  if (after != Stance::kIdle) ++CountOf(after);
}

// Under gateMutex: the other threads', this thread's own stance left out.
int OtherThreads(Stance stance) { return CountOf(stance) - (StanceOfThisThread() == stance ? 1 : 0); }

// Under gateMutex.
void EndChange() {
  if (--gate.depth > 0) return;
  gate.changer = std::thread::id();
  gate.change = ComponentChange::kNone;
}

}  // namespace

CancelUnderWay::CancelUnderWay() : outerWasCancel_(innermostIsCancel) {
  const std::lock_guard lock(gateMutex);
  const Stance before = StanceOfThisThread();
  ++cancelsOfThisThread;
  innermostIsCancel = true;
  Recount(before);
  if (gate.changer != std::thread::id() && gate.changer != std::this_thread::get_id()) change_ = gate.change;
}

CancelUnderWay::~CancelUnderWay() {
  const std::lock_guard lock(gateMutex);
  const Stance before = StanceOfThisThread();
  --cancelsOfThisThread;
  innermostIsCancel = outerWasCancel_;
  Recount(before);
}

// A thread without a cancel under way counts nowhere, and needs no lock.
HostCall::HostCall() : outerWasCancel_(innermostIsCancel) {
  if (cancelsOfThisThread == 0) {
    innermostIsCancel = false;
    return;
  }
  const std::lock_guard lock(gateMutex);
  const Stance before = StanceOfThisThread();
  innermostIsCancel = false;
  Recount(before);
}

HostCall::~HostCall() {
  if (cancelsOfThisThread == 0) {
    innermostIsCancel = outerWasCancel_;
    return;
  }
  const std::lock_guard lock(gateMutex);
  const Stance before = StanceOfThisThread();
  innermostIsCancel = outerWasCancel_;
  Recount(before);
}

Changing::Changing(ComponentChange change) {
  const bool ofLife = change == ComponentChange::kLife;
  {
    const std::lock_guard lock(gateMutex);
    const std::thread::id self = std::this_thread::get_id();
    if (gate.changer != std::thread::id() && gate.changer != self)
      throw ComponentBusy("another thread changes the component");
    if (ofLife && OtherThreads(Stance::kParked) > 0)
      throw ComponentBusy("a cancel of another thread has not been answered yet");
    if (gate.depth++ == 0) {
      gate.changer = self;
      gate.change = change;
    }
  }
  const auto deadline = std::chrono::steady_clock::now() + kLongestLook;
  for (;;) {
    {
      const std::lock_guard lock(gateMutex);
      const bool refused = ofLife && OtherThreads(Stance::kParked) > 0;
      if (!refused && OtherThreads(Stance::kLooking) == 0) return;
      if (refused || std::chrono::steady_clock::now() >= deadline) {
        EndChange();
        throw ComponentBusy(refused ? "a cancel of another thread has not been answered yet"
                                    : "a cancel of another thread takes too long");
      }
    }
    std::this_thread::sleep_for(kPoll);
  }
}

Changing::~Changing() {
  const std::lock_guard lock(gateMutex);
  EndChange();
}

bool CancelsOfThisThread() { return cancelsOfThisThread > 0; }
