// The DMA engines: frames from the transmit rings, and frames into the first receive ring.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "sim/hardware/adapter.h"
#include "sim/hardware/frame_faults.h"
#include "sim/models/ten_gigabit/port.h"

namespace sim::ten_gigabit {

class DataPath {
 public:
  // As four dwords, upright also on the controller that keeps them inverted in memory.
  using Descriptor = std::array<u32, 4>;

  DataPath(Adapter& adapter, RegisterFile& registers, const Board& board, const Port& port);
  DataPath(const DataPath&) = delete;
  DataPath& operator=(const DataPath&) = delete;

  // A frame arrives, without its check sequence, and passes the filters like any other.
  void Receive(std::span<const u8> frame);

  // Acts on each frame that turns back.
  FrameFaults& faults() { return faults_; }
  // Sees each transmit descriptor that is fetched.
  void set_transmit_watcher(std::function<void(const Descriptor&)> watcher) { watcher_ = std::move(watcher); }
  // May change each receive descriptor before it is written back.
  void set_write_back_tamper(std::function<void(Descriptor&)> tamper) { tamper_ = std::move(tamper); }
  // A stalled transmitter leaves its descriptors untouched.
  void set_stalled(bool stalled) { stalled_ = stalled; }

  // Where the last frame turned back.
  Loop last_loop() const { return last_loop_; }

  void OnReset() { gathered_.clear(); }

 private:
  bool MayUseRing(u32 block) const;
  Descriptor Fetch(u64 address);
  void WriteBack(u64 address, Descriptor descriptor);
  void Transmit(u32 block);
  void Send();
  bool IsAddressedToUs(std::span<const u8> frame) const;

  Adapter& adapter_;
  RegisterFile& registers_;
  const Board& board_;
  const Port& port_;
  u32 inversion_;  // all ones on revision 0 of the 82598
  FrameFaults faults_;
  std::function<void(const Descriptor&)> watcher_;
  std::function<void(Descriptor&)> tamper_;
  std::vector<u8> gathered_;
  Loop last_loop_ = Loop::kNone;
  bool stalled_ = false;
};

}  // namespace sim::ten_gigabit
