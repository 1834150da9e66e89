// The Broadcom model, and the door through which the library's stand-in finds it.
#include "sim/models/broadcom/broadcom_adapter.h"

#include <cstdio>

#include "sim/hardware_set.h"
#include "sim/network_drivers.h"

namespace sim {
namespace {

constexpr std::pair<u16, BmapiAdapterKind> kKinds[] = {
    {0x1639, kBmapiKind5706Variant}, {0x164A, kBmapiKind5706},  {0x164C, kBmapiKind5706},
    {0x164E, kBmapiKind57710},       {0x164F, kBmapiKind57710},
};
constexpr u32 kGigabitLineSpeed = 3;

}  // namespace

BroadcomAdapter::BroadcomAdapter(const AdapterConfig& config, HostMemory& memory) : Adapter(config, memory) {
  AddBar(0, BarKind::kMemory64, 0x10000);
  AddExpress(4);

  // A device that the table lacks keeps the view's initial kind; nothing is thrown.
  for (const auto& [device, kind] : kKinds) {
    if (device == config.device) library_view_.kind = kind;
  }
  library_view_.lineSpeed = kGigabitLineSpeed;
  library_view_.hasLink = !Has(Fault::kNoLink);
  library_view_.hasPlug = config.plug;
  library_view_.failsTests = config.FailsVendorTests();
  library_view_.bootCode = std::string("bc ") + kFirmwareVersion;
  library_view_.pxeCode = "PXE 4.0.1";
  library_view_.asfFirmware = "ASF 2.0.6";
  // What an operator would see on the adapter.
  library_view_.blink = [name = config.name](u16 count) {
    std::fprintf(stderr, "lanprobe-sim: the LEDs of %s blink %d times\n", name.c_str(), count);
  };
}

std::unique_ptr<Adapter> MakeBroadcomAdapter(const AdapterConfig& config, HostMemory& memory) {
  return config.vendor == kBroadcomVendor ? std::make_unique<BroadcomAdapter>(config, memory) : nullptr;
}

}  // namespace sim

BmapiSimulatedAdapter* BmapiFindSimulatedAdapter(const char* interfaceName) {
  const sim::HardwareSet* hardware = sim::HardwareSet::Current();
  // The cast gives null for an adapter of another model, so a caller gets null for that as well as
  // for a process without hardware.
  auto* adapter = hardware != nullptr
                      ? dynamic_cast<sim::BroadcomAdapter*>(hardware->FindInterface(interfaceName))
                      : nullptr;
  return adapter != nullptr ? &adapter->library_view() : nullptr;
}
