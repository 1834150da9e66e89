// The hardware of a simulated machine, and the driver above it, as one process sees them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sim/driver/driver.h"
#include "sim/hardware/adapter.h"
#include "sim/models/models.h"

namespace sim {

struct HardwareSet {
  // `model`, when given, is asked before the simulator's own models.
  HardwareSet(const std::vector<std::string>& descriptions, bool waits_in_real_time,
              ModelFactory model = nullptr);

  // The adapter behind an interface, or null.
  Adapter* FindInterface(std::string_view name) const;

  // The set of this process: the one installed, else one built from the state folder of the
  // machine that the process was started on, else null.
  static HardwareSet* Current();
  static void Install(HardwareSet* set);
  static HardwareSet* Installed();

  HostMemory memory;
  PciBus bus;
  Driver driver{bus, memory};
  std::vector<Adapter*> adapters;
  bool real_time;
};

}  // namespace sim
