// Showing and passing time.
#include "platform/zelcommon/timing.h"

#include <ctime>
#include <thread>

#include "platform/zelcommon/text.h"

// Formats durations and the local time, and puts the calling thread to sleep. Elapsed seconds are
// rounded to milliseconds before they are split, so 59.9996 carries over to "00:01:00.000".
std::string GetElapsedTimeString(double seconds) {
  using namespace std::chrono;
  const hh_mm_ss time(round<milliseconds>(duration<double>(seconds)));
  return strprintf("%02ld:%02ld:%02ld.%03ld", time.hours().count(), time.minutes().count(),
                   time.seconds().count(), time.subseconds().count());
}

std::string GetClockTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  // strftime returns the length written, which becomes the string's length.
  return std::string(text, std::strftime(text, sizeof text, "%F %T", &local));
}

void SleepMS(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
