// Lines between the window and the memory.
#include "sim/models/ten_gigabit/packet_buffer.h"

#include <algorithm>
#include <bit>

namespace sim::ten_gigabit {
namespace {

// Copies packet-buffer lines between simulated memory and a window of registers. The constructor
// defines the window and hooks the control register, so a command written there runs MoveLine.
// While ECC is on, a line write also keeps an undistorted copy that later reads compare against.
constexpr u32 kDataOffset = 0x10;
constexpr u32 kAddressMask = 0xFFFF0;
constexpr u32 kReadLine = 1 << 30;
constexpr u32 kWriteLine = 1U << 31;

}  // namespace

PacketBuffer::PacketBuffer(RegisterFile& registers, const Layout& layout)
    : registers_(registers), layout_(layout), cells_(layout.bytes / 4), protected_(layout.bytes / 4) {
  registers.Define({layout.control + kDataOffset, kAllBits, 0, layout.line_bytes / 4});
  if (layout.ecc_control != 0) registers.Define({layout.ecc_control, 1});
  registers.OnWrite(layout.control, [this](u32 command) { MoveLine(command); });
}

void PacketBuffer::Clear() {
  cells_.Clear();
  protected_.Clear();
}

void PacketBuffer::BreakDword(u32 index, std::function<u32(u32)> distort) {
  broken_index_ = index;
  distort_ = std::move(distort);
}

void PacketBuffer::MoveLine(u32 command) {
  if ((command & (kReadLine | kWriteLine)) == 0) return;
  const u32 dwords = layout_.line_bytes / 4;
  const u32 first = (command & kAddressMask) / layout_.address_step * dwords;
  if (first >= cells_.size()) MachineCheck("packet-buffer line %#x does not exist", command);
  const bool ecc = layout_.ecc_control != 0 && registers_[layout_.ecc_control] != 0;
  u32* window = &registers_[layout_.control + kDataOffset];

  if (IsSet(command, kWriteLine)) {
    std::copy_n(window, dwords, &cells_[first]);
    if (ecc) std::copy_n(window, dwords, &protected_[first]);
    // An index below first wraps to a huge value, so one comparison checks both ends; the
    // protected copy stays undistorted.
    if (broken_index_ - first < dwords) cells_[broken_index_] = distort_(cells_[broken_index_]);
    return;
  }
  std::copy_n(&cells_[first], dwords, window);
  if (!ecc || !corrects_) return;
  for (u32 i = 0; i < dwords; ++i) {
    if (std::has_single_bit(window[i] ^ protected_[first + i])) window[i] = protected_[first + i];
  }
}

}  // namespace sim::ten_gigabit
