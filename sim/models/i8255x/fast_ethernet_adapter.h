// An Intel 10/100 adapter: a few control registers in front of two list-driven units.
#pragma once

#include <memory>

#include "sim/hardware/board_memories.h"
#include "sim/hardware/frame_faults.h"
#include "sim/hardware/phy.h"
#include "sim/hardware/register_file.h"
#include "sim/models/i8255x/frame_units.h"

namespace sim::i8255x {

// The revision is 8 unless given; from 12 on the EEPROM has 256 words instead of 64. The standard
// faults: the self-test reports `stuck-register` and `stuck-fifo`, `no-interrupt` ignores the software
// interrupt, and `no-link` empties the connector. With `plug=0` the cable goes to a partner;
// with `media=fibre` the PHY answers at address 0 instead of 1.
class FastEthernetAdapter : public Adapter {
 public:
  FastEthernetAdapter(const AdapterConfig& config, HostMemory& memory);

  RegisterFile& registers() { return registers_; }
  BoardMemories& memories() { return memories_; }
  FrameUnits& units() { return units_; }
  FrameFaults& frame_faults() { return frame_faults_; }
  Phy& phy() { return *phy_; }
  // Solders another kind of PHY onto the board.
  void FitPhy(u32 id);

  // Whether frames turn round inside the MAC, and inside the PHY.
  bool InMacLoopback() const;
  bool InLoopback() const { return InMacLoopback() || phy_->InLoopback(); }

  // The next `count` self-tests fail.
  void FailSelfTests(u32 count) { failing_self_tests_ = count; }
  u32 self_test_count() const { return self_test_count_; }

  std::vector<u16> NvmImage() const override { return memories_.Image(); }
  u32 LinkSpeed() const override { return 100; }

 private:
  u32 ReadBar(int bar, u32 offset, int width) override;
  void WriteBar(int bar, u32 offset, int width, u32 value) override;
  void WriteControlBlock(u32 written);
  void WritePort(u32 value);
  void RunMdiCycle(u32 command);
  void Transmit(std::vector<u8> frame);

  RegisterFile registers_;
  BoardMemories memories_;
  FrameUnits units_;
  FrameFaults frame_faults_;
  std::unique_ptr<Phy> phy_;
  u32 failing_self_tests_ = 0;
  u32 self_test_count_ = 0;
};

std::unique_ptr<Adapter> MakeFastEthernetAdapter(const AdapterConfig& config, HostMemory& memory);

}  // namespace sim::i8255x
