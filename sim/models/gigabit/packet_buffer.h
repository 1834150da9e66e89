// The on-chip packet buffer, as diagnostic software reaches it.
#pragma once

#include <array>
#include <optional>

#include "sim/hardware/register_file.h"
#include "sim/hardware/zeroed_array.h"
#include "sim/models/gigabit/controllers.h"

namespace sim::gigabit {

class PacketBuffer {
 public:
  // `function` is the port's PCI function number.
  PacketBuffer(RegisterFile& registers, const BufferSpec& spec, u32 function);
  PacketBuffer(const PacketBuffer&) = delete;
  PacketBuffer& operator=(const PacketBuffer&) = delete;

  // Accesses to the window in the register space, by the offset within it.
  u32 ReadWindow(u32 offset) const;
  void WriteWindow(u32 offset, u32 value);

  // Words count through the receive, the transmit and the switch region.
  u32 word_count() const { return static_cast<u32>(words_.size()); }
  u32 Word(u32 index) const;
  // From now on the masked bits of one word read as they are in `value`.
  void StickBits(u32 index, u32 mask, u32 value) { stuck_ = {index, mask, value & mask}; }

 private:
  static constexpr u32 kLineWords = 4;
  struct Stuck {
    u32 index = 0;
    u32 mask = 0;
    u32 value = 0;
  };

  void DefineSplit();
  void DefineIndirectAccess();
  void Store(u32 index, u32 value);
  u32 WindowIndex(u32 offset) const;
  std::optional<u32> LineIndex(u32 control) const;
  void MoveLine(u32 control);

  RegisterFile& registers_;
  const BufferSpec& spec_;
  u32 function_;
  ZeroedArray<u32> words_;
  std::array<u32, kLineWords> line_{};  // the paged window stores whole lines only
  Stuck stuck_;
};

}  // namespace sim::gigabit
