// Files replaced whole: the new file on its way to the name, what it takes over from the earlier one,
// what killed replacements left beside the name, and updates that hold a file from the reading to the
// commit.
#include <dirent.h>
#include <fcntl.h>
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <tuple>

#include "platform/zelcommon/childprocess.h"
#include "platform/zelcommon/files.h"
#include "platform/zelcommon/linkrule.h"
#include "platform/zelcommon/text.h"

namespace {

using namespace linkrule;

constexpr mode_t kNewFileMode = 0666;  // Less the umask.
constexpr mode_t kOwnerOnly = 0600;
constexpr char kBesidePrefix[] = ".lanprobe-";
constexpr int kNameTries = 16;  // Each name of its own is taken only if another random one came first.

// Whether the file is the same as the one that the status describes.
bool IsSame(const struct stat& one, const struct stat& other) {
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// --- Names of its own, beside the name -----------------------------------------------------------

// What the names beside one name begin with: 16 hexadecimal digits that stand for it (FNV-1a), so
// that they have one length whatever the name's, and fit wherever it does.
std::string BesidePrefix(std::string_view name) {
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

std::string BesideName(std::string_view name) {
  return BesidePrefix(name) + strprintf("%016llx", static_cast<unsigned long long>(RandomNumber()));
}

bool IsBesideName(std::string_view candidate, std::string_view prefix) {
  if (!candidate.starts_with(prefix) || candidate.size() != prefix.size() + 16) return false;
  return std::ranges::all_of(candidate.substr(prefix.size()),
                             [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// --- Locks that tell a live writer --------------------------------------------------------------

enum class Lock { kHeld, kBusy, kNone };  // kNone: the file system takes no locks.

// A lock on the whole file that goes with the open file, not the process: a thread's, or a
// process's, or, through a shared folder, another machine's. Taken without waiting.
Lock TryLock(int file, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  if (fcntl(file, F_OFD_SETLK, &lock) == 0) return Lock::kHeld;
  return errno == EAGAIN || errno == EACCES ? Lock::kBusy : Lock::kNone;
}

// Lets the lock go, before the descriptor is closed: a child that another thread forked meanwhile keeps a
// copy of the descriptor, and with it the lock, for as long as it lives.
void Unlock(const FileDescriptor& file) {
  if (!file.IsOpen()) return;
  struct flock lock {};
  lock.l_type = F_UNLCK;
  lock.l_whence = SEEK_SET;
  std::ignore = fcntl(file.Get(), F_OFD_SETLK, &lock);  // Nothing to let go where locks are not taken.
}

// Whether what keeps a lock for writing off the file is only locks for reading, which anybody who may read
// the file can take and hold.
bool OnlyReadersHold(int file) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  return fcntl(file, F_OFD_GETLK, &lock) == 0 && lock.l_type == F_RDLCK;
}

// Removes the name when it still stands for the file.
void RemoveIfStill(int folder, const std::string& name, const struct stat& file) {
  struct stat now {};
  if (fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && IsSame(now, file))
    unlinkat(folder, name.c_str(), 0);
}

// What replacements of the name that were killed left beside it. Only a regular file of the
// component's user is taken, and only when no live writer holds its lock: a writer holds it from the
// moment the file has a name.
void RemoveLeftovers(int folder, std::string_view name) {
  const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  const std::unique_ptr<DIR, int (*)(DIR*)> directory(fdopendir(listing), closedir);
  if (!directory) {
    close(listing);
    return;
  }
  const std::string prefix = BesidePrefix(name);
  std::vector<std::string> leftovers;
  while (const dirent* entry = readdir(directory.get())) {
    if (IsBesideName(entry->d_name, prefix)) leftovers.emplace_back(entry->d_name);
  }
  for (const std::string& leftover : leftovers) {
    const FileDescriptor handle(openat(folder, leftover.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat looked {};
    if (!handle.IsOpen() || fstat(handle.Get(), &looked) != 0 || !S_ISREG(looked.st_mode) ||
        looked.st_uid != geteuid())
      continue;
    const FileDescriptor file(
        openat(folder, leftover.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (!file.IsOpen() || fstat(file.Get(), &opened) != 0 || !IsSame(opened, looked)) continue;
    if (TryLock(file.Get(), F_RDLCK) != Lock::kHeld) continue;
    RemoveIfStill(folder, leftover, opened);
    Unlock(file);
  }
}

// A new file under a name of its own beside the name, made exclusively, open to its owner alone, and
// locked before anything is written. None, with errno, when it cannot be made.
std::optional<std::pair<FileDescriptor, std::string>> MakeBeside(int folder, std::string_view name) {
  for (int tries = 0; tries < kNameTries; ++tries) {
    std::string beside = BesideName(name);
    FileDescriptor file(
        openat(folder, beside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kOwnerOnly));
    if (!file.IsOpen()) {
      if (errno == EEXIST) continue;
      return std::nullopt;
    }
    struct stat status {};
    const Lock lock = TryLock(file.Get(), F_WRLCK);
    if (fstat(file.Get(), &status) != 0) return std::nullopt;
    // A cleaning that came before the lock took the file for a leftover: it removes it, or has.
    if (lock != Lock::kBusy && status.st_nlink > 0) return std::pair(std::move(file), std::move(beside));
    RemoveIfStill(folder, beside, status);
  }
  errno = EEXIST;
  return std::nullopt;
}

// Gives the file without a name the name in the folder. False, with errno (EEXIST when the name is
// taken), when it could not.
bool LinkUnnamed(const FileDescriptor& file, const FileDescriptor& folder, const std::string& name) {
  if (linkat(AT_FDCWD, ProcPath(file.Get()).c_str(), folder.Get(), name.c_str(), AT_SYMLINK_FOLLOW) == 0)
    return true;
  if (errno != ENOENT) return false;
  return linkat(file.Get(), "", folder.Get(), name.c_str(), AT_EMPTY_PATH) == 0;  // Without /proc.
}

// Whether a failed link says that the file system makes none.
bool HasNoHardLinks(int error) { return error == EPERM || error == EOPNOTSUPP || error == ENOSYS; }

// --- Permissions and attributes ------------------------------------------------------------------

constexpr char kAccessAcl[] = "system.posix_acl_access";
constexpr char kDefaultAcl[] = "system.posix_acl_default";
constexpr char kCapability[] = "security.capability";  // Writing to a file drops it.

// The permissions of an ACL's entries without a user or group of their own, as the extended
// attribute holds them.
struct AclClasses {
  std::optional<mode_t> owner, group, mask, others;
};

std::optional<AclClasses> ParseAcl(std::string_view value) {
  posix_acl_xattr_header header{};
  if (value.size() < sizeof header) return std::nullopt;
  std::memcpy(&header, value.data(), sizeof header);
  if (header.a_version != POSIX_ACL_XATTR_VERSION) return std::nullopt;
  AclClasses classes;
  for (size_t at = sizeof header; at + sizeof(posix_acl_xattr_entry) <= value.size();
       at += sizeof(posix_acl_xattr_entry)) {
    posix_acl_xattr_entry entry{};
    std::memcpy(&entry, value.data() + at, sizeof entry);
    const mode_t permissions = entry.e_perm & 07;
    switch (entry.e_tag) {
      case ACL_USER_OBJ:
        classes.owner = permissions;
        break;
      case ACL_GROUP_OBJ:
        classes.group = permissions;
        break;
      case ACL_MASK:
        classes.mask = permissions;
        break;
      case ACL_OTHER:
        classes.others = permissions;
        break;
      default:
        break;
    }
  }
  return classes;
}

// The extended attributes of one file. Read through /proc by a descriptor for paths only where /proc is
// mounted, else through a descriptor of their own.
class Attributes {
 public:
  Attributes(const FileDescriptor& handle, int folder, const std::string& name)
      : path_(ProcPath(handle.Get())) {
    ssize_t size = listxattr(path_.c_str(), nullptr, 0);
    if (size < 0 && errno == ENOENT) size = ListThroughOwnDescriptor(handle, folder, name);
    known_ = size >= 0 || errno == ENOTSUP;
    if (size <= 0) return;
    std::string names(size, '\0');
    size = own_.IsOpen() ? flistxattr(own_.Get(), names.data(), names.size())
                         : listxattr(path_.c_str(), names.data(), names.size());
    known_ = size >= 0;
    if (size <= 0) return;
    names.resize(size);
    for (size_t start = 0; start < names.size();) {
      const size_t end = std::min(names.find('\0', start), names.size());
      names_.emplace_back(names, start, end - start);
      start = end + 1;
    }
  }

  // The owner and permissions of the file that they are read from, which go with them.
  bool StatusOf(const FileDescriptor& handle, struct stat& status) const {
    return fstat(own_.IsOpen() ? own_.Get() : handle.Get(), &status) == 0;
  }
  // False when they could not be listed: the file may have an ACL.
  bool Known() const { return known_; }
  const std::vector<std::string>& Names() const { return names_; }
  bool Has(std::string_view name) const { return std::ranges::find(names_, name) != names_.end(); }

  std::optional<std::string> Value(const std::string& name) const {
    for (int tries = 0; tries < 3; ++tries) {  // It may grow between the two calls.
      const ssize_t size = Get(name, nullptr, 0);
      if (size < 0) return std::nullopt;
      std::string value(size, '\0');
      const ssize_t read = Get(name, value.data(), value.size());
      if (read >= 0) return value.substr(0, read);
      if (errno != ERANGE) return std::nullopt;
    }
    return std::nullopt;
  }

 private:
  // The name is opened again without waiting. It must still be the file that the handle holds, or a
  // regular file of the same owner that another replacement of the name has put there since: that one
  // took over from it, and is what the commit now replaces.
  ssize_t ListThroughOwnDescriptor(const FileDescriptor& handle, int folder, const std::string& name) {
    struct stat held {};
    struct stat opened {};
    FileDescriptor own(
        openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!own.IsOpen() || fstat(own.Get(), &opened) != 0 || fstat(handle.Get(), &held) != 0 ||
        !(IsSame(opened, held) ||
          (S_ISREG(opened.st_mode) && opened.st_dev == held.st_dev && opened.st_uid == held.st_uid))) {
      errno = EBADF;
      return -1;
    }
    own_ = std::move(own);
    return flistxattr(own_.Get(), nullptr, 0);
  }

  ssize_t Get(const std::string& name, char* value, size_t size) const {
    return own_.IsOpen() ? fgetxattr(own_.Get(), name.c_str(), value, size)
                         : getxattr(path_.c_str(), name.c_str(), value, size);
  }

  std::string path_;
  FileDescriptor own_;
  bool known_ = false;
  std::vector<std::string> names_;
};

// What takes the place of the earlier file takes over from it, as writing in place would have kept it.
// Results ignored: some file systems have no owners, permissions or attributes to keep, and the content
// is what must not fail. The owner first, since a change of owner clears permission bits and
// capabilities; the permissions last, since an ACL sets the group's bits. The owning group gets no more
// than the earlier file gave it, where its ACL is not known or not copied: without an ACL, the group's
// bits would be its mask. Owner, permissions and attributes come from one file: one file's bits with
// another's ACL could give more than either did.
void TakeOver(const FileDescriptor& earlier, int folder, const std::string& name, const FileDescriptor& file,
              bool keepOwner) {
  if (!earlier.IsOpen()) return;
  const Attributes kept(earlier, folder, name);
  struct stat status {};
  if (!kept.StatusOf(earlier, status)) return;
  if (keepOwner) std::ignore = fchown(file.Get(), status.st_uid, status.st_gid);

  std::optional<std::string> acl;
  bool aclCopied = false;
  for (const std::string& attribute : kept.Names()) {
    if (attribute == kCapability) continue;
    const std::optional<std::string> value = kept.Value(attribute);
    if (!value) continue;
    const bool copied = fsetxattr(file.Get(), attribute.c_str(), value->data(), value->size(), 0) == 0;
    if (attribute == kAccessAcl) std::tie(acl, aclCopied) = std::pair(value, copied);
  }
  // An ACL that the folder's default gave the new file, and the earlier one did not have.
  if (kept.Known() && !kept.Has(kAccessAcl)) std::ignore = fremovexattr(file.Get(), kAccessAcl);

  mode_t mode = status.st_mode & ACCESSPERMS;
  if (!kept.Known() || (kept.Has(kAccessAcl) && !aclCopied)) {
    const std::optional<AclClasses> classes = acl ? ParseAcl(*acl) : std::nullopt;
    const mode_t group = classes && classes->group ? *classes->group : 0;
    mode = (mode & ~S_IRWXG) | (mode & S_IRWXG & (group << 3));
    if (!kept.Known()) std::ignore = fremovexattr(file.Get(), kAccessAcl);
  }
  std::ignore = fchmod(file.Get(), mode);
}

// The process's umask, without changing it for a moment, which would change it for every other thread
// too: from /proc, else from a child's.
mode_t Umask() {
  if (const std::optional<std::string> status = ReadWholeFile("/proc/self/status")) {
    const size_t line = status->find("\nUmask:");
    if (line != std::string::npos)
      return static_cast<mode_t>(std::strtoul(status->c_str() + line + 7, nullptr, 8));
  }
  int pipes[2];
  if (pipe2(pipes, O_CLOEXEC) != 0) return 022;
  const FileDescriptor reading(pipes[0]);
  FileDescriptor writing(pipes[1]);
  // The host hears nothing of it, and no handler of the host's runs in it, signal or fork handler.
  ChildProcess child = ChildProcess::Start();
  if (child.InCopy()) {
    const mode_t mask = umask(0);
    std::ignore = write(pipes[1], &mask, sizeof mask);
    _exit(0);
  }
  writing.Close();
  mode_t mask = 022;
  if (child.Started()) {
    if (TEMP_FAILURE_RETRY(read(reading.Get(), &mask, sizeof mask)) != sizeof mask) mask = 022;
    child.AwaitEnd();
  }
  return mask & ACCESSPERMS;
}

// The permissions that a file made anew in the folder gets: those of the folder's default ACL where it
// has one, else 0666 less the umask.
mode_t NewFileMode(int folder) {
  const FileDescriptor readable(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  std::string acl(4096, '\0');
  const ssize_t size =
      readable.IsOpen() ? fgetxattr(readable.Get(), kDefaultAcl, acl.data(), acl.size()) : -1;
  if (size > 0) {
    acl.resize(size);
    if (const std::optional<AclClasses> classes = ParseAcl(acl);
        classes && classes->owner && classes->others) {
      const std::optional<mode_t> group = classes->mask ? classes->mask : classes->group;
      return kNewFileMode & ((*classes->owner << 6) | (group.value_or(0) << 3) | *classes->others);
    }
  }
  return kNewFileMode & ~Umask();
}

// The earlier regular file under the name, which the new one replaces; none when there is none.
FileDescriptor EarlierFile(const Destination& destination) {
  if (!destination.Exists() || !S_ISREG(destination.status.st_mode)) return FileDescriptor();
  return FileDescriptor(fcntl(destination.handle.Get(), F_DUPFD_CLOEXEC, 0));
}

// Whether an existing regular file may be replaced: a rename would replace one that is protected
// against writing too.
bool IsWritable(const Destination& destination) {
  return !destination.Exists() || S_ISLNK(destination.status.st_mode) ||
         faccessat(destination.folder.Get(), destination.name.c_str(), W_OK, AT_EACCESS) == 0;
}

}  // namespace

FileReplacement FileReplacement::Afresh(const std::string& path) {
  FileReplacement replacement;
  std::optional<Destination> destination = OpenFolderOf(path);
  if (!destination) return replacement;
  const bool isLink = destination->Exists() && S_ISLNK(destination->status.st_mode);
  if ((!isLink && !IsUsable(*destination, nullptr)) || !IsWritable(*destination)) return replacement;
  // Only what the component's user made itself is kept: the rest may be anybody's.
  const bool own = destination->Exists() && destination->status.st_uid == geteuid();
  return {std::move(destination->folder), std::move(destination->name), EarlierFile(*destination), own,
          false};
}

FileReplacement FileReplacement::ByLinkRule(const std::string& path, std::string* why) {
  if (why) why->clear();
  FileReplacement replacement;
  std::optional<Destination> destination = Follow(path, why);
  if (!destination || !IsUsable(*destination, why) || !IsWritable(*destination)) return replacement;
  // A shared copy stays the site's, as it would have been written in place.
  return {std::move(destination->folder), std::move(destination->name), EarlierFile(*destination), true,
          true};
}

FileReplacement::FileReplacement(FileDescriptor folder, std::string name, FileDescriptor earlier,
                                 bool takeOver, bool keepOwner) {
  RemoveLeftovers(folder.Get(), name);

  FileDescriptor file(openat(folder.Get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, kNewFileMode));
  const bool unnamed = file.IsOpen();
  if (unnamed) {
    std::ignore = TryLock(file.Get(), F_WRLCK);  // Before it has a name that a cleaning could see.
  } else {
    auto beside = MakeBeside(folder.Get(), name);
    if (!beside) return;
    std::tie(file, beside_) = std::move(*beside);
  }
  struct stat status {};
  if (fstat(file.Get(), &status) == 0) identity_ = IdentityOf(status);
  if (earlier.IsOpen() && fstat(earlier.Get(), &status) == 0) earlier_ = IdentityOf(status);
  if (takeOver) earlierFile_ = std::move(earlier);
  keepOwner_ = keepOwner;
  folder_ = std::move(folder);
  name_ = std::move(name);
  unnamed_ = unnamed;
  file_ = std::move(file);
}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : folder_(std::move(other.folder_)),
      name_(std::move(other.name_)),
      unnamed_(other.unnamed_),
      beside_(std::exchange(other.beside_, {})),
      earlier_(other.earlier_),
      earlierFile_(std::move(other.earlierFile_)),
      keepOwner_(other.keepOwner_),
      file_(std::move(other.file_)),
      identity_(other.identity_) {}

FileReplacement::~FileReplacement() {
  if (!beside_.empty()) {
    struct stat own {};
    own.st_dev = identity_.device;
    own.st_ino = identity_.inode;
    RemoveIfStill(folder_.Get(), beside_, own);
  }
  Unlock(file_);
  file_.Close();
}

bool FileReplacement::Write(std::string_view content) { return IsOpen() && WriteAll(file_.Get(), content); }

bool FileReplacement::Settle() {
  if (earlierFile_.IsOpen()) {
    TakeOver(earlierFile_, folder_.Get(), name_, file_, keepOwner_);
  } else if (!unnamed_) {
    std::ignore = fchmod(file_.Get(), NewFileMode(folder_.Get()));  // An unnamed file was made with it.
  }
  return fsync(file_.Get()) == 0;
}

FileReplacement::Taking FileReplacement::Finish(bool replacing) {
  if (!IsOpen()) return Taking::kFailed;
  // The lock on the file goes with its descriptor, which stays open until the file has its name, so that
  // no cleaning takes it for a leftover meanwhile. Closing it after the fsync can report nothing more.
  const auto done = [&](Taking taking) {
    Unlock(file_);
    file_.Close();
    return taking;
  };
  if (!Settle()) return done(Taking::kFailed);
  if (unnamed_) {
    // A free name is taken at once. Otherwise the file stands beside it for the moment of a rename,
    // which replaces what is there, as a link cannot.
    if (LinkUnnamed(file_, folder_, name_)) return done(Taking::kDone);
    if (errno != EEXIST) return done(Taking::kFailed);
    if (!replacing) return done(Taking::kTaken);
    for (int tries = 0; tries < kNameTries && beside_.empty(); ++tries) {
      std::string beside = BesideName(name_);
      if (LinkUnnamed(file_, folder_, beside)) {
        beside_ = std::move(beside);
      } else if (errno != EEXIST) {
        return done(Taking::kFailed);
      }
    }
    if (beside_.empty()) return done(Taking::kFailed);
  } else if (!replacing) {
    if (linkat(folder_.Get(), beside_.c_str(), folder_.Get(), name_.c_str(), 0) == 0) {
      unlinkat(folder_.Get(), std::exchange(beside_, {}).c_str(), 0);  // A kill here leaves a second name.
      return done(Taking::kDone);
    }
    if (errno == EEXIST) return done(Taking::kTaken);
    if (!HasNoHardLinks(errno)) return done(Taking::kFailed);
    // FAT has no hard links, but renames only where nothing stands when asked; NFS, which cannot, has them.
    if (renameat2(folder_.Get(), beside_.c_str(), folder_.Get(), name_.c_str(), RENAME_NOREPLACE) != 0)
      return done(errno == EEXIST ? Taking::kTaken : Taking::kFailed);
    beside_.clear();
    return done(Taking::kDone);
  }
  if (renameat(folder_.Get(), beside_.c_str(), folder_.Get(), name_.c_str()) != 0)
    return done(Taking::kFailed);
  beside_.clear();
  return done(Taking::kDone);
}

bool FileReplacement::Commit() { return Finish(true) == Taking::kDone; }

FileReplacement::Taking FileReplacement::CommitWhereNothingStands() { return Finish(false); }

bool WriteAfresh(const std::string& path, std::string_view content) {
  FileReplacement replacement = FileReplacement::Afresh(path);
  return replacement.Write(content) && replacement.Commit();
}

bool RewriteByLinkRule(const std::string& path, std::string_view content, std::string* why) {
  FileReplacement replacement = FileReplacement::ByLinkRule(path, why);
  return replacement.Write(content) && replacement.Commit();
}

// --- Updates -------------------------------------------------------------------------------------

namespace {

// The other writers run in real time, whatever the process's own sleeps do.
void Pause(std::chrono::milliseconds pause) {
  const timespec duration = {0, static_cast<long>(std::chrono::nanoseconds(pause).count())};
  clock_nanosleep(CLOCK_MONOTONIC, 0, &duration, nullptr);
}

}  // namespace

FileUpdate FileUpdate::ByLinkRule(const std::string& path, std::chrono::milliseconds patience,
                                  std::string* why) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  std::chrono::milliseconds pause{1};
  for (;;) {
    if (why) why->clear();
    const std::optional<Destination> destination = Follow(path, why);
    // A link that may be followed into a folder that is not there leads to nothing yet, as a dangling one.
    if (!destination && errno == ENOENT && (!why || why->empty())) return {path, Reading::kAbsent};
    if (!destination || !IsUsable(*destination, why)) return {path, Reading::kRefused};
    if (!destination->Exists()) return {path, Reading::kAbsent};

    // A lock for writing needs a file open for writing. One that may only be read is read unlocked:
    // it cannot be replaced either.
    FileDescriptor file = OpenLookedAt(*destination, O_RDWR, 0, why);
    const bool writable = file.IsOpen();
    if (!writable && (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY))
      file = OpenLookedAt(*destination, O_RDONLY, 0, why);
    if (!file.IsOpen()) return {path, Reading::kRefused};

    // A reader's lock is waited for as another update's is: without the lock, updates at once would
    // each write back what they read, and all but the last would be lost.
    const Lock lock = writable ? TryLock(file.Get(), F_WRLCK) : Lock::kNone;
    struct stat opened {};
    if (lock != Lock::kBusy && fstat(file.Get(), &opened) != 0) return {path, Reading::kRefused};
    // The writer that held the lock may have put another file under the name: that one is the file now.
    std::string ignored;
    const auto moved = [&] {
      const std::optional<Destination> now = Follow(path, &ignored);
      return !now || !now->Exists() || !IsSame(now->status, opened);
    };
    if (lock == Lock::kBusy || (lock == Lock::kHeld && moved())) {
      if (std::chrono::steady_clock::now() + pause > deadline) {
        if (why)
          *why = strprintf(lock == Lock::kBusy && OnlyReadersHold(file.Get())
                               ? "a file that readers held locked for over %lld s"
                               : "a file that other writers held for over %lld s",
                           static_cast<long long>(std::chrono::ceil<std::chrono::seconds>(patience).count()));
        errno = EWOULDBLOCK;
        return {path, Reading::kBusy};
      }
      Pause(pause);
      pause = std::min(pause * 2, std::chrono::milliseconds{50});
      continue;
    }
    std::optional<std::string> content = ReadToEnd(file);
    if (!content) return {path, Reading::kRefused};
    FileUpdate update(path, Reading::kRead);
    update.content_ = std::move(*content);
    update.read_ = IdentityOf(opened);
    update.lock_ = std::move(file);
    return update;
  }
}

FileUpdate::~FileUpdate() { Unlock(lock_); }

FileUpdate::Committing FileUpdate::Commit(std::string_view content, std::string* why) {
  if (why) why->clear();
  FileReplacement replacement = FileReplacement::ByLinkRule(path_, why);
  if (!replacement.IsOpen()) return Committing::kFailed;
  if (replacement.Replaces() != read_) return read_ ? Committing::kReplaced : Committing::kBeginAgain;
  if (!replacement.Write(content)) return Committing::kFailed;
  if (read_) return replacement.Commit() ? Committing::kDone : Committing::kFailed;
  switch (replacement.CommitWhereNothingStands()) {
    case FileReplacement::Taking::kDone:
      return Committing::kDone;
    case FileReplacement::Taking::kTaken:
      return Committing::kBeginAgain;
    case FileReplacement::Taking::kFailed:
      break;
  }
  return Committing::kFailed;
}
