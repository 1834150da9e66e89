// Topology, address assignment and decoding.
#include "sim/hardware/pci_bus.h"

#include <linux/pci_regs.h>

#include <algorithm>
#include <stdexcept>

namespace sim {
namespace {

// Builds a PCI topology and routes bus accesses to the functions in it. Plug creates the root port
// for a new bus, then gives the function's BARs addresses from running counters, one for I/O and
// one for memory. Read and Write turn an address into a window and an offset, trying the last
// window that hit before searching every function. Configuration writes should go through
// WriteConfig here, because it also forgets that window.
constexpr PciFunction::Identity kHostBridge = {0x1B36, 0x0008, 0, 0x060000, 0, 0};
constexpr PciFunction::Identity kRootPort = {0x1B36, 0x000C, 0, 0x060400, 0, 0};
constexpr int kFirstPortDevice = 1;
constexpr u32 kMultiFunction = 0x80;
constexpr u32 kLeastMemoryGap = 0x100000;

}  // namespace

PciBus::PciBus() { Plug(std::make_unique<PciFunction>(PciAddress{}, kHostBridge)); }

void PciBus::Plug(std::unique_ptr<PciFunction> function) {
  const PciAddress address = function->address();
  // AddRootPort calls Plug for the port itself. The port sits on bus 0, which needs none, so the
  // recursion stops there.
  if (address.bus != 0 && ports_[address.bus] == nullptr) AddRootPort(address.bus);
  if (Find(address) != nullptr) throw std::invalid_argument("PCI address " + address.Text() + " is taken");

  for (PciFunction* other : by_bus_[address.bus]) {
    if (other->address().device != address.device) continue;
    // Both get the flag, so function 0 carries it in whatever order they are plugged. The header's
    // type stays: a bridge's 0x01 becomes 0x81.
    for (PciFunction* sibling : {other, function.get()}) {
      sibling->DefineConfig(PCI_HEADER_TYPE, 1, sibling->ReadConfig(PCI_HEADER_TYPE, 1) | kMultiFunction);
    }
  }
  AssignWindows(*function);
  by_bus_[address.bus].push_back(function.get());
  functions_.push_back(std::move(function));
}

void PciBus::AddRootPort(u8 bus) {
  // Eight ports share a device: the first is device 1 function 0, the ninth device 2 function 0.
  const PciAddress address{0, static_cast<u8>(kFirstPortDevice + port_count_ / 8),
                           static_cast<u8>(port_count_ % 8)};
  ++port_count_;
  auto port = std::make_unique<PciFunction>(address, kRootPort);
  port->DefineConfig(PCI_HEADER_TYPE, 1, PCI_HEADER_TYPE_BRIDGE);
  port->DefineConfig(PCI_SECONDARY_BUS, 1, bus);
  port->DefineConfig(PCI_SUBORDINATE_BUS, 1, bus);
  port->AddExpress(8, 2, PciFunction::ExpressPort::kRootPort);
  ports_[bus] = port.get();
  Plug(std::move(port));
}

// A gap follows every memory window, so that an access beyond one never reaches another.
void PciBus::AssignWindows(PciFunction& function) {
  for (int index = 0; index < PciFunction::kBarCount; ++index) {
    const PciFunction::Bar& bar = function.bar(index);
    if (bar.kind == PciFunction::BarKind::kNone) continue;
    const bool io = bar.kind == PciFunction::BarKind::kIo;
    u32& next = io ? next_io_ : next_memory_;
    // Rounds up to a multiple of the size, since a BAR cannot hold lower address bits: 0x80100100
    // with size 0x20000 gives 0x80120000.
    next = (next + bar.size - 1) / bar.size * bar.size;
    function.SetBarAddress(index, next);
    next += bar.size + (io ? 0 : kLeastMemoryGap);
  }
}

PciFunction* PciBus::Find(PciAddress address) const {
  for (PciFunction* function : by_bus_[address.bus]) {
    if (function->address() == address) return function;
  }
  return nullptr;
}

void PciBus::WriteConfig(PciFunction& function, u32 offset, int width, u32 value) {
  function.WriteConfig(offset, width, value);
  // The write may have moved a BAR or switched decoding off. An empty window has size 0 and so
  // matches nothing.
  last_decoded_ = {};
}

const PciBus::Window* PciBus::Search(Space space, u64 address) {
  const auto hits = [&](const Window& window) {
    // An address below the start wraps to a huge difference, so one comparison checks both ends.
    return window.space == space && address - window.start < window.size;
  };
  // Goes by order of plugging, then BAR index; the first hit wins where windows overlap.
  for (const auto& function : functions_) {
    for (int index = 0; index < PciFunction::kBarCount; ++index) {
      if (!function->Decodes(index)) continue;
      const PciFunction::Bar& bar = function->bar(index);
      const Window window{function.get(), index,
                          bar.kind == PciFunction::BarKind::kIo ? Space::kIo : Space::kMemory,
                          function->BarAddress(index), bar.size};
      if (hits(window)) return &(last_decoded_ = window);
    }
  }
  return nullptr;
}

u32 PciBus::Read(Space space, u64 address, int width) {
  const Window* window = Decode(space, address);
  if (window == nullptr) return WidthMask(width);
  return window->function->BusRead(window->bar, static_cast<u32>(address - window->start), width);
}

void PciBus::Write(Space space, u64 address, int width, u32 value) {
  if (const Window* window = Decode(space, address)) {
    window->function->BusWrite(window->bar, static_cast<u32>(address - window->start), width, value);
  }
}

}  // namespace sim
