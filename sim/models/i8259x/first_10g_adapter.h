// An adapter of Intel's first 10-gigabit family: PCI-X, fibre, one descriptor ring each way.
#pragma once

#include <map>
#include <memory>

#include "sim/hardware/adapter.h"
#include "sim/hardware/board_memories.h"
#include "sim/hardware/frame_faults.h"
#include "sim/hardware/register_file.h"
#include "sim/hardware/zeroed_array.h"

namespace sim::i8259x {

// The standard faults: `stuck-register` holds bit 0 of the pause time at 1, `no-interrupt` latches no
// cause, and `no-link` empties the connector. With `plug=0` the fibre goes to a partner.
class First10gAdapter : public Adapter {
 public:
  First10gAdapter(const AdapterConfig& config, HostMemory& memory);

  RegisterFile& registers() { return registers_; }
  BoardMemories& memories() { return memories_; }
  FrameFaults& frame_faults() { return frame_faults_; }
  // The receiver's 256 KiB, then the transmitter's 32.
  ZeroedArray<u32>& packet_memory() { return packet_memory_; }
  u16& optics_register(u32 device, u16 number) { return optics_[device << 16 | number]; }
  // These interrupt causes never latch.
  void LoseCauses(u32 causes) { lost_causes_ = causes; }
  bool InLoopback() const;

  std::vector<u16> NvmImage() const override { return memories_.Image(); }
  u32 LinkSpeed() const override { return 10000; }

 private:
  u32 ReadBar(int bar, u32 offset, int width) override;
  void WriteBar(int bar, u32 offset, int width, u32 value) override;
  void ConnectRegisters();
  void LoadStationAddress();
  void RunMdioCycle(u32 command);
  void Transmit();
  void Receive(const std::vector<u8>& frame);
  bool IsForThisStation(const std::vector<u8>& frame) const;

  RegisterFile registers_;
  BoardMemories memories_;
  FrameFaults frame_faults_;
  ZeroedArray<u32> packet_memory_;
  std::map<u32, u16> optics_;
  u16 optics_address_ = 0;
  u32 lost_causes_ = 0;
  std::vector<u8> unfinished_frame_;
};

std::unique_ptr<Adapter> MakeFirst10gAdapter(const AdapterConfig& config, HostMemory& memory);

}  // namespace sim::i8259x
