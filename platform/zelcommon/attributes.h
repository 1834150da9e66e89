// What a new file takes over from the file that it replaces (its owner, extended attributes, POSIX ACL and
// permissions), and the permissions of a file made anew. Inside the library, for the replacements of
// files.h.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/zelcommon/files.h"

namespace __attribute__((visibility("hidden"))) attributes {

  // What a new file is made with: the umask, or the folder's default ACL, takes from it.
  inline constexpr mode_t kNewFileMode = 0666;

  // Gives the new file what writing the earlier one in place would have kept: its owner when `keepOwner`
  // says so, its extended attributes and POSIX ACL as far as the file system allows, less a file
  // capability, and its permissions less the set-user-ID and set-group-ID bits. Where the ACL is not known
  // or not copied, the owning group gets no more than the earlier file gave it. Owner, permissions and
  // attributes come from one file. `earlier` is opened for paths only; without /proc, the regular file of
  // the same owner that now stands under the name in the folder, the earlier one or one that another
  // replacement put there since, is read instead. Nothing of this fails the replacement.
  void TakeOverFromEarlier(const FileDescriptor& earlier, int folder, const std::string& name,
                           const FileDescriptor& file, bool keepOwner);

  // The permissions that a file made anew in the folder gets: those of the folder's default ACL where it
  // has one, else 0666 less the umask.
  mode_t NewFileMode(int folder);

}  // namespace attributes
