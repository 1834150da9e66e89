// The frames of whole loopback runs, byte for byte and in order, and what a corrupted one makes of a run.
// The digests were taken from the builder that made every payload byte by byte: a faster one must make
// the very same frames, and the compare must judge them as it did.
#include <gmock/gmock.h>

#include <cstdlib>
#include <functional>
#include <ostream>

#include "sim/models/gigabit/gigabit_adapter.h"
#include "sim/models/i8255x/fast_ethernet_adapter.h"
#include "sim/models/ten_gigabit/ten_gigabit_adapter.h"
#include "tests/intel/support/selftest.h"

namespace inteltest {
namespace {

using enum SelfTest;
using Faults = std::function<sim::FrameFaults&(sim::Machine&)>;

const Faults kGigabit = [](sim::Machine& machine) -> sim::FrameFaults& {
  return machine.adapter<sim::gigabit::GigabitAdapter>().data_path().faults();
};
const Faults kFastEthernet = [](sim::Machine& machine) -> sim::FrameFaults& {
  return machine.adapter<sim::i8255x::FastEthernetAdapter>().frame_faults();
};
const Faults kTenGigabit = [](sim::Machine& machine) -> sim::FrameFaults& {
  return machine.adapter<sim::ten_gigabit::TenGigabitAdapter>().data_path().faults();
};

// Random lengths and payloads come from the C library's generator, which the first draw seeds with
// the time; seeding it again afterwards makes a run's frames the same each time.
void FixTheRandomNumbers() {
  _CudlRandom();
  std::srand(20240611);
}

// 64-bit FNV-1a.
class Hash {
 public:
  void Add(const u8* bytes, size_t count) {
    for (const u8* end = bytes + count; bytes != end; ++bytes) value_ = (value_ ^ *bytes) * 0x100000001B3;
  }
  void Add(u64 number) {
    for (int shift = 0; shift < 64; shift += 8) {
      const u8 byte = static_cast<u8>(number >> shift);
      Add(&byte, 1);
    }
  }
  u64 value() const { return value_; }

 private:
  u64 value_ = 0xCBF29CE484222325;
};

// Of every frame that reached the loop, in order. The lengths have a hash of their own, so that a
// change in the random lengths is told from one in the bytes.
struct Digest {
  u64 frames = 0;
  u64 lengths = 0;
  u64 bytes = 0;
  bool operator==(const Digest&) const = default;
};

void PrintTo(const Digest& digest, std::ostream* out) {
  *out << std::hex << std::showbase << "{" << std::dec << digest.frames << ", " << std::hex << digest.lengths
       << ", " << digest.bytes << "}";
}

class Recorder {
 public:
  void Add(const std::vector<u8>& frame) {
    ++frames_;
    lengths_.Add(frame.size());
    bytes_.Add(frame.size());
    bytes_.Add(frame.data(), frame.size());
  }
  Digest digest() const { return {frames_, lengths_.value(), bytes_.value()}; }

 private:
  u64 frames_ = 0;
  Hash lengths_;
  Hash bytes_;
};

struct RunCase {
  std::string name;
  std::string adapter;
  SelfTest test;
  Faults faults;
  Digest expected;
};

void PrintTo(const RunCase& row, std::ostream* out) { *out << row.name; }

class WholeRun : public testing::TestWithParam<RunCase> {};

TEST_P(WholeRun, SendsTheFramesItAlwaysSent) {
  const RunCase& row = GetParam();
  sim::Machine machine({row.adapter});
  Recorder recorder;
  row.faults(machine).set_tamper([&](u64, std::vector<u8>& frame) { return recorder.Add(frame), true; });
  FixTheRandomNumbers();
  OpenAdapter open(machine);
  ASSERT_EQ(open.Run(row.test), kPassed);
  EXPECT_EQ(recorder.digest(), row.expected);
}

const std::vector<RunCase> kRuns = {
    {"GigabitPhyLoopback",
     "8086:105e",
     kPhyLoopback,
     kGigabit,
     {100000, 0x5590e2468b43f59e, 0xda51951c2ad27770}},
    {"GigabitExternalLoopback",
     "8086:105e",
     kExternalLoopback,
     kGigabit,
     {1110, 0x3d94e2716e1a2025, 0xfc934b8ddc4de7b5}},
    {"FastEthernetPhyLoopback",
     "8086:1229",
     kPhyLoopback,
     kFastEthernet,
     {10000, 0xad0d7c9be025a774, 0x34fca2da0cee3f02}},
    {"TenGigabitPhyLoopback",
     "8086:10f8",
     kPhyLoopback,
     kTenGigabit,
     {50000, 0xe8b520a480832ef, 0x780d53fef50172af}},
};
INSTANTIATE_TEST_SUITE_P(, WholeRun, testing::ValuesIn(kRuns),
                         [](const auto& row) { return row.param.name; });

// What a run knows of the frame that failed it.
struct Verdict {
  std::string status;
  u64 sent = 0;
  u64 received = 0;
  u64 errors = 0;
  u64 successes = 0;
  bool stored = false;
  u32 badOffset = 0;
  u32 compareSize = 0;
  u64 receivedBytes = 0;  // hashes of the stored copies
  u64 sentBytes = 0;
  bool operator==(const Verdict&) const = default;
};

void PrintTo(const Verdict& verdict, std::ostream* out) {
  *out << "{\"" << verdict.status << "\", " << verdict.sent << ", " << verdict.received << ", "
       << verdict.errors << ", " << verdict.successes << ", " << verdict.stored << ", " << verdict.badOffset
       << ", " << verdict.compareSize << std::hex << std::showbase << ", " << verdict.receivedBytes << ", "
       << verdict.sentBytes << std::dec << "}";
}

Verdict VerdictOf(const _ADAPTER_LIST* node, NAL_STATUS status) {
  const CUDL_VUDUZ_STATS& counted = node->VuduzStats;
  const CUDL_CORRUPTED_PACKET_DATA& record = node->CorruptedPacketData;
  Hash received;
  Hash sent;
  received.Add(record.RxPacket, sizeof record.RxPacket);
  sent.Add(record.TxPacket, sizeof record.TxPacket);
  return {Text(status),
          counted.PacketsSent,
          counted.PacketsReceived,
          counted.VerificationErrors,
          counted.VerificationSuccess,
          record.Stored,
          record.BadOffset,
          record.CompareSize,
          received.value(),
          sent.value()};
}

constexpr auto kPreconfigured = CudlPreconfiguredPhyLoopbackTest;

NAL_STATUS CheckEveryThirdByte(_ADAPTER_LIST* node, u32* cancel) {
  CUDL_TXRX_PARAMETERS params = _CudlRandomFrameParameters(300, 64, 4096);
  params.PacketVerifyPercentage = 30;
  return CudlTestPhyLoopback(node, nullptr, 0, nullptr, cancel, params);
}

struct CorruptionCase {
  std::string name;
  std::string adapter;
  Faults faults;
  NAL_STATUS (*run)(_ADAPTER_LIST* node, u32* cancel);
  u64 frame;    // the one whose byte is flipped, counted from 0
  long offset;  // of that byte; from the end when negative
  Verdict expected;
};

void PrintTo(const CorruptionCase& row, std::ostream* out) { *out << row.name; }

class CorruptedFrame : public testing::TestWithParam<CorruptionCase> {};

TEST_P(CorruptedFrame, IsJudgedAsItAlwaysWas) {
  const CorruptionCase& row = GetParam();
  sim::Machine machine({row.adapter});
  row.faults(machine).set_tamper([&](u64 number, std::vector<u8>& frame) {
    if (number == row.frame) frame.at(row.offset < 0 ? frame.size() + row.offset : row.offset) ^= 0x10;
    return true;
  });
  FixTheRandomNumbers();
  OpenAdapter open(machine);
  ASSERT_EQ(Text(open.status()), kPassed);
  u32 cancel = 0;
  const NAL_STATUS status = row.run(open.node(), &cancel);
  EXPECT_EQ(VerdictOf(open.node(), status), row.expected);
}

constexpr char kInvalid[] = "Packet failed validation";
constexpr u64 kNothingStored = 0x9c1bda7f8c872325;  // the hash of a copy that was never written
const Verdict kPassedAll300 = {kPassed, 300, 300, 0, 300, false, 0, 0, kNothingStored, kNothingStored};

const std::vector<CorruptionCase> kCorruptions = {
    {"GigabitPayloadByte",
     "8086:105e",
     kGigabit,
     kPreconfigured,
     1234,
     60,
     {kInvalid, 1235, 1235, 1, 1234, true, 60, 3263, 0x9beb3eb5ce84f6c2, 0x4a12d82008ba50f2}},
    {"GigabitLastByte",
     "8086:105e",
     kGigabit,
     kPreconfigured,
     77,
     -1,
     {kInvalid, 78, 78, 1, 77, true, 2005, 2006, 0x35caf1507b4914ac, 0xf0d5270ad9638d5c}},
    {"GigabitUncheckedByte", "8086:105e", kGigabit, CheckEveryThirdByte, 5, 45, kPassedAll300},
    {"GigabitCheckedByte",
     "8086:105e",
     kGigabit,
     CheckEveryThirdByte,
     5,
     47,
     {kInvalid, 6, 6, 1, 5, true, 47, 3962, 0x3cfcfc03576fc6e3, 0x20ba757cebf2e9b3}},
    {"GigabitSequenceNumber", "8086:105e", kGigabit, CheckEveryThirdByte, 5, 43, kPassedAll300},
    {"FastEthernetFirstComparedByte",
     "8086:1229",
     kFastEthernet,
     kPreconfigured,
     9999,
     44,
     {kInvalid, 10000, 10000, 1, 9999, true, 44, 488, 0x6359aa16ae300b7a, 0xd86fcfbbf31c778a}},
    {"TenGigabitFirstComparedByte",
     "8086:10f8",
     kTenGigabit,
     kPreconfigured,
     0,
     44,
     {kInvalid, 1, 1, 1, 0, true, 44, 2384, 0xa1d90f37c7927471, 0xfdd82371da308841}},
};
INSTANTIATE_TEST_SUITE_P(, CorruptedFrame, testing::ValuesIn(kCorruptions),
                         [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace inteltest
