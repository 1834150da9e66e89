// The processor time of the two long self-tests of an 82599, the adapter model's share included.
#include <benchmark/benchmark.h>

#include <ctime>

#include "intel/src/cudl.h"
#include "sim/machine.h"

namespace {

using SelfTestFunction = NAL_STATUS (*)(_ADAPTER_LIST*, u32* cancel);

double ProcessorSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// One run, opening and closing the adapter included, as they belong to every run of a test.
bool RunOnce(SelfTestFunction test) {
  _ADAPTER_LIST* list = nullptr;
  u32 cancel = 0;
  const bool passed = CudlGenerateAdapterList(CUDL_SCAN_SUPPORTED, false, &list) == NAL_SUCCESS &&
                      CudlInitializeAdapter(NAL_INIT_FULL, list) == NAL_SUCCESS &&
                      test(list, &cancel) == NAL_SUCCESS;
  CudlFreeAdapterList(&list);
  return passed;
}

void SelfTest(benchmark::State& state, SelfTestFunction test) {
  const sim::Machine machine({"8086:10f8"});
  const NAL_STATUS started = NalInitializeOs();
  for (auto _ : state) {
    if (started != NAL_SUCCESS || !RunOnce(test)) state.SkipWithError("the self-test did not pass");
  }
  NalExitOs();
}

// The FIFO test as it runs now, and as it ran when the driver stand-in searched each request's
// layout and checked it a byte at a time, measured in turn in each iteration; `ratio` is the first
// over the second.
void FifoAgainstEarlierChecks(benchmark::State& state) {
  sim::Machine machine({"8086:10f8"});
  const NAL_STATUS started = NalInitializeOs();
  double now = 0;
  double before = 0;
  for (auto _ : state) {
    for (const bool asBefore : {false, true}) {
      machine.driver().set_checks_as_before(asBefore);
      const double start = ProcessorSeconds();
      if (started != NAL_SUCCESS || !RunOnce(CudlTestFifo)) state.SkipWithError("the self-test did not pass");
      (asBefore ? before : now) += ProcessorSeconds() - start;
    }
  }
  NalExitOs();
  const auto perRun = [&](double seconds) { return benchmark::Counter(seconds * 1e3 / state.iterations()); };
  state.counters["now_ms"] = perRun(now);
  state.counters["before_ms"] = perRun(before);
  state.counters["ratio"] = now / before;
}

// Goal: under 2 s each, for about 11 million register accesses and for 50,000 frames.
BENCHMARK_CAPTURE(SelfTest, Fifo, CudlTestFifo)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SelfTest, PhyLoopback, CudlPreconfiguredPhyLoopbackTest)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
// Goal: a ratio under 0.5.
BENCHMARK(FifoAgainstEarlierChecks)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
