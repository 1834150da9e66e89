// A file system that lacks what some lack, or whose reads fail, for a child process of a test.
#pragma once

#include <functional>
#include <string>

namespace support {

// What the file system is to lack, as some do: files made without a name (NFS has none), hard links
// (FAT has none), locks (an NFS mount without its lock service refuses them).
struct Lacking {
  bool unnamedFiles = true;
  bool hardLinks = false;
  bool locks = false;
};

// From here on, the calls of the process that would need them fail as on such a file system. For a
// child: it ends with 3 when this cannot be done.
void AsIfTheFileSystemLacked(Lacking lacking);

// From here on, every read of a file whose path ends with `name` fails with `error`, though the file
// opens, as on a network file system whose credentials have run out. For a child: it ends with 3 when
// this cannot be done.
void AsIfReadsFailed(const std::string& name, int error);

// Hides /proc from the process, as where it is not mounted. False when it cannot.
bool AsIfProcWereNotMounted();

// Runs the work in a child that dies with this process. Its exit code, 128 and the signal that ended it,
// or -1 when it could not run.
int InChild(const std::function<int()>& work);

}  // namespace support
