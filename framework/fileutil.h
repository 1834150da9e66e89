// Small questions about files, and locks on them.
#pragma once

#include <string>

#include "framework/export.h"

// Whether the path could be opened for reading; a readable directory could, and so could a FIFO or
// a device. It opens nothing: it looks where links lead, but never opens what they lead to.
LANPROBE_EXPORT bool FileExists(const std::string& path);

// What follows the last slash; the whole path when it has none.
std::string BaseName(const std::string& path);

// Wait for, and release, an exclusive lock on a region as long as the file that starts at the
// descriptor's offset. They return 0, or -1 with errno.
LANPROBE_EXPORT int lockfile(int fd);
LANPROBE_EXPORT int unlockfile(int fd);
