// Zeroed blocks: small ones from the heap, large ones as anonymous mappings.
#include "sim/hardware/zeroed_array.h"

#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <new>

namespace sim {
namespace {

// Below this, zeroing costs less than the calls that map and unmap pages and the faults of their first
// touch.
constexpr size_t kMappedFrom = 16 * 1024;

}  // namespace

void* AllocateZeroed(size_t bytes) {
  if (bytes == 0) return nullptr;
  if (bytes < kMappedFrom) {
    void* block = std::calloc(bytes, 1);
    if (block == nullptr) throw std::bad_alloc();
    return block;
  }
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
  return block;
}

void FreeZeroed(void* block, size_t bytes) {
  if (bytes == 0) return;
  if (bytes < kMappedFrom) {
    std::free(block);
  } else {
    // Straight to the kernel: this library's own munmap tells the driver, which may be gone already
    // while a machine is taken apart.
    static_cast<void>(syscall(SYS_munmap, block, bytes));  // fails only for a block that is not ours
  }
}

void ClearZeroed(void* block, size_t bytes) {
  if (bytes == 0) return;
  // A private anonymous page that is given back reads as zeros again.
  if (bytes < kMappedFrom || madvise(block, bytes, MADV_DONTNEED) != 0) std::memset(block, 0, bytes);
}

}  // namespace sim
