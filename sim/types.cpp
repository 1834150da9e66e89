// The machine check.
#include "sim/types.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace sim {

void MachineCheck(const char* format, ...) {
  char reason[256];
  va_list arguments;
  va_start(arguments, format);
  // A reason beyond 255 characters is cut short, still null-terminated.
  std::vsnprintf(reason, sizeof reason, format, arguments);
  va_end(arguments);
  std::fprintf(stderr, "lanprobe-sim: machine check: %s\n", reason);
  // Ends the process without unwinding, so no destructor runs.
  std::abort();
}

}  // namespace sim
