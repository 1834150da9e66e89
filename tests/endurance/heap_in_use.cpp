// Counts the bytes in use. Outside the sanitizers this program takes the place of the C library's
// malloc family, as the library allows, and hands every call on to the library's own functions.
#include "tests/endurance/heap_in_use.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define ENDURANCE_SANITIZER_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ENDURANCE_SANITIZER_ALLOCATOR 1
#endif

#ifdef ENDURANCE_SANITIZER_ALLOCATOR

extern "C" size_t __sanitizer_get_current_allocated_bytes();

size_t endurance::HeapBytesInUse() { return __sanitizer_get_current_allocated_bytes(); }

#else

extern "C" {
void* __libc_malloc(size_t size);
void __libc_free(void* block);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void* __libc_valloc(size_t size);
void* __libc_pvalloc(size_t size);
}

namespace {

// Constant-initialised, so that allocations made before any constructor runs are counted too.
constinit std::atomic<size_t> inUse{0};

void* Counted(void* block) {
  if (block != nullptr) inUse.fetch_add(malloc_usable_size(block), std::memory_order_relaxed);
  return block;
}

void Uncount(void* block) {
  if (block != nullptr) inUse.fetch_sub(malloc_usable_size(block), std::memory_order_relaxed);
}

}  // namespace

size_t endurance::HeapBytesInUse() { return inUse.load(std::memory_order_relaxed); }

extern "C" {

void* malloc(size_t size) noexcept { return Counted(__libc_malloc(size)); }

void free(void* block) noexcept {
  Uncount(block);
  __libc_free(block);
}

void* calloc(size_t count, size_t size) noexcept { return Counted(__libc_calloc(count, size)); }

void* realloc(void* block, size_t size) noexcept {
  const size_t before = block != nullptr ? malloc_usable_size(block) : 0;
  void* moved = __libc_realloc(block, size);
  // A refused growth leaves the block as it was; a size of 0 frees it.
  if (moved == nullptr && size != 0) return nullptr;
  inUse.fetch_sub(before, std::memory_order_relaxed);
  return Counted(moved);
}

void* reallocarray(void* block, size_t count, size_t size) noexcept {
  size_t total = 0;
  if (__builtin_mul_overflow(count, size, &total)) {
    errno = ENOMEM;
    return nullptr;
  }
  return realloc(block, total);
}

void* memalign(size_t alignment, size_t size) noexcept { return Counted(__libc_memalign(alignment, size)); }

void* aligned_alloc(size_t alignment, size_t size) noexcept {
  return Counted(__libc_memalign(alignment, size));
}

int posix_memalign(void** result, size_t alignment, size_t size) noexcept {
  if (alignment == 0 || alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* block = __libc_memalign(alignment, size);
  if (block == nullptr) return ENOMEM;
  *result = Counted(block);
  return 0;
}

void* valloc(size_t size) noexcept { return Counted(__libc_valloc(size)); }

void* pvalloc(size_t size) noexcept { return Counted(__libc_pvalloc(size)); }

}  // extern "C"

#endif
