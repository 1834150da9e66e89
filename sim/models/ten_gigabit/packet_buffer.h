// One side's packet-buffer memory, its ECC, and the window through which software moves its lines.
#pragma once

#include "sim/hardware/register_file.h"
#include "sim/hardware/zeroed_array.h"

namespace sim::ten_gigabit {

class PacketBuffer {
 public:
  struct Layout {
    u32 control;      // the window's data registers follow 0x10 further on
    u32 ecc_control;  // 0 for a memory without ECC
    u32 bytes;
    u32 line_bytes;
    u32 address_step;  // between two lines, in the control register
  };

  PacketBuffer(RegisterFile& registers, const Layout& layout);
  PacketBuffer(const PacketBuffer&) = delete;
  PacketBuffer& operator=(const PacketBuffer&) = delete;

  // Zeroes the memory and its check bits, as a reset does.
  void Clear();

  // One faulty dword at a time: what it holds is `distort` of what was written.
  void BreakDword(u32 index, std::function<u32(u32 written)> distort);
  // Single-bit errors are no longer corrected.
  void BreakEcc() { corrects_ = false; }

  u32 dword(u32 index) const { return cells_.at(index); }

 private:
  void MoveLine(u32 command);

  RegisterFile& registers_;
  Layout layout_;
  ZeroedArray<u32> cells_;
  ZeroedArray<u32> protected_;  // what each dword's check bits stand for
  bool corrects_ = true;
  u32 broken_index_ = kAllBits;
  std::function<u32(u32)> distort_;
};

}  // namespace sim::ten_gigabit
