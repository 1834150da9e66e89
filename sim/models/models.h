// The choice of a model for an adapter.
#pragma once

#include <memory>

#include "sim/hardware/adapter.h"

namespace sim {

// Returns null when the adapter's PCI IDs are not of the model's family.
using ModelFactory = std::unique_ptr<Adapter> (*)(const AdapterConfig& config, HostMemory& memory);

// The model of the adapter's family; for any other adapter a function without registers.
std::unique_ptr<Adapter> MakeAdapter(const AdapterConfig& config, HostMemory& memory);

}  // namespace sim
