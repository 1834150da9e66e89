// What the file calls of files.h share inside the library: where a name leads by the link rule, and the
// opening and reading of what it leads to. Not for the library's users.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

#include "platform/zelcommon/files.h"

namespace __attribute__((visibility("hidden"))) linkrule {

  // Where a name leads: the folder that holds the last name on the way, that name, and what stands
  // under it, if anything, which is no link.
  struct Destination {
    FileDescriptor folder;  // O_PATH
    std::string name;
    FileDescriptor handle;  // O_PATH | O_NOFOLLOW, of what stands under the name; none when nothing does
    struct stat status {};  // The handle's.
    bool throughLink = false;

    bool Exists() const { return handle.IsOpen(); }
  };

  // The name itself, in the folder of the path as the caller names it; a link under it is not followed.
  std::optional<Destination> OpenFolderOf(const std::string& path);

  // Follows the links under the name, and in the way of their targets, that the rule allows.
  std::optional<Destination> Follow(const std::string& path, std::string* why);

  // Whether what stands under the name may be used as a regular file; a name that is free may.
  bool IsUsable(const Destination& destination, std::string* why);

  // Opens the regular file that the look holds (without /proc, the regular file that then stands under
  // the name), with open()'s flags less O_TRUNC; a free name is created with O_CREAT.
  FileDescriptor OpenLookedAt(const Destination& looked, int flags, mode_t mode, std::string* why);

  // Up to the largest file that the library reads; none, with errno, when the read fails or goes beyond.
  std::optional<std::string> ReadToEnd(const FileDescriptor& file);

  // The name under which the process reaches its descriptor, where /proc is mounted.
  std::string ProcPath(int fd);

  FileIdentity IdentityOf(const struct stat& status);

}  // namespace linkrule
