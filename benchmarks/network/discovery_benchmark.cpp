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

// Processor time of the host's `list` beside that of the usual tools on the same simulated machine
// of Intel adapters, in the same run: `ip -d link show`, `ethtool -i` for each interface and
// `lspci -nn`. Goal: a ratio under 1 for 64 adapters and under 1/3 for one. The tools run without
// the simulator's preloaded driver, which stands in for the kernel's: a real kernel answers them for
// next to nothing, whereas the stand-in is loaded and answers in each process that asks it. The host
// needs it to find its adapters at all, so that cost stays in the host's figure.
void ListAgainstUsualTools(benchmark::State& state) {
  const auto adapters = static_cast<size_t>(state.range(0));
  const sim::Machine machine(sim::MachineOptions{std::vector<std::string>(adapters, "8086:105e")});
  std::vector<Command> tools = {{"ip", "-d", "link", "show"}, {"lspci", "-nn"}};
  for (size_t i = 0; i < adapters; ++i) tools.push_back({"ethtool", "-i", "eth" + std::to_string(i)});
  const char* preloadSetting = getenv("LD_PRELOAD");
  const std::string preload = preloadSetting != nullptr ? preloadSetting : "";

  double hostSeconds = 0, toolSeconds = 0;
  for (auto _ : state) {
    const support::ProgramResult list = support::RunProgram({support::HostPath(), "list"});
    if (list.status != 0) return state.SkipWithError(("lanprobe-host: " + list.err).c_str());
    hostSeconds += list.cpuSeconds;

    unsetenv("LD_PRELOAD");
    std::string failure;
    for (const Command& command : tools) {
      const support::ProgramResult result = support::RunProgram(command);
      if (result.status != 0 && failure.empty()) failure = command[0] + ": " + result.err;
      toolSeconds += result.cpuSeconds;
    }
    setenv("LD_PRELOAD", preload.c_str(), 1);
    if (!failure.empty()) return state.SkipWithError(failure.c_str());
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["host_cpu_ms"] = hostSeconds / runs * 1000;
  state.counters["tools_cpu_ms"] = toolSeconds / runs * 1000;
  state.counters["host_per_tools"] = hostSeconds / toolSeconds;
}

// This machine comes first: a process that has been on a simulated one never gets its network back.
BENCHMARK(HostList)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(UsualTools)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(IdentifyAdapters)->Arg(8)->Arg(64)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
// One adapter takes little time, so it runs more often for a steadier ratio.
BENCHMARK(ListAgainstUsualTools)->Arg(1)->Iterations(40)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ListAgainstUsualTools)
    ->Arg(8)
    ->Arg(64)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(IdentifyWithPassOverAllPciLocations)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
