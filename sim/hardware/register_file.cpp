// Register storage and the dispatch of side effects.
#include "sim/hardware/register_file.h"

#include <utility>

namespace sim {

RegisterFile::RegisterFile(u32 bytes, u32 undefined_writable)
    : undefined_writable_(undefined_writable),
      values_(bytes / 4),
      resets_(bytes / 4),
      writable_(bytes / 4),
      behaviour_index_(bytes / 4) {}

void RegisterFile::Define(const Row& row) {
  for (u32 i = 0; i < row.count; ++i) {
    const u32 index = (row.offset + i * row.stride) / 4;
    writable_.at(index) = row.writable ^ undefined_writable_;
    values_[index] = resets_[index] = row.reset;
  }
}

void RegisterFile::Define(std::span<const Row> rows) {
  for (const Row& row : rows) Define(row);
}

RegisterFile::Behaviour& RegisterFile::BehaviourAt(u32 offset) {
  u16& index = behaviour_index_.at(offset / 4);
  if (index == 0) {
    index = static_cast<u16>(behaviours_.size());
    behaviours_.emplace_back();
  }
  return behaviours_[index];
}

void RegisterFile::OnRead(u32 offset, Reader reader) { BehaviourAt(offset).reader = std::move(reader); }

void RegisterFile::ClearOnRead(u32 offset) {
  OnRead(offset, [this, offset] { return std::exchange((*this)[offset], 0); });
}

void RegisterFile::SetOnRead(u32 offset, u32 bits) {
  OnRead(offset, [this, offset, bits] { return std::exchange((*this)[offset], (*this)[offset] | bits); });
}

void RegisterFile::OnWrite(u32 offset, Writer writer) { BehaviourAt(offset).writer = std::move(writer); }

void RegisterFile::StickBits(u32 offset, u32 mask, u32 value) {
  Behaviour& behaviour = BehaviourAt(offset);
  behaviour.stuck_mask = mask;
  behaviour.stuck_value = value & mask;
}

u32 RegisterFile::Read(u32 offset, int width) {
  const u32 index = offset / 4;
  if (index >= values_.size()) return 0;
  const Behaviour& behaviour = behaviours_[behaviour_index_[index]];
  const u32 value = behaviour.reader ? behaviour.reader() : values_[index];
  return ((value & ~behaviour.stuck_mask) | behaviour.stuck_value) >> (8 * (offset % 4)) & WidthMask(width);
}

void RegisterFile::Write(u32 offset, int width, u32 value) {
  const u32 index = offset / 4;
  if (index >= values_.size()) return;
  const u32 shift = 8 * (offset % 4);
  const u32 written = (value & WidthMask(width)) << shift;
  const u32 mask = (writable_[index] ^ undefined_writable_) & WidthMask(width) << shift;
  values_[index] = (values_[index] & ~mask) | (written & mask);
  if (const Writer& writer = behaviours_[behaviour_index_[index]].writer) writer(written);
}

}  // namespace sim
