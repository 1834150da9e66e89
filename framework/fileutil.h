// Small questions about files, and locks on them.
#pragma once

#include <string>

// Whether the path can be opened for reading; a readable directory can.
bool FileExists(const std::string& path);

// What follows the last slash; the whole path when it has none.
std::string BaseName(const std::string& path);

// Wait for, and release, an exclusive lock on a region as long as the file that starts at the
// descriptor's offset. They return 0, or -1 with errno.
int lockfile(int fd);
int unlockfile(int fd);
