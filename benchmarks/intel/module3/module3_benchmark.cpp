// The processor time of the two long self-tests of an 82599, the adapter model's share included.
#include <benchmark/benchmark.h>

#include "intel/src/cudl.h"
#include "sim/machine.h"

namespace {

// Opening and closing the adapter are timed too, as they belong to every run of a test.
void SelfTest(benchmark::State& state, NAL_STATUS (*test)(_ADAPTER_LIST*, u32* cancel)) {
  const sim::Machine machine({"8086:10f8"});
  const NAL_STATUS started = NalInitializeOs();
  for (auto _ : state) {
    _ADAPTER_LIST* list = nullptr;
    u32 cancel = 0;
    const bool passed =
        started == NAL_SUCCESS && CudlGenerateAdapterList(CUDL_SCAN_SUPPORTED, false, &list) == NAL_SUCCESS &&
        CudlInitializeAdapter(NAL_INIT_FULL, list) == NAL_SUCCESS && test(list, &cancel) == NAL_SUCCESS;
    CudlFreeAdapterList(&list);
    if (!passed) state.SkipWithError("the self-test did not pass");
  }
  NalExitOs();
}

// Goal: under 2 s each, for about 11 million register accesses and for 50,000 frames.
BENCHMARK_CAPTURE(SelfTest, Fifo, CudlTestFifo)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SelfTest, PhyLoopback, CudlPreconfiguredPhyLoopbackTest)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
