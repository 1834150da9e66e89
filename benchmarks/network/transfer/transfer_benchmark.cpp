// The speed of the block CRC, and the memory that a long download takes.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "network/stack/filehelper.h"
#include "sim/machine.h"
#include "tests/support/paths.h"
#include "tests/support/program.h"

namespace {

// Goal: 300 MB/s or more.
void BlockCrc(benchmark::State& state) {
  const std::string block(65536, 'x');
  uint64_t crc = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(crc = FileHelper::ComputeCrc(crc, block.data(), block.size()));
  state.SetBytesProcessed(state.iterations() * std::ssize(block));
}

// Goal: the host stays under 64 MB.
void DownloadOneGibibyte(benchmark::State& state) {
  constexpr int64_t kSize = 1 << 30;
  const sim::Machine machine(
      {.adapters = {"15b3:1003"}, .peer_command = "mkdir www; busybox httpd -f -h www"});
  sim::WriteFile("./www/fileshare/QVO.DAT", "data");
  std::filesystem::resize_file("www/fileshare/QVO.DAT", kSize);
  FileHelper::ComputeFileCrc("www/fileshare/QVO.DAT", "www/fileshare/QVO.CRC.TXT");

  for (auto _ : state) {
    const support::ProgramResult result = support::RunProgram(
        {support::HostPath(), "run", "eth0", "FileTransferTest", "serverIPAddress=10.77.0.1", "retries=0"});
    if (result.status != 0) return state.SkipWithError((result.out + result.err).c_str());
    state.counters["peak_MB"] = result.peakKilobytes / 1024.0;
  }
  state.SetBytesProcessed(state.iterations() * kSize);
}

BENCHMARK(BlockCrc);
BENCHMARK(DownloadOneGibibyte)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
