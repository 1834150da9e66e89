// Clean-up that has no object of its own to be the destructor of.
#pragma once

#include <utility>

// Runs the action, which must not throw, on every way out of the scope.
template <class Action>
class ScopeExit {
 public:
  explicit ScopeExit(Action action) : action_(std::move(action)) {}
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;
  ~ScopeExit() { action_(); }

 private:
  Action action_;
};
