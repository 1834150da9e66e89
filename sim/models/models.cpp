// The list of adapter models.
#include "sim/models/models.h"

#include "sim/models/broadcom/broadcom_adapter.h"
#include "sim/models/gigabit/gigabit_adapter.h"
#include "sim/models/i8255x/fast_ethernet_adapter.h"
#include "sim/models/i8259x/first_10g_adapter.h"
#include "sim/models/ixgol/ne020_adapter.h"
#include "sim/models/ten_gigabit/ten_gigabit_adapter.h"

namespace sim {
namespace {

// Picks the adapter's model by trying a table of factories in order and keeping the first adapter
// that one of them returns; null means that a factory declines. The fallback here declines
// nothing: it gives any configuration one 64-bit memory BAR of 128 KB, so it has to stay last in
// the table.
std::unique_ptr<Adapter> MakePlainAdapter(const AdapterConfig& config, HostMemory& memory) {
  auto adapter = std::make_unique<Adapter>(config, memory);
  adapter->AddBar(0, PciFunction::BarKind::kMemory64, 0x20000);
  adapter->AddExpress(4);
  return adapter;
}

// Asked in order; the last takes any adapter.
constexpr ModelFactory kModels[] = {
    MakeBroadcomAdapter,
    gigabit::MakeGigabitAdapter,
    i8255x::MakeFastEthernetAdapter,
    i8259x::MakeFirst10gAdapter,
    ixgol::MakeNe020Adapter,
    ten_gigabit::MakeTenGigabitAdapter,
    MakePlainAdapter,
};

}  // namespace

std::unique_ptr<Adapter> MakeAdapter(const AdapterConfig& config, HostMemory& memory) {
  std::unique_ptr<Adapter> adapter;
  for (const ModelFactory make : kModels) {
    // Once an adapter exists, the remaining factories are not called, so the fallback cannot
    // replace a match.
    if (!adapter) adapter = make(config, memory);
  }
  return adapter;
}

}  // namespace sim
