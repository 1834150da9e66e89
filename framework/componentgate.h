// Who may use the component while another thread changes it. A cancel may come from any thread at any
// moment of the component's life; this keeps it off what is being deleted, and no thread ever waits here
// for one that is inside the host's callback.
//
// Three kinds of scope, each an object that lasts as long as the work:
//   CancelUnderWay   a cancelTest, from any thread. It only looks its test up and sets a flag, and calls
//                    the host only for its error, after the look-up.
//   HostCall         a call of the host's callback, on any thread.
//   Changing         Initialize and Uninitialize (the component's life) or id (its devices and tests).
//
// Every thread is, at each moment, idle, looking (its innermost scope is a cancel) or parked in the
// callback (a host call inside a cancel). A change starts only when no other thread is changing, and
// then waits until no other thread is looking. A cancel that starts after the change has begun is told
// so, answers without touching the component and is not counted at all: the change waits, on a
// condition variable, only for the look-ups that were under way when it began, however many cancels
// follow them. A look takes microseconds and calls nobody, so the wait is short; it is bounded all the
// same. A parked thread may wait for anything the host likes, so nothing waits for it:
//   - a change of the component's life is refused at once while another thread is parked, and is
//     refused when one parks during its wait, because the parked cancel's answer still needs the
//     component;
//   - id does not wait for parked threads: a cancel calls the host only after its look-up, and after the
//     call it touches no device or test, only the component, which id does not delete.
// The changing thread itself is never held up: a cancel that its own callback sends (a host that cancels
// from the "Device Discovered" event) is let through, and finds the devices as id has left them so far.
// The state is guarded by one mutex that is held for a few instructions and never across a call.
#pragma once

#include <chrono>

// What a change does.
enum class ComponentChange {
  kNone,
  kLife,     // Initialize or Uninitialize makes or deletes the component.
  kDevices,  // id replaces devices and tests.
};

// The longest that a change waits for other threads to end their look-ups.
inline constexpr std::chrono::seconds kLongestLook{2};

class CancelUnderWay {
 public:
  CancelUnderWay();
  ~CancelUnderWay();
  CancelUnderWay(const CancelUnderWay&) = delete;
  CancelUnderWay& operator=(const CancelUnderWay&) = delete;

  // What another thread was changing when the cancel came, kNone when the cancel may look its test up.
  ComponentChange OtherChange() const { return change_; }

 private:
  bool outerWasCancel_;
  bool counted_ = false;
  ComponentChange change_ = ComponentChange::kNone;
};

class HostCall {
 public:
  HostCall();
  ~HostCall();
  HostCall(const HostCall&) = delete;
  HostCall& operator=(const HostCall&) = delete;

 private:
  bool outerWasCancel_;
};

// Throws ComponentBusy at once when another thread changes the component or, for a change of its life,
// is parked in the callback; and when other threads' look-ups outlast kLongestLook. A change may nest in
// one of its own thread (its kind stays the outer one's).
class Changing {
 public:
  explicit Changing(ComponentChange change);
  ~Changing();
  Changing(const Changing&) = delete;
  Changing& operator=(const Changing&) = delete;
};

// Whether this thread has a cancel under way, its answer not yet made.
bool CancelsOfThisThread();
