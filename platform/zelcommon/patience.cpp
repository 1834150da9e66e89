// Waiting, up to a bound, for what another process holds on a file.
#include "platform/zelcommon/patience.h"

#include <algorithm>
#include <ctime>

#include "platform/zelcommon/text.h"

namespace __attribute__((visibility("hidden"))) patience {

  namespace {

  // Fixes a deadline when it is constructed and then hands out doubling pauses, each cut short by
  // this cap or by the time left. A caller loops over its try and PauseBeforeNextTry, and takes
  // its error text from HeldOverTheBound once that returns false.
  constexpr std::chrono::milliseconds kLongestPause{50};

  // The others run in real time, whatever the process's own sleeps do.
  void Pause(std::chrono::nanoseconds pause) {
    // timespec wants the nanoseconds below one second, so whole seconds are split off first: 1.5 s
    // becomes {1, 500000000}.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(pause);
    const timespec duration = {static_cast<time_t>(seconds.count()),
                               static_cast<long>((pause - seconds).count())};
    clock_nanosleep(CLOCK_MONOTONIC, 0, &duration, nullptr);
  }

  }  // namespace

  Patience::Patience(std::chrono::milliseconds bound, std::chrono::steady_clock::time_point since)
      : bound_(bound), deadline_(since + bound) {}

  bool Patience::PauseBeforeNextTry() {
    const auto now = std::chrono::steady_clock::now();
    // Checked before the pause, not after it, so the pause that ends on the deadline is still
    // followed by one more try.
    if (now >= deadline_) return false;
    // With 20 ms left and a pause of 32 ms due, it sleeps 20 ms.
    Pause(std::min<std::chrono::nanoseconds>(pause_, deadline_ - now));
    pause_ = std::min(pause_ * 2, kLongestPause);
    return true;
  }

  std::string Patience::HeldOverTheBound(std::string_view held) const {
    // 1500 ms is told as "1 s", 200 ms as "200 ms".
    const auto seconds = std::chrono::floor<std::chrono::seconds>(bound_).count();
    const std::string bound = seconds > 0 ? strprintf("%lld s", static_cast<long long>(seconds))
                                          : strprintf("%lld ms", static_cast<long long>(bound_.count()));
    return strprintf("a file that %.*s for over %s", static_cast<int>(held.size()), held.data(),
                     bound.c_str());
  }

}  // namespace patience
