// The debug trace.
#include "platform/zelcommon/trace.h"

#include <atomic>
#include <cstdarg>

#include "platform/zelcommon/streams.h"

namespace {

// One process-wide switch, off at first, gates the trace; being atomic, it may be set and read
// from several threads without a lock.
std::atomic<bool> debugOutput = false;

}  // namespace

void EnableDebugOutput(bool enabled) { debugOutput = enabled; }

bool DebugOutputEnabled() { return debugOutput; }

void dbgprintf(const char* format, ...) {
  if (!debugOutput) return;
  va_list arguments;
  va_start(arguments, format);
  StreamVprintf(stderr, format, arguments);
  va_end(arguments);
}
