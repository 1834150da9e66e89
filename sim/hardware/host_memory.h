// The machine's DMA memory: blocks that the driver hands out and adapters reach by bus address.
#pragma once

#include <map>
#include <span>
#include <vector>

#include "sim/types.h"

namespace sim {

class HostMemory {
 public:
  HostMemory();
  ~HostMemory();
  HostMemory(const HostMemory&) = delete;
  HostMemory& operator=(const HostMemory&) = delete;

  // The bus address of a zeroed, page-aligned block, or 0 when memory is exhausted.
  u64 Allocate(u32 size, u32 alignment, bool above_4gib);
  // A machine check unless a block begins at the address.
  void Free(u64 address);
  size_t block_count() const { return block_count_; }

  // The bytes at a bus address; a machine check unless they lie within one block.
  std::span<u8> At(u64 address, u64 length);
  bool Holds(u64 address) const;

  // Maps the pages at a bus address into the process a second time, as mmap does.
  void* Map(u64 address, size_t length) const;

 private:
  struct Block {
    u64 address = 0;
    u32 size = 0;
  };
  const Block* Find(u64 address) const;

  int file_;
  u8* bytes_;
  std::vector<Block> pages_;            // for each page handed out so far, the block that covers it
  std::multimap<size_t, size_t> free_;  // page count to first page, of freed blocks
  size_t block_count_ = 0;
};

}  // namespace sim
