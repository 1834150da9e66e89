// The DMA engines: frames from the transmit rings, and frames into the first receive ring.
#pragma once

#include <span>
#include <vector>

#include "sim/hardware/adapter.h"
#include "sim/hardware/frame_faults.h"
#include "sim/models/gigabit/port.h"

namespace sim::gigabit {

class DataPath {
 public:
  // Among a receive descriptor's error bits.
  static constexpr u8 kCrcError = 1 << 0;

  DataPath(Adapter& adapter, RegisterFile& registers, const Controller& controller, const Port& port,
           Interrupts& interrupts);
  DataPath(const DataPath&) = delete;
  DataPath& operator=(const DataPath&) = delete;

  // A frame arrives, without its check sequence. It passes the filters like any other.
  void Receive(std::span<const u8> frame, u8 errors = 0);

  // Acts on each frame that turns back. A tamper function may call Receive.
  FrameFaults& faults() { return faults_; }
  // A stalled transmitter leaves its descriptors untouched.
  void set_stalled(bool stalled) { stalled_ = stalled; }

  // Totals since power-on.
  u64 frames_sent(u32 queue) const { return frames_sent_.at(queue); }
  u64 frames_received() const { return frames_received_; }
  // Where the last frame turned back.
  Loop last_loop() const { return last_loop_; }

  void OnMacReset() { frame_.clear(); }

 private:
  void Transmit(u32 number);
  bool MayTransmit(u32 number) const;
  void Send(u32 number);
  bool Accepts(std::span<const u8> frame) const;
  void Store(std::span<const u8> frame, u8 errors);
  u32 BufferSize() const;
  bool WritesBackExtended() const;

  Adapter& adapter_;
  RegisterFile& registers_;
  const Controller& controller_;
  const Port& port_;
  Interrupts& interrupts_;
  FrameFaults faults_;
  std::vector<u8> frame_;  // gathered so far
  std::vector<u64> frames_sent_;
  u64 frames_received_ = 0;
  Loop last_loop_ = Loop::kNone;
  bool stalled_ = false;
};

}  // namespace sim::gigabit
