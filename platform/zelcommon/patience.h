// Waiting, up to a bound, for what another process holds on a file: a lock, or a lease. Inside the library,
// for the file calls of files.h.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace __attribute__((visibility("hidden"))) patience {

  // How long an open waits for another process's lease on the file, which would hold it up until the
  // lease is broken, 45 s by default: each try fails at once (EWOULDBLOCK), and is made again.
  inline constexpr std::chrono::seconds kLeaseBound{10};
  // How long a file is waited for whose lease has already held it for a whole kLeaseBound: long enough for
  // a holder who lets go when asked.
  inline constexpr std::chrono::milliseconds kLeaseOutlastedBound{200};

  // Tries again after pauses in real time, whatever the process's own sleeps do, that grow from a
  // millisecond to 50. The one rule: another try is due for as long as the bound has not passed since the
  // patience began, and the last pause ends on it, so that a try is given up only once the bound has passed.
  class Patience {
   public:
    // The bound counts from `since`: a wait that began before the patience does counts against it.
    explicit Patience(std::chrono::milliseconds bound,
                      std::chrono::steady_clock::time_point since = std::chrono::steady_clock::now());

    // Pauses before the next try; false, without pausing, once the bound has passed.
    bool PauseBeforeNextTry();

    // The text of the failure once the bound has passed, "a file that HELD for over 10 s", with what held
    // it ("other writers held"). The bound is named in whole seconds, rounded down, or in milliseconds
    // below a second: never more than has passed.
    std::string HeldOverTheBound(std::string_view held) const;

   private:
    std::chrono::milliseconds bound_;
    std::chrono::steady_clock::time_point deadline_;
    std::chrono::milliseconds pause_{1};
  };

  inline constexpr char kLeaseHeld[] = "a lease of another process held";

}  // namespace patience
