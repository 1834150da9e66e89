// Small questions about files, and locks on them.
#pragma once

#include <string>

#include "framework/export.h"

// Whether the path can be opened for reading; a readable directory can, and so can a FIFO, without
// waiting for its other end.
LANPROBE_EXPORT bool FileExists(const std::string& path);

// What follows the last slash; the whole path when it has none.
std::string BaseName(const std::string& path);

// Wait for, and release, an exclusive lock on a region as long as the file that starts at the
// descriptor's offset. They return 0, or -1 with errno.
LANPROBE_EXPORT int lockfile(int fd);
LANPROBE_EXPORT int unlockfile(int fd);
