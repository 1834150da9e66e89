// The component's gate: the counts of looking and parked threads, and the changing thread.
#include "framework/componentgate.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "framework/failure.h"

namespace {

enum class Stance { kIdle, kLooking, kParked };

struct GateState {
  std::thread::id changer;  // Default: nobody changes.
  int depth = 0;            // Of the changer's nested changes.
  ComponentChange change = ComponentChange::kNone;
  int looking = 0;  // Threads.
  int parked = 0;
};

std::mutex gateMutex;
std::condition_variable countsChanged;  // Of a thread other than the changer, while a change is under way.
GateState gate;

// Of this thread: its cancels under way, and whether the innermost scope is one of them.
thread_local int cancelsOfThisThread = 0;
thread_local bool innermostIsCancel = false;

Stance StanceOfThisThread() {
  if (cancelsOfThisThread == 0) return Stance::kIdle;
  return innermostIsCancel ? Stance::kLooking : Stance::kParked;
}

int& CountOf(Stance stance) { return stance == Stance::kLooking ? gate.looking : gate.parked; }

bool SomeoneChanges() { return gate.changer != std::thread::id(); }

// Under gateMutex: moves this thread's count from the stance it had to the one it has now, and wakes a
// change that waits for the counts.
void Recount(Stance before) {
  const Stance after = StanceOfThisThread();
  if (before == after) return;
  if (before != Stance::kIdle) --CountOf(before);
  if (after != Stance::kIdle) ++CountOf(after);
  if (SomeoneChanges()) countsChanged.notify_all();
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

// A cancel that finds another thread's change under way touches nothing of the component, and so is
// not counted: the change waits only for the look-ups that were under way when it began.
CancelUnderWay::CancelUnderWay() : outerWasCancel_(innermostIsCancel) {
  const std::lock_guard lock(gateMutex);
  if (SomeoneChanges() && gate.changer != std::this_thread::get_id()) {
    change_ = gate.change;
    return;
  }
  counted_ = true;
  const Stance before = StanceOfThisThread();
  ++cancelsOfThisThread;
  innermostIsCancel = true;
  Recount(before);
}

CancelUnderWay::~CancelUnderWay() {
  if (!counted_) return;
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
  std::unique_lock lock(gateMutex);
  const std::thread::id self = std::this_thread::get_id();
  if (SomeoneChanges() && gate.changer != self) throw ComponentBusy("another thread changes the component");
  const auto refused = [&] { return ofLife && OtherThreads(Stance::kParked) > 0; };
  if (refused()) throw ComponentBusy("a cancel of another thread has not been answered yet");
  if (gate.depth++ == 0) {
    gate.changer = self;
    gate.change = change;
  }
  // From here no other thread begins a look-up: the wait ends with the longest of those under way (one
  // that comes back from the callback looks again for a moment, to make its answer).
  const bool settled = countsChanged.wait_for(
      lock, kLongestLook, [&] { return refused() || OtherThreads(Stance::kLooking) == 0; });
  if (settled && !refused()) return;
  EndChange();
  throw ComponentBusy(settled ? "a cancel of another thread has not been answered yet"
                              : "a cancel of another thread takes too long");
}

Changing::~Changing() {
  const std::lock_guard lock(gateMutex);
  EndChange();
}

bool CancelsOfThisThread() { return cancelsOfThisThread > 0; }
