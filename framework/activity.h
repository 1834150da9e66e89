// Work that is under way, and that the host may interrupt with another call.
#pragma once

#include <atomic>

#include "framework/scopeexit.h"

// The work may be nested, and on several threads.
class Activity {
 public:
  // The work lasts for as long as the result lives.
  [[nodiscard]] auto Enter() {
    ++count_;
    return ScopeExit([this] { --count_; });
  }

  bool UnderWay() const { return count_ > 0; }

 private:
  std::atomic<int> count_ = 0;
};
