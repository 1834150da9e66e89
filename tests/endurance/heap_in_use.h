// The bytes that the process has allocated and not yet freed, counted the same way in every build.
#pragma once

#include <cstddef>

namespace endurance {

// Bytes in use now, by every thread, in blocks that are allocated and not freed. Under a
// sanitizer its allocator's own count; otherwise the usable size of each live block, counted by
// this program's own malloc family. The C library's figures are no substitute: they count the
// blocks that a thread keeps cached for reuse as in use, and miss the other threads' arenas.
size_t HeapBytesInUse();

}  // namespace endurance
