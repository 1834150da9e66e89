// DMA memory as pages of an anonymous file, with an unused page after every block.
#include "sim/hardware/host_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstring>

namespace sim {
namespace {

// Hands out blocks of pages from one memory file under bus addresses and turns those addresses
// back into process memory. Allocate enters the block in pages_ for each of its pages, and Free,
// Holds and At look it up there through Find. The shared file lets Map show the same bytes at a
// second place.
constexpr u64 kPageSize = 4096;
constexpr u64 kBase = 0x10000000;
constexpr u64 kSize = 0x40000000;
constexpr u64 k4GiB = u64{1} << 32;

// A block above 4 GiB uses the pages of its low 32 bits, and answers only at its full address.
u64 OffsetOf(u64 address) { return address % k4GiB - kBase; }

// Rounds up and adds the unused page: 4096 bytes take 2 pages, 4097 take 3.
size_t PagesFor(u32 size) { return (size + kPageSize - 1) / kPageSize + 1; }

}  // namespace

HostMemory::HostMemory() : file_(memfd_create("dma", MFD_CLOEXEC)) {
  if (file_ < 0 || ftruncate(file_, kSize) != 0) MachineCheck("no memory file");
  void* bytes = Map(kBase, kSize);
  if (bytes == MAP_FAILED) MachineCheck("no address space for DMA memory");
  bytes_ = static_cast<u8*>(bytes);
}

HostMemory::~HostMemory() {
  munmap(bytes_, kSize);
  close(file_);
}

u64 HostMemory::Allocate(u32 size, u32 alignment, bool above_4gib) {
  const size_t count = PagesFor(size);
  // The alignment in pages, at least 1: 16384 gives 4.
  const size_t step = std::max<size_t>(alignment / kPageSize, 1);
  size_t first = 0;
  // Reuse needs exactly the same page count and tries one candidate; if that is misaligned, fresh
  // pages are taken.
  if (const auto reusable = free_.find(count); reusable != free_.end() && reusable->second % step == 0) {
    first = reusable->second;
    free_.erase(reusable);
  } else {
    first = (pages_.size() + step - 1) / step * step;
    if ((first + count) * kPageSize > kSize) return 0;
    pages_.resize(first + count);
  }
  const u64 address = kBase + first * kPageSize + (above_4gib ? k4GiB : 0);
  std::fill_n(&pages_[first], count, Block{address, size});
  std::memset(bytes_ + first * kPageSize, 0, size);
  ++block_count_;
  return address;
}

void HostMemory::Free(u64 address) {
  const Block* block = Find(address);
  if (block == nullptr || block->address != address) {
    MachineCheck("free of %#" PRIx64 ", which is not allocated", address);
  }
  const size_t first = OffsetOf(address) / kPageSize;
  // Read before the fill below, which clears the entry that `block` points to.
  const size_t count = PagesFor(block->size);
  std::fill_n(&pages_[first], count, Block{});
  free_.emplace(count, first);
  --block_count_;
}

const HostMemory::Block* HostMemory::Find(u64 address) const {
  const u64 page = OffsetOf(address) / kPageSize;
  // An address below the base wraps to a huge page number and fails here too.
  if (page >= pages_.size()) return nullptr;
  const Block& block = pages_[page];
  // The unsigned difference also rejects addresses below the block or in the wrong 4 GiB. Allowing
  // equality lets Free find a block of size 0.
  return block.address != 0 && address - block.address <= block.size ? &block : nullptr;
}

bool HostMemory::Holds(u64 address) const { return Find(address) != nullptr; }

std::span<u8> HostMemory::At(u64 address, u64 length) {
  if (length == 0) return {};
  const Block* block = Find(address);
  // Compares with the bytes left in the block, so a huge length cannot overflow a sum.
  if (block == nullptr || length > block->address + block->size - address) {
    MachineCheck("access to %" PRIu64 " bytes at %#" PRIx64 ", outside allocated memory", length, address);
  }
  return {bytes_ + OffsetOf(address), length};
}

void* HostMemory::Map(u64 address, size_t length) const {
  return mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, file_,
              static_cast<off_t>(OffsetOf(address)));
}

}  // namespace sim
