// Names of a new file's own beside the name that it is to take, the locks that tell a live writer, and the
// cleaning of what killed replacements left.
#include "platform/zelcommon/beside.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

#include "platform/zelcommon/linkrule.h"
#include "platform/zelcommon/text.h"

namespace {

constexpr char kBesidePrefix[] = ".lanprobe-";
constexpr mode_t kOwnerOnly = 0600;

// What the names beside one name begin with: 16 hexadecimal digits that stand for it (FNV-1a), so that
// they have one length whatever the name's, and fit wherever it does.
std::string PrefixBeside(std::string_view name) {
  std::uint64_t hash = 0xcbf29ce484222325;
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3;
  return strprintf("%s%016llx-", kBesidePrefix, static_cast<unsigned long long>(hash));
}

std::uint64_t RandomNumber() {
  std::uint64_t number = 0;
  if (getrandom(&number, sizeof number, 0) == sizeof number) return number;
  std::random_device device;
  return (std::uint64_t{device()} << 32) ^ device();
}

bool IsNameBeside(std::string_view candidate, std::string_view prefix) {
  if (!candidate.starts_with(prefix) || candidate.size() != prefix.size() + 16) return false;
  return std::ranges::all_of(candidate.substr(prefix.size()),
                             [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The names in the folder of the name's own pattern.
std::vector<std::string> NamesBeside(int folder, std::string_view name) {
  std::vector<std::string> names;
  const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return names;
  const std::unique_ptr<DIR, int (*)(DIR*)> directory(fdopendir(listing), closedir);
  if (!directory) {
    close(listing);
    return names;
  }
  const std::string prefix = PrefixBeside(name);
  while (const dirent* entry = readdir(directory.get())) {
    if (IsNameBeside(entry->d_name, prefix)) names.emplace_back(entry->d_name);
  }
  return names;
}

}  // namespace

namespace __attribute__((visibility("hidden"))) beside {

  bool IsSameFile(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
  }

  std::string RandomNameBeside(std::string_view name) {
    return PrefixBeside(name) + strprintf("%016llx", static_cast<unsigned long long>(RandomNumber()));
  }

  Lock LockWithoutWaiting(int file, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    if (fcntl(file, F_OFD_SETLK, &lock) == 0) return Lock::kHeld;
    return errno == EAGAIN || errno == EACCES ? Lock::kBusy : Lock::kNone;
  }

  void UnlockBeforeClosing(const FileDescriptor& file) {
    if (!file.IsOpen()) return;
    struct flock lock {};
    lock.l_type = F_UNLCK;
    lock.l_whence = SEEK_SET;
    std::ignore = fcntl(file.Get(), F_OFD_SETLK, &lock);  // Nothing to let go where locks are not taken.
  }

  bool OnlyReadersHold(int file) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return fcntl(file, F_OFD_GETLK, &lock) == 0 && lock.l_type == F_RDLCK;
  }

  void RemoveIfStillTheFile(int folder, const std::string& name, const struct stat& file) {
    struct stat now {};
    if (fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && IsSameFile(now, file))
      unlinkat(folder, name.c_str(), 0);
  }

  // A writer holds its lock from the moment its file has a name. What a replacement makes beside a name
  // has that one link: a second is a name that somebody else gave the file, or the file another name.
  void RemoveOwnLeftovers(int folder, std::string_view name) {
    const auto isOwnLeftover = [](const struct stat& status) {
      return S_ISREG(status.st_mode) && status.st_uid == geteuid() && status.st_nlink == 1;
    };
    for (const std::string& leftover : NamesBeside(folder, name)) {
      const FileDescriptor handle(openat(folder, leftover.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
      struct stat looked {};
      if (!handle.IsOpen() || fstat(handle.Get(), &looked) != 0 || !isOwnLeftover(looked)) continue;
      const FileDescriptor file(
          openat(folder, leftover.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
      struct stat opened {};
      if (!file.IsOpen() || fstat(file.Get(), &opened) != 0 || !IsSameFile(opened, looked) ||
          !isOwnLeftover(opened))
        continue;
      if (LockWithoutWaiting(file.Get(), F_RDLCK) != Lock::kHeld) continue;
      RemoveIfStillTheFile(folder, leftover, opened);
      UnlockBeforeClosing(file);
    }
  }

  std::optional<std::pair<FileDescriptor, std::string>> CreateLockedBeside(int folder,
                                                                           std::string_view name) {
    for (int tries = 0; tries < kNameTries; ++tries) {
      std::string beside = RandomNameBeside(name);
      FileDescriptor file(
          openat(folder, beside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kOwnerOnly));
      if (!file.IsOpen()) {
        if (errno == EEXIST) continue;
        return std::nullopt;
      }
      struct stat status {};
      const Lock lock = LockWithoutWaiting(file.Get(), F_WRLCK);
      if (fstat(file.Get(), &status) != 0) return std::nullopt;
      // A cleaning that came before the lock took the file for a leftover: it removes it, or has.
      if (lock != Lock::kBusy && status.st_nlink > 0) return std::pair(std::move(file), std::move(beside));
      RemoveIfStillTheFile(folder, beside, status);
    }
    errno = EEXIST;
    return std::nullopt;
  }

  bool LinkUnnamedWhereNothingStands(const FileDescriptor& file, const FileDescriptor& folder,
                                     const std::string& name) {
    if (linkat(AT_FDCWD, linkrule::ProcPath(file.Get()).c_str(), folder.Get(), name.c_str(),
               AT_SYMLINK_FOLLOW) == 0)
      return true;
    if (errno != ENOENT) return false;
    return linkat(file.Get(), "", folder.Get(), name.c_str(), AT_EMPTY_PATH) == 0;  // Without /proc.
  }

  bool HasNoHardLinks(int error) { return error == EPERM || error == EOPNOTSUPP || error == ENOSYS; }

}  // namespace beside
