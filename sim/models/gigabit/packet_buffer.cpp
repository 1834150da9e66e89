// The three ways into the packet buffer.
#include "sim/models/gigabit/packet_buffer.h"

#include <algorithm>

#include "sim/models/gigabit/registers.h"

namespace sim::gigabit {
namespace {

// Keeps the buffer as one flat array of 32-bit words and turns each access into an index in it.
// The access kind in the spec decides whether software uses a window, plain or paged, or has lines
// of four words moved through data registers by a write to the control register. Reads end in
// Word, which applies the stuck bits, and writes in Store; both tolerate an index past the end.
constexpr u32 kKb = 1024;
constexpr u32 kPageBytes = 4096;
constexpr u32 kSwitchRegionKb = 20;  // of the 82576

constexpr u32 kControlAddress = 0x3FFF0;
constexpr u32 kControlRegionShift = 19;
constexpr u32 kControlRead = 1 << 30;
constexpr u32 kControlWrite = 1U << 31;

// Receive, transmit and switch shares in the order in which they lie in the array. They add up to
// the total: 124 KB with 64 for receive and 20 for the switch leave 40 for transmit.
std::array<u32, 3> RegionsKb(const BufferSpec& spec) {
  const u32 switch_kb = spec.access == BufferAccess::kIndirect ? kSwitchRegionKb : 0;
  return {spec.receive_kb, spec.total_kb - spec.receive_kb - switch_kb, switch_kb};
}

}  // namespace

PacketBuffer::PacketBuffer(RegisterFile& registers, const BufferSpec& spec, u32 function)
    : registers_(registers), spec_(spec), function_(function), words_(spec.total_kb * kKb / 4) {
  if (spec.access == BufferAccess::kWindow || spec.access == BufferAccess::kPagedWindow) {
    DefineSplit();
  } else {
    DefineIndirectAccess();
  }
}

// Software sets the receive share; the transmit share is the rest.
void PacketBuffer::DefineSplit() {
  registers_.Define({reg::kPba, 0xFFFF, spec_.receive_kb});
  registers_.OnRead(reg::kPba, [this] {
    // Without the limit the transmit share would wrap below zero. Of 64 KB, a receive share of 48
    // reads as 0x00100030, and one of 80 as 0x00000040.
    const u32 receive_kb = std::min(registers_[reg::kPba], spec_.total_kb);
    return (spec_.total_kb - receive_kb) << 16 | receive_kb;
  });
  if (spec_.access == BufferAccess::kPagedWindow) registers_.Define({reg::kBufferPage, 0x3F});
}

// The size registers of a shared buffer hold a code, and 0 is the split among four ports.
void PacketBuffer::DefineIndirectAccess() {
  if (spec_.access == BufferAccess::kIndirect) {
    const auto regions_kb = RegionsKb(spec_);
    registers_.Define({reg::kRxpbs, 0, regions_kb[0]});
    registers_.Define({reg::kTxpbs, 0, regions_kb[1]});
    registers_.Define({reg::kSwpbs, 0, regions_kb[2]});
  }
  registers_.Define({reg::kBufferData, kAllBits, 0, kLineWords});
  registers_.OnWrite(reg::kBufferControl, [this](u32 written) { MoveLine(written); });
}

// The array keeps what was stored; stuck bits change only what is read.
u32 PacketBuffer::Word(u32 index) const {
  if (index >= words_.size()) return 0;
  return index == stuck_.index ? (words_[index] & ~stuck_.mask) | stuck_.value : words_[index];
}

void PacketBuffer::Store(u32 index, u32 value) {
  if (index < words_.size()) words_[index] = value;
}

u32 PacketBuffer::WindowIndex(u32 offset) const {
  // An offset without a word behind it yields the word count, which Word reads as 0 and Store
  // ignores. Page 2 with offset 0x10 is word 2052.
  if (spec_.access == BufferAccess::kWindow) return offset / 4;
  if (spec_.access != BufferAccess::kPagedWindow || offset >= kPageBytes) return word_count();
  return (registers_[reg::kBufferPage] * kPageBytes + offset) / 4;
}

u32 PacketBuffer::ReadWindow(u32 offset) const { return Word(WindowIndex(offset)); }

void PacketBuffer::WriteWindow(u32 offset, u32 value) {
  const u32 index = WindowIndex(offset);
  if (spec_.access != BufferAccess::kPagedWindow) return Store(index, value);
  // Words wait in the latch until the last of a line arrives: index 7 stores words 4 to 7. The
  // latch does not note addresses, so a line must be written whole.
  line_[index % kLineWords] = value;
  if (index % kLineWords != kLineWords - 1) return;
  for (u32 i = 0; i < kLineWords; ++i) Store(index + 1 - kLineWords + i, line_[i]);
}

// Nothing for a line outside this port's part of the region.
std::optional<u32> PacketBuffer::LineIndex(u32 control) const {
  const u32 region = control >> kControlRegionShift & 3;
  const auto regions_kb = RegionsKb(spec_);
  if (region >= regions_kb.size()) return std::nullopt;

  const u32 region_bytes = regions_kb[region] * kKb;
  const u32 port_start = spec_.access == BufferAccess::kIndirectShared ? function_ * region_bytes : 0;
  // An address below the port's start wraps to a huge value, so one comparison rejects both sides.
  // With 24 KB regions, function 1 reaches offset 0x100 by address 0x6100.
  u32 address = (control & kControlAddress) - port_start;
  if (address >= region_bytes) return std::nullopt;
  for (u32 earlier = 0; earlier < region; ++earlier) address += regions_kb[earlier] * kKb;
  return address / 4;
}

void PacketBuffer::MoveLine(u32 control) {
  const std::optional<u32> first = LineIndex(control);
  for (u32 i = 0; i < kLineWords; ++i) {
    u32& data = registers_[reg::kBufferData + 4 * i];
    // With no line behind the address a read gives zeros, not old data.
    if (IsSet(control, kControlRead)) data = first ? Word(*first + i) : 0;
    if (IsSet(control, kControlWrite) && first) Store(*first + i, data);
  }
}

}  // namespace sim::gigabit
