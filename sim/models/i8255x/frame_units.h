// The command unit and the receive unit of a 10/100 controller, which follow lists in host memory.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "sim/hardware/adapter.h"

namespace sim::i8255x {

class FrameUnits {
 public:
  // Takes each frame that the command unit sends.
  using Transmitter = std::function<void(std::vector<u8> frame)>;
  using Configuration = std::array<u8, 32>;

  FrameUnits(Adapter& adapter, Transmitter transmitter)
      : adapter_(adapter), transmitter_(std::move(transmitter)) {}

  // A write to the command byte, with the general pointer's value. It is complete on return.
  void Execute(u8 command, u32 pointer);
  // Stores a frame that is addressed to this station, if the receive unit is ready.
  void Receive(const std::vector<u8>& frame);

  // Idles both units. A full reset also forgets every address, the configuration and the counters.
  void SelectiveReset();
  void Reset() { state_ = {}; }

  // The status byte: the command unit in bits 6 and 7, the receive unit in bits 2 to 5.
  u8 Status() const { return static_cast<u8>(state_.command_unit) | static_cast<u8>(state_.receive_unit); }
  const Configuration& configuration() const { return state_.configuration; }
  // What the next statistics dump will report.
  std::array<u32, 16>& counters() { return state_.counters; }

 private:
  enum class CommandUnit : u8 { kIdle = 0x00, kSuspended = 0x40 };
  enum class ReceiveUnit : u8 { kIdle = 0x00, kNoResources = 0x08, kReady = 0x10 };

  struct State {
    CommandUnit command_unit = CommandUnit::kIdle;
    ReceiveUnit receive_unit = ReceiveUnit::kIdle;
    u32 command_base = 0;
    u32 receive_base = 0;
    u32 suspended_block = 0;
    u32 next_descriptor = 0;
    u32 statistics_address = 0;
    MacAddress station{};
    Configuration configuration{};
    std::array<u32, 16> counters{};
  };

  void RunFrom(u32 offset);
  void RunBlock(u32 address, u16 command);
  void Resume();
  void DumpStatistics();

  Adapter& adapter_;
  Transmitter transmitter_;
  State state_;
};

}  // namespace sim::i8255x
