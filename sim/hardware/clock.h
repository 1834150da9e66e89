// The hardware's time: it moves only when the program under test waits.
#pragma once

#include "sim/types.h"

namespace sim {

// The microseconds that this process has waited so far.
u64 Now();

// Moves the clock on, and in real time also sleeps.
void Wait(u64 microseconds);
void SetRealTime(bool real_time);

}  // namespace sim
