// Building a process's hardware from the adapter descriptions.
#include "sim/hardware_set.h"

#include <unistd.h>

#include <atomic>
#include <mutex>
#include <stdexcept>

#include "sim/hardware/clock.h"
#include "sim/state_folder.h"

namespace sim {
namespace {
constexpr size_t kMostAdapters = 200;
std::atomic<HardwareSet*> installed = nullptr;
}  // namespace

HardwareSet::HardwareSet(const std::vector<std::string>& descriptions, bool waits_in_real_time,
                         ModelFactory model)
    : real_time(waits_in_real_time) {
  if (descriptions.size() > kMostAdapters) throw std::invalid_argument("too many adapters");
  for (const std::string& description : descriptions) {
    const AdapterConfig config = ParseAdapter(description, static_cast<int>(adapters.size()));
    std::unique_ptr<Adapter> adapter = model != nullptr ? model(config, memory) : nullptr;
    if (!adapter) adapter = MakeAdapter(config, memory);
    adapters.push_back(adapter.get());
    bus.Plug(std::move(adapter));
  }
}

Adapter* HardwareSet::FindInterface(std::string_view name) const {
  for (Adapter* adapter : adapters) {
    if (adapter->config().has_driver && adapter->config().name == name) return adapter;
  }
  return nullptr;
}

HardwareSet* HardwareSet::Current() {
  if (HardwareSet* set = Installed()) return set;
  static std::mutex building;
  const std::lock_guard lock(building);
  // The set lasts as long as the process: other libraries' destructors may still need it.
  if (Installed() == nullptr && access(kAdaptersFile, F_OK) == 0) {
    Install(new HardwareSet(ReadLines(kAdaptersFile), access(kRealTimeFile, F_OK) == 0));
  }
  return Installed();
}

void HardwareSet::Install(HardwareSet* set) {
  installed = set;
  if (set != nullptr) SetRealTime(set->real_time);
}

HardwareSet* HardwareSet::Installed() { return installed; }

}  // namespace sim
