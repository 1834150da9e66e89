// Which plain registers each family has, and where the 82542 keeps them.
#pragma once

#include <optional>

#include "sim/hardware/register_file.h"
#include "sim/models/gigabit/controllers.h"

namespace sim::gigabit {

// The register file of a device, with writable masks and reset values but no side effects yet.
// `function` is the port's PCI function number.
RegisterFile MakeRegisters(const Device& device, u32 function);

// The offset in the later layout of the register that an 82542 has at `offset`; nothing for the
// places that only the later layout uses.
std::optional<u32> From82542Layout(u32 offset);

}  // namespace sim::gigabit
