// How long discovery takes: on this machine beside the usual tools, and on simulated ones by size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>

#include "sim/machine.h"
#include "tests/support/component.h"
#include "tests/support/program.h"

namespace {

using Command = std::vector<std::string>;

// The peak includes what this program held when it started them, so it is an upper bound.
void TimeCommands(benchmark::State& state, const std::vector<Command>& commands) {
  long peakKilobytes = 0;
  for (auto _ : state) {
    for (const Command& command : commands) {
      const support::ProgramResult result = support::RunProgram(command);
      if (result.status != 0) return state.SkipWithError((command[0] + ": " + result.err).c_str());
      peakKilobytes = std::max(peakKilobytes, result.peakKilobytes);
    }
  }
  state.counters["peak_MB"] = peakKilobytes / 1024.0;
}

// Goal: no longer than UsualTools, and under 20 MB.
void HostList(benchmark::State& state) { TimeCommands(state, {{support::HostPath(), "list"}}); }

void UsualTools(benchmark::State& state) {
  std::vector<Command> commands = {{"ip", "-s", "addr"}, {"lspci", "-nn"}};
  support::Component component;
  for (const XmlObject& device : component.Identify().Objects()) {
    commands.push_back({"ethtool", "-i", host::InterfaceOf(device)});
  }
  TimeCommands(state, commands);
}

// Each `id` goes to a fresh component, whose loading is not timed.
void TimeIdentification(benchmark::State& state, size_t adapters) {
  const sim::Machine machine(sim::MachineOptions{std::vector<std::string>(adapters, "15b3:1003")});
  std::optional<support::Component> component;
  for (auto _ : state) {
    state.PauseTiming();
    component.emplace();
    state.ResumeTiming();
    benchmark::DoNotOptimize(component->Execute("<id/>"));
  }
}

// Goal: 64 adapters take at most 12 times as long as 8.
void IdentifyAdapters(benchmark::State& state) { TimeIdentification(state, state.range(0)); }

// Goal: under 100 ms.
void IdentifyWithPassOverAllPciLocations(benchmark::State& state) {
  setenv("ZEL_TOVANI", "1", 1);
  TimeIdentification(state, 8);
  unsetenv("ZEL_TOVANI");
}

// This machine comes first: a process that has been on a simulated one never gets its network back.
BENCHMARK(HostList)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(UsualTools)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(IdentifyAdapters)->Arg(8)->Arg(64)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(IdentifyWithPassOverAllPciLocations)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
