// What the access core and the frame builder cost on a simulated machine.
#include <benchmark/benchmark.h>

#include <vector>

#include "intel/src/cudl.h"
#include "sim/machine.h"

namespace {

// One pass over all 122,880 slots. Should take under 20 ms.
void BusScanPass(benchmark::State& state) {
  const sim::Machine machine({"8086:105e", "8086:10fb"});
  if (NalInitializeOs() != NAL_SUCCESS) state.SkipWithError("the access core did not start");
  for (auto _ : state) benchmark::DoNotOptimize(NalGetDeviceCount());
  NalExitOs();
}
BENCHMARK(BusScanPass)->Unit(benchmark::kMillisecond)->Iterations(100);

// The frames of one gigabit PHY loopback test, without the adapter.
void BuildAndCompare100000Frames(benchmark::State& state) {
  const auto node = NalNew<_ADAPTER_LIST>();
  _CudlShuffleRandomTable(node.get(), true);
  CUDL_TXRX_PARAMETERS params = _CudlRandomFrameParameters(100000, 64, 4096);
  std::vector<u8> frame(CUDL_MAX_FRAME_SIZE);
  std::vector<u8> echo;
  int64_t bytes = 0;
  for (auto _ : state) {
    for (u64 i = 0; i < params.PacketsToSend; ++i) {
      const u16 length = _CudlBuildPacket(node.get(), &params, nullptr, 0, nullptr, frame.data());
      echo.assign(frame.begin(), frame.begin() + length);
      benchmark::DoNotOptimize(
          _CudlFastCheckPacketData(node.get(), echo.data(), length, frame.data(), length, 100));
      bytes += length;
    }
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BuildAndCompare100000Frames)->Unit(benchmark::kMillisecond);

}  // namespace
