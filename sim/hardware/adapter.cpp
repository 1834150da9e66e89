// What all adapter models share: identity, death and message interrupts.
#include "sim/hardware/adapter.h"

namespace sim {
namespace {
constexpr u32 kEthernetClass = 0x020000;
}

Adapter::Adapter(const AdapterConfig& config, HostMemory& memory, u8 default_revision)
    : PciFunction(config.address, {config.vendor, config.device, config.revision.value_or(default_revision),
                                   kEthernetClass, config.subsystem_vendor, config.subsystem_device}),
      config_(config),
      memory_(memory) {
  if (Has(Fault::kDead)) DieAfter(0);
}

u32 Adapter::BusRead(int bar, u32 offset, int width) {
  return ++access_count_ > last_access_ ? WidthMask(width) : ReadBar(bar, offset, width) & WidthMask(width);
}

void Adapter::BusWrite(int bar, u32 offset, int width, u32 value) {
  if (++access_count_ <= last_access_) WriteBar(bar, offset, width, value & WidthMask(width));
}

u32 Adapter::ReadBar(int /*bar*/, u32 /*offset*/, int /*width*/) { return 0; }

void Adapter::WriteBar(int /*bar*/, u32 /*offset*/, int /*width*/, u32 /*value*/) {}

void Adapter::SendMsi() {
  const auto message = MsiMessage();
  if (message && IsBusMaster()) DmaStore<u32>(message->address, message->data);
}

}  // namespace sim
