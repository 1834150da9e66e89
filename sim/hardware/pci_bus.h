// The machine's PCI hierarchy: a host bridge, a root port for each further bus, and the adapters.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "sim/hardware/pci_function.h"

namespace sim {

class PciBus {
 public:
  enum class Space { kMemory, kIo };

  PciBus();

  // Adds the function, and a root port above it if its bus is new, and assigns its windows.
  // Throws std::invalid_argument when the address is taken.
  void Plug(std::unique_ptr<PciFunction> function);

  const std::vector<std::unique_ptr<PciFunction>>& functions() const { return functions_; }
  PciFunction* Find(PciAddress address) const;
  // The root port that leads to a bus; null for bus 0.
  PciFunction* PortAbove(u8 bus) const { return ports_[bus]; }

  void WriteConfig(PciFunction& function, u32 offset, int width, u32 value);

  // Where no window answers, a read gives all ones and a write is lost.
  u32 Read(Space space, u64 address, int width);
  void Write(Space space, u64 address, int width, u32 value);

 private:
  struct Window {
    PciFunction* function = nullptr;
    int bar = 0;
    Space space = Space::kMemory;
    u64 start = 0;
    u64 size = 0;
  };
  // Most accesses go to the window of the one before, which is tried first without a call.
  const Window* Decode(Space space, u64 address) {
    if (last_decoded_.space == space && address - last_decoded_.start < last_decoded_.size)
      return &last_decoded_;
    return Search(space, address);
  }
  const Window* Search(Space space, u64 address);
  void AddRootPort(u8 bus);
  void AssignWindows(PciFunction& function);

  std::vector<std::unique_ptr<PciFunction>> functions_;
  std::array<std::vector<PciFunction*>, 256> by_bus_;
  std::array<PciFunction*, 256> ports_{};
  int port_count_ = 0;
  u32 next_memory_ = 0x80000000;
  u32 next_io_ = 0x2000;
  Window last_decoded_;
};

}  // namespace sim
