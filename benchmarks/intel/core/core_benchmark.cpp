// What the access core and the frame builder cost on a simulated machine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <span>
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

// The random diagnostic frames as the component built them before, a byte at a time: the yardstick.
namespace byte_by_byte {

void FillWithRandomWalk(std::span<u8> payload, const u8* table) {
  constexpr u32 kPrime = 251;
  constexpr std::size_t kBytesPerStride = 250;
  u32 index = (_CudlRandom() & 0xFF) % kPrime;
  u8* next = payload.data();
  for (std::size_t left = payload.size(); left != 0;) {
    const u32 stride = std::max(_CudlRandom() & 0xFF, 1) % kPrime;
    const std::size_t run = std::min(left, kBytesPerStride);
    for (const u8* end = next + run; next != end; ++next) {
      *next = table[index];
      index = std::min(index + stride, index + stride - kPrime);
    }
    left -= run;
  }
}

u16 BuildRandomFrame(_ADAPTER_LIST* node, CUDL_TXRX_PARAMETERS* params, u8* buffer) {
  constexpr u16 kHeaderSize = sizeof(CUDL_DIAGNOSTIC_FRAME);
  u16 length = _CudlGenerateRandomPacketLength(params);
  if (length < kHeaderSize) params->MinRandomPacketSize = kHeaderSize;
  length = std::min<u16>(std::max(length, kHeaderSize), CUDL_MAX_FRAME_SIZE);

  CUDL_DIAGNOSTIC_FRAME header{};
  std::fill(std::begin(header.Destination), std::end(header.Destination), 0xFF);
  std::copy(std::begin(node->PermanentNetAddress), std::end(node->PermanentNetAddress), header.Source);
  header.EtherType = 0x8887;
  std::memcpy(header.Signature, "ADAPTER DIAGNOSTIC", sizeof header.Signature);
  header.Length = length - 14;
  header.Sequence = node->PacketInfo.Sequence++;
  _CudlArrangeNormalPacketHeaderInNetworkByteOrder(&header);
  std::memcpy(buffer, &header, sizeof header);
  FillWithRandomWalk({buffer + kHeaderSize, static_cast<std::size_t>(length - kHeaderSize)},
                     node->RandomTable);
  return length;
}

}  // namespace byte_by_byte

double ProcessorSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A node and parameters as the gigabit PHY loopback test has them, with the same random numbers each
// time. Its first draw seeds the generator with the time, so it is drawn before the seed is set.
struct Run {
  Run() {
    _CudlRandom();
    std::srand(1);
    _CudlShuffleRandomTable(node.get(), true);
    _CudlInitializePacketInfo(node.get());
  }
  const std::unique_ptr<_ADAPTER_LIST> node = NalNew<_ADAPTER_LIST>();
  CUDL_TXRX_PARAMETERS params = _CudlRandomFrameParameters(100000, 64, 4096);
};

u16 BuildWithTheComponent(_ADAPTER_LIST* node, CUDL_TXRX_PARAMETERS* params, u8* buffer) {
  return _CudlBuildPacket(node, params, nullptr, 0, nullptr, buffer);
}

// A hash of all the frames of a run, lengths included.
template <typename Build>
u64 DigestOfAllFrames(Build build) {
  Run run;
  std::vector<u8> frame(CUDL_MAX_FRAME_SIZE);
  u64 digest = 0xCBF29CE484222325;
  for (u64 i = 0; i < run.params.PacketsToSend; ++i) {
    const u16 length = build(run.node.get(), &run.params, frame.data());
    digest = (digest ^ length) * 0x100000001B3;
    for (u16 at = 0; at < length; ++at) digest = (digest ^ frame[at]) * 0x100000001B3;
  }
  return digest;
}

// Builds, "receives" and compares the frames; returns the processor time.
template <typename Build>
double BuildAndCompare(Build build, int64_t& bytes) {
  Run run;
  std::vector<u8> frame(CUDL_MAX_FRAME_SIZE);
  std::vector<u8> echo;
  const double start = ProcessorSeconds();
  for (u64 i = 0; i < run.params.PacketsToSend; ++i) {
    const u16 length = build(run.node.get(), &run.params, frame.data());
    echo.assign(frame.begin(), frame.begin() + length);
    benchmark::DoNotOptimize(
        _CudlFastCheckPacketData(run.node.get(), echo.data(), length, frame.data(), length, 100));
    bytes += length;
  }
  return ProcessorSeconds() - start;
}

// The frames of one gigabit PHY loopback test, without the adapter: built and compared by the
// component and, in the same run, the byte-by-byte way they were built before, which must give the
// same frames. `engine_ms` is the component's time; `times_faster` the yardstick's time over it.
void BuildAndCompare100000Frames(benchmark::State& state) {
  if (DigestOfAllFrames(BuildWithTheComponent) != DigestOfAllFrames(byte_by_byte::BuildRandomFrame))
    return state.SkipWithError("the component's frames are not the yardstick's");
  double engine = 0;
  double reference = 0;
  int64_t bytes = 0;
  for (auto _ : state) {
    int64_t referenceBytes = 0;
    reference += BuildAndCompare(byte_by_byte::BuildRandomFrame, referenceBytes);
    const double seconds = BuildAndCompare(BuildWithTheComponent, bytes);
    engine += seconds;
    state.SetIterationTime(seconds);
  }
  state.SetBytesProcessed(bytes);
  const double runs = static_cast<double>(state.iterations());
  state.counters["engine_ms"] = engine * 1e3 / runs;
  state.counters["byte_by_byte_ms"] = reference * 1e3 / runs;
  state.counters["times_faster"] = reference / engine;
}
BENCHMARK(BuildAndCompare100000Frames)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
