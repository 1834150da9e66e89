// The debug trace. It goes to standard error, and is off until it is switched on.
#pragma once

void EnableDebugOutput(bool enabled);
bool DebugOutputEnabled();

[[gnu::format(printf, 1, 2)]] void dbgprintf(const char* format, ...);
