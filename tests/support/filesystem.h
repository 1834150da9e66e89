// A file system that lacks what some lack, for a child process of a test.
#pragma once

namespace support {

// What the file system is to lack, as some do: files made without a name (NFS has none), hard links
// (FAT has none).
struct Lacking {
  bool unnamedFiles = true;
  bool hardLinks = false;
};

// From here on, the calls of the process that would need them fail as on such a file system. For a
// child: it ends with 3 when this cannot be done.
void AsIfTheFileSystemLacked(Lacking lacking);

}  // namespace support
