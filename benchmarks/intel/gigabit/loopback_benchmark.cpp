// Whether the PHY loopback's software could keep up with a gigabit wire.
#include <benchmark/benchmark.h>

#include "sim/machine.h"
#include "sim/models/gigabit/gigabit_adapter.h"
#include "tests/support/component.h"

namespace {

// Goal: the 100,000 frames, about 208 MB, in under 2 s of processor time, the adapter model's included.
void PhyLoopback(benchmark::State& state) {
  const sim::Machine machine({"8086:105e"});
  sim::gigabit::DataPath& data_path = machine.adapter<sim::gigabit::GigabitAdapter>().data_path();
  int64_t bytes = 0;
  data_path.faults().set_tamper([&bytes](sim::u64, std::vector<sim::u8>& frame) {
    bytes += static_cast<int64_t>(frame.size());
    return true;
  });

  support::Component component;
  component.Identify();
  for (auto _ : state) {
    const support::TestResult result = component.Run("eth0", "PhyLoopbackTest");
    if (!result.Passed()) return state.SkipWithError((result.message + ": " + result.detail).c_str());
  }
  state.SetBytesProcessed(bytes);
  state.counters["frames"] = {static_cast<double>(data_path.frames_received()),
                              benchmark::Counter::kAvgIterations};
}

// The test runs on a thread of its own.
BENCHMARK(PhyLoopback)->Iterations(3)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace
