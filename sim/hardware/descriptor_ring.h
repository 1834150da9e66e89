// A ring of 16-byte descriptors in host memory, described by a block of registers.
#pragma once

#include "sim/hardware/register_file.h"

namespace sim {

// A view: all state lies in the registers. The hardware owns the descriptors from head up to tail.
class DescriptorRing {
 public:
  static constexpr u32 kDescriptorSize = 16;

  // The registers' offsets. The length is in bytes; the base's high half follows its low half.
  struct Layout {
    u32 base;
    u32 length;
    u32 head;
    u32 tail;
  };
  // The usual block: base, base high, length, a gap, head, a gap, tail.
  static constexpr Layout BlockAt(u32 offset) {
    return {offset, offset + 0x08, offset + 0x10, offset + 0x18};
  }

  DescriptorRing(RegisterFile& registers, const Layout& layout) : registers_(registers), layout_(layout) {}

  u32 size() const { return registers_[layout_.length] / kDescriptorSize; }

  // How many descriptors the hardware owns; none while head or tail lies outside the ring.
  u32 Available() const {
    const u32 head = registers_[layout_.head];
    const u32 tail = registers_[layout_.tail];
    return head < size() && tail < size() ? (tail + size() - head) % size() : 0;
  }

  // The bus address of the descriptor `ahead` places after the head. Both need Available() > 0.
  u64 Address(u32 ahead = 0) const {
    const u64 base = u64{registers_[layout_.base + 4]} << 32 | registers_[layout_.base];
    return base + u64{(registers_[layout_.head] + ahead) % size()} * kDescriptorSize;
  }
  void Advance() { registers_[layout_.head] = (registers_[layout_.head] + 1) % size(); }

 private:
  RegisterFile& registers_;
  Layout layout_;
};

}  // namespace sim
