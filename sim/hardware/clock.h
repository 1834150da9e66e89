// Virtual time: it moves only when the program under test waits.
#pragma once

#include "sim/types.h"

namespace sim {

// The microseconds that this process has waited so far.
u64 Now();

void AdvanceClock(u64 microseconds);

}  // namespace sim
