// Registers mapped into the process: a load or store faults, and the handler performs it on the bus.
#pragma once

namespace sim {

// Installs the handler unless it is in place. Other faults go to the handler that was there before.
void InstallRegisterTrap();

}  // namespace sim
