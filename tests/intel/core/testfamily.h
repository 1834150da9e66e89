// A family of the tests' own, which takes the place of the real ones in this program: a small board
// on the simulated bus, and a module whose EEPROM, packet buffer and wire a test can script.
#pragma once

#include <gmock/gmock.h>

#include <deque>
#include <map>
#include <optional>

#include "sim/hardware/flash.h"
#include "tests/intel/support/selftest.h"

namespace inteltest {

inline constexpr char kBoard[] = "1234:0001";

// BAR 0 holds the registers and BAR 2 the same as ports; BAR 3 is the parallel flash.
class Board : public sim::Adapter {
 public:
  static constexpr u32 kFlashPins = 0x10;
  static constexpr u32 kClock = 0x1, kChipSelect = 0x2, kDataIn = 0x4, kDataOut = 0x8;
  static constexpr u32 kCauseRead = 0x20, kCauseSet = 0x24, kMaskSet = 0x28, kMaskClear = 0x2C;
  static constexpr u32 kScratch = 0x40;  // and every register after it
  static constexpr u32 kWindowSize = 0x1000;
  static constexpr u32 kFlashSize = 0x20000;

  Board(const sim::AdapterConfig& config, sim::HostMemory& memory);

  std::optional<sim::SerialFlash> serial_flash;
  sim::ParallelFlash parallel_flash{0xBFD5, kFlashSize};
  std::map<u32, u32> registers;
  std::map<u32, u32> bits_stuck_at_one;

 private:
  u32 ReadBar(int bar, u32 offset, int width) override;
  void WriteBar(int bar, u32 offset, int width, u32 value) override;

  u32 causes_ = 0;
  u32 mask_ = 0;
};

using Frame = std::vector<u8>;

// What the module does behind its slots.
struct Script {
  NAL_STATUS open_status = NAL_SUCCESS;
  u32 validity_code = NAL_MODULE_VALIDITY_CODES[0];

  std::vector<u16> eeprom = std::vector<u16>(64);  // addresses wrap; the words add up to 0
  std::function<bool(u32 index)> eeprom_read_fails = [](u32) { return false; };
  bool eeprom_writable = true;

  std::vector<u32> fifo = std::vector<u32>(16);
  std::function<NAL_STATUS(u32 index, u32* value)> after_fifo_read = [](u32, u32*) { return NAL_SUCCESS; };

  // What comes back for the n-th frame sent, from 0.
  std::function<std::vector<Frame>(u32 n, Frame frame)> wire = [](u32, Frame frame) {
    return std::vector<Frame>{frame};
  };
  u32 receive_flags = 0;
  bool link = true;
  u32 frames_sent = 0;
  std::deque<Frame> waiting;
};

// Starts afresh with each TestMachine.
extern Script script;

class TestMachine : public sim::Machine {
 public:
  explicit TestMachine(std::vector<std::string> adapters = {kBoard});
  Board& board() const { return adapter<Board>(); }
};

// A machine with one board, which is open.
class OpenBoard : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(Text(open.status()), kPassed); }

  TestMachine machine;
  OpenAdapter open{machine};
  NAL_ADAPTER_HANDLE adapter = open.handle();
  _ADAPTER_LIST* node = open.node();
};

}  // namespace inteltest
