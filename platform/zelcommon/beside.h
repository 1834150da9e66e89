// Where a new file stands before it takes its name: names of its own beside the name, the locks that tell a
// live writer's file from what a killed one left there, and the cleaning of what was left. Inside the
// library, for the replacements of files.h.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/zelcommon/files.h"

namespace __attribute__((visibility("hidden"))) beside {

  // Each name of its own is given up only when another random one came first.
  inline constexpr int kNameTries = 16;

  // Whether the two describe one file.
  bool IsSameFile(const struct stat& one, const struct stat& other);

  // A name that nobody can guess, of one length whatever the name's: ".lanprobe-", 16 hexadecimal digits
  // that stand for the name, a hyphen and 16 random ones.
  std::string RandomNameBeside(std::string_view name);

  // A lock on the whole file that goes with the open file, not the process: a thread's, or a process's,
  // or, through a shared folder, another machine's.
  enum class Lock { kHeld, kBusy, kNone };  // kNone: the file system takes no locks.
  Lock LockWithoutWaiting(int file, short type);
  // Lets the lock go, before the descriptor is closed: a child that another thread forked meanwhile keeps
  // a copy of the descriptor, and with it the lock, for as long as it lives.
  void UnlockBeforeClosing(const FileDescriptor& file);
  // Whether what keeps a lock for writing off the file is only locks for reading, which anybody who may
  // read the file can take and hold.
  bool OnlyReadersHold(int file);

  // Removes the name only while it still stands for the file.
  void RemoveIfStillTheFile(int folder, const std::string& name, const struct stat& file);

  // Removes what replacements of the name that were killed left beside it: a regular file of the
  // component's user under a name of the name's own pattern, with that name for its only link, that no
  // live writer holds locked. Whatever else stands under such a name, another user's hard link to a file
  // of the component's user included, stays.
  void RemoveOwnLeftovers(int folder, std::string_view name);

  // A new file under a random name beside the name, made exclusively, without following a link, open to its
  // owner alone, and locked before anything is written. None, with errno, when it cannot be made.
  std::optional<std::pair<FileDescriptor, std::string>> CreateLockedBeside(int folder, std::string_view name);

  // Gives the file without a name the name in the folder, only where nothing stands under it. False, with
  // errno (EEXIST when the name is taken), when it could not.
  bool LinkUnnamedWhereNothingStands(const FileDescriptor& file, const FileDescriptor& folder,
                                     const std::string& name);

  // Whether a failed link says that the file system makes none.
  bool HasNoHardLinks(int error);

}  // namespace beside
