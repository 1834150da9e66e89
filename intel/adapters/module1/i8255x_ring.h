// What the command ring and the receive ring of a 10/100 adapter have in common.
#pragma once

#include <cstddef>
#include <span>

#include "intel/adapters/module1/i8255x_i.h"

namespace i8255x {

// A circle of records, each with a zeroed DMA block; null when memory runs out.
template <typename Record>
std::unique_ptr<Record[]> AllocateRing(u32 count, u32 defaultCount, u32 blockSize) {
  constexpr u32 kBlockAlignment = 4096;
  count = NalResourceCountOr(count, defaultCount);
  auto ring = NalNewArray<Record>(count);
  for (u32 i = 0; ring && i < count; ++i) {
    ring[i].Next = &ring[(i + 1) % count];
    ring[i].Next->Previous = &ring[i];
    ring[i].Block = AllocateDma(blockSize, kBlockAlignment);
    if (!ring[i].Block) ring.reset();
  }
  return ring;
}

// The records of a ring in their order; none without a ring.
template <typename Record>
std::span<Record> Records(const std::unique_ptr<Record[]>& ring) {
  if (!ring) return {};
  return {ring.get(), ring[0].Previous + 1};
}

inline BlockHeader HeaderOf(const NalDmaBlock& block) { return NalReadDma<BlockHeader>(block.Address()); }
inline bool IsComplete(const NalDmaBlock& block) { return HeaderOf(block).status & kComplete; }

// Writes the command word alone: the controller may be storing the status next to it.
inline void ClearCommandBits(const NalDmaBlock& block, u16 bits) {
  NalWriteDma<u16>(block.Address() + offsetof(BlockHeader, command), HeaderOf(block).command & ~bits);
}

}  // namespace i8255x
