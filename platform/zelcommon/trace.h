// The debug trace. It goes to standard error, and is off until it is switched on. A standard error that
// nobody reads any more raises no SIGPIPE in the host (streams.h).
#pragma once

#include "platform/zelcommon/streams.h"

void EnableDebugOutput(bool enabled);
bool DebugOutputEnabled();

[[gnu::format(printf, 1, 2)]] void dbgprintf(const char* format, ...);
