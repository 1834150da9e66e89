// Measuring, showing and passing time.
#pragma once

#include <chrono>
#include <string>

// A stop watch that runs from its construction. Setting the system's clock does not disturb it.
class TickTimer {
 public:
  void Start() { start_ = Clock::now(); }
  double GetElapsedSeconds() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point start_ = Clock::now();
};

// Hours, minutes and seconds to the millisecond: "00:01:02.345".
std::string GetElapsedTimeString(double seconds);

// The local date and time: "2024-02-29 13:05:09".
std::string GetClockTime();

// Blocks for the whole time, signals notwithstanding.
void SleepMS(int milliseconds);
