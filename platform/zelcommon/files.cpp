// Descriptors, whole files and directory listings.
#include "platform/zelcommon/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <tuple>

#include "platform/zelcommon/linkrule.h"
#include "platform/zelcommon/patience.h"
#include "platform/zelcommon/text.h"

namespace {

constexpr size_t kLargestFile = 256 << 20;

}  // namespace

int FileDescriptor::Close() { return IsOpen() ? close(std::exchange(fd_, -1)) : 0; }

bool WriteAll(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = TEMP_FAILURE_RETRY(write(fd, content.data(), content.size()));
    if (written <= 0) return false;
    content.remove_prefix(written);
  }
  return true;
}

namespace {

using linkrule::Destination;

constexpr char kForeignLink[] = "a link that belongs to another user";
constexpr char kLongChain[] = "a chain of too many links";
constexpr char kChangedLink[] = "a link that changed while it was followed";

void Refuse(std::string* why, std::string_view reason, int error) {
  if (why) *why = reason;
  errno = error;
}

// What stands under a name that is no regular file, for a refusal.
std::string KindOf(mode_t mode, bool throughLink) {
  const char* kind = S_ISDIR(mode)                    ? "a directory"
                     : S_ISFIFO(mode)                 ? "a FIFO"
                     : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                     : S_ISSOCK(mode)                 ? "a socket"
                     : S_ISLNK(mode)                  ? "a link"
                                                      : "no regular file";
  return throughLink ? std::string("a link to ") + kind : kind;
}

// The folder part and the last name of a path; the folder of a bare name is ".".
std::pair<std::string, std::string> SplitPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// What stands under the name in the folder, a link itself included, held open so that every later
// question about it is asked of the same thing.
std::optional<Destination> Look(FileDescriptor folder, std::string name) {
  Destination destination;
  destination.folder = std::move(folder);
  destination.name = std::move(name);
  destination.handle = FileDescriptor(
      openat(destination.folder.Get(), destination.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!destination.Exists()) {
    if (errno != ENOENT) return std::nullopt;
    return destination;
  }
  if (fstat(destination.handle.Get(), &destination.status) != 0) return std::nullopt;
  return destination;
}

}  // namespace

namespace __attribute__((visibility("hidden"))) linkrule {

  // The folders of the path that the caller names are the caller's: their links are followed as usual.
  std::optional<Destination> OpenFolderOf(const std::string& path) {
    auto [folderPath, name] = SplitPath(path);
    FileDescriptor folder(open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.IsOpen()) return std::nullopt;
    return Look(std::move(folder), std::move(name));
  }

  // The text of the link, held open in `link` and of the status given, in the folder, when the rule lets
  // it be followed. The owner that is checked and the text that is read are the same link's, whatever
  // names are swapped meanwhile.
  std::optional<std::string> ReadLinkByRule(int folder, const FileDescriptor& link, const struct stat& status,
                                            int& links, std::string* why) {
    if (++links > kLinksFollowed) {
      Refuse(why, kLongChain, ELOOP);
      return std::nullopt;
    }
    struct stat owner {};
    if (fstat(folder, &owner) != 0) return std::nullopt;
    if (status.st_uid != geteuid() && status.st_uid != owner.st_uid) {
      Refuse(why, kForeignLink, ELOOP);
      return std::nullopt;
    }

    std::string target(PATH_MAX, '\0');
    const ssize_t length = readlinkat(link.Get(), "", target.data(), target.size());
    if (length < 0) return std::nullopt;
    if (static_cast<size_t>(length) == target.size()) {
      Refuse(why, kLongChain, ENAMETOOLONG);
      return std::nullopt;
    }
    target.resize(length);
    return target;
  }

  // The folder that a link's target names, from the link's folder. Each name on the way is held open
  // before it is entered, and a link among them is followed only by the rule, as the link to the file is.
  std::optional<FileDescriptor> OpenFolderByRule(int base, const std::string& path, int& links,
                                                 std::string* why) {
    FileDescriptor folder(openat(base, path.starts_with('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (size_t start = 0; folder.IsOpen() && start < path.size();) {
      const size_t slash = std::min(path.find('/', start), path.size());
      const std::string name = path.substr(start, slash - start);
      start = slash + 1;
      if (name.empty() || name == ".") continue;

      FileDescriptor entry(openat(folder.Get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
      struct stat status {};
      if (!entry.IsOpen() || fstat(entry.Get(), &status) != 0) return std::nullopt;
      if (S_ISLNK(status.st_mode)) {
        const std::optional<std::string> target = ReadLinkByRule(folder.Get(), entry, status, links, why);
        if (!target) return std::nullopt;
        std::optional<FileDescriptor> next = OpenFolderByRule(folder.Get(), *target, links, why);
        if (!next) return std::nullopt;
        folder = std::move(*next);
        continue;
      }
      if (!S_ISDIR(status.st_mode)) {
        errno = ENOTDIR;
        return std::nullopt;
      }
      folder = std::move(entry);
    }
    if (!folder.IsOpen()) return std::nullopt;
    return folder;
  }

  // Follows the links under the name, and in the way of their targets, that the rule allows.
  std::optional<Destination> Follow(const std::string& path, std::string* why) {
    std::optional<Destination> at = OpenFolderOf(path);
    for (int links = 0; at && at->Exists() && S_ISLNK(at->status.st_mode);) {
      const std::optional<std::string> target =
          ReadLinkByRule(at->folder.Get(), at->handle, at->status, links, why);
      if (!target) return std::nullopt;
      auto [folderPath, name] = SplitPath(*target);
      std::optional<FileDescriptor> folder = OpenFolderByRule(at->folder.Get(), folderPath, links, why);
      if (!folder) return std::nullopt;
      at = Look(std::move(*folder), std::move(name));
      if (at) at->throughLink = true;
    }
    return at;
  }

  // Whether what stands under the name may be used as a regular file; a name that is free may.
  bool IsUsable(const Destination& destination, std::string* why) {
    if (!destination.Exists() || S_ISREG(destination.status.st_mode)) return true;
    Refuse(why, KindOf(destination.status.st_mode, destination.throughLink), EINVAL);
    return false;
  }

  std::string ProcPath(int fd) { return strprintf("/proc/self/fd/%d", fd); }

  FileIdentity IdentityOf(const struct stat& status) { return {status.st_dev, status.st_ino}; }

}  // namespace linkrule

namespace {

// Opens without waiting in open() (for a FIFO's other end, or for another process's lease on the file,
// which fails the open with EWOULDBLOCK); the descriptor then blocks as usual, unless the flags ask
// otherwise.
FileDescriptor OpenWithoutWaiting(int folder, const char* name, int flags) {
  FileDescriptor file(openat(folder, name, flags | O_NONBLOCK));
  if (!file.IsOpen() || (flags & O_NONBLOCK)) return file;
  const int statusFlags = fcntl(file.Get(), F_GETFL);
  if (statusFlags == -1 || fcntl(file.Get(), F_SETFL, statusFlags & ~O_NONBLOCK) != 0)
    return FileDescriptor();
  return file;
}

}  // namespace

namespace __attribute__((visibility("hidden"))) linkrule {

  // Opens a name that was looked at, with open()'s flags less O_TRUNC. Only the regular file that the
  // look holds is opened, so that whatever is swapped in after the look is never opened (without /proc, a
  // regular file at least); a free name is created, and whatever has come there since is looked at anew.
  FileDescriptor OpenLookedAt(const Destination& looked, int flags, mode_t mode, std::string* why) {
    const int folder = looked.folder.Get();
    const char* name = looked.name.c_str();
    const int opening = (flags & ~(O_CREAT | O_EXCL | O_TRUNC)) | O_NOCTTY | O_CLOEXEC;
    std::optional<Destination> again;
    const Destination* destination = &looked;
    if (!looked.Exists() && (flags & O_CREAT)) {
      FileDescriptor created(openat(folder, name, opening | O_CREAT | O_EXCL | O_NOFOLLOW, mode));
      if (created.IsOpen() || errno != EEXIST) return created;
      if ((flags & O_EXCL) == 0) {
        again = Look(FileDescriptor(fcntl(folder, F_DUPFD_CLOEXEC, 0)), looked.name);
        if (!again) return FileDescriptor();
        again->throughLink = looked.throughLink;
        destination = &*again;
      }
    }
    if ((flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL)) {
      errno = EEXIST;
      return FileDescriptor();
    }
    if (!destination->Exists()) {
      errno = ENOENT;
      return FileDescriptor();
    }

    const struct stat& status = destination->status;
    if (S_ISLNK(status.st_mode)) {
      Refuse(why, kChangedLink, ELOOP);
      return FileDescriptor();
    }
    if (!S_ISREG(status.st_mode)) {
      Refuse(why, KindOf(status.st_mode, destination->throughLink), EINVAL);
      return FileDescriptor();
    }
    FileDescriptor file = OpenWithoutWaiting(AT_FDCWD, ProcPath(destination->handle.Get()).c_str(), opening);
    if (file.IsOpen() || errno != ENOENT) return file;

    // Without /proc, the name is opened again, without following a link.
    file = OpenWithoutWaiting(folder, name, opening | O_NOFOLLOW);
    struct stat opened {};
    if (!file.IsOpen()) {
      if (errno == ELOOP) Refuse(why, kChangedLink, ELOOP);
      return file;
    }
    if (fstat(file.Get(), &opened) != 0) return FileDescriptor();
    // Another regular file may have taken the name since the look, as each replacement puts one there: it
    // is the file that a new look would find. Whatever else has come is refused.
    if (!S_ISREG(opened.st_mode)) {
      Refuse(why, KindOf(opened.st_mode, destination->throughLink), EINVAL);
      return FileDescriptor();
    }
    return file;
  }

}  // namespace linkrule

using namespace linkrule;

namespace {

// The files that another process's lease has held for a whole bound. Each is then waited for briefly, not
// for the whole bound again, until it has opened: a lease that is never let go costs the process one wait,
// not one for each reading, and a holder that lets go when asked still holds nothing up. A file is known
// by its change time too: a new file that is given the number of one that has gone is not that one.
class LeasesOutlasted {
 public:
  bool Has(const struct stat& status) {
    const std::lock_guard lock(mutex_);
    return std::ranges::find(files_, Seen(status)) != files_.end();
  }
  void Add(const struct stat& status) {
    const std::lock_guard lock(mutex_);
    if (std::ranges::find(files_, Seen(status)) == files_.end()) files_.push_back(Seen(status));
  }
  void Remove(const struct stat& status) {
    const std::lock_guard lock(mutex_);
    std::erase_if(files_, [&](const File& file) { return file.identity == IdentityOf(status); });
  }

 private:
  struct File {
    FileIdentity identity;
    std::pair<time_t, long> changed;
    bool operator==(const File&) const = default;
  };
  static File Seen(const struct stat& status) {
    return {IdentityOf(status), {status.st_ctim.tv_sec, status.st_ctim.tv_nsec}};
  }

  std::mutex mutex_;
  std::vector<File> files_;
};

// Never destroyed: the host's threads may open files while the process exits.
LeasesOutlasted& Outlasted() {
  static LeasesOutlasted* const outlasted = new LeasesOutlasted;
  return *outlasted;
}

}  // namespace

FileDescriptor OpenByLinkRule(const std::string& path, int flags, mode_t mode, std::string* why) {
  std::optional<patience::Patience> waiting;  // From the first lease met.
  for (;;) {
    if (why) why->clear();
    const std::optional<Destination> destination = Follow(path, why);
    if (!destination || !IsUsable(*destination, why)) return FileDescriptor();

    FileDescriptor file = OpenLookedAt(*destination, flags, mode, why);
    const struct stat& looked = destination->status;
    if (file.IsOpen() || errno != EWOULDBLOCK || !destination->Exists()) {
      if (file.IsOpen() && destination->Exists()) Outlasted().Remove(looked);
      if (file.IsOpen() && (flags & O_TRUNC) && ftruncate(file.Get(), 0) != 0) return FileDescriptor();
      return file;
    }
    if (!waiting)
      waiting.emplace(Outlasted().Has(looked) ? patience::kLeaseOutlastedBound : patience::kLeaseBound);
    if (!waiting->PauseBeforeNextTry()) {
      Outlasted().Add(looked);
      // What the earlier wait found, in this wait that was brief.
      Refuse(why, patience::Patience(patience::kLeaseBound).HeldOverTheBound(patience::kLeaseHeld),
             EWOULDBLOCK);
      return FileDescriptor();
    }
  }
}

namespace __attribute__((visibility("hidden"))) linkrule {

  std::optional<std::string> ReadToEnd(const FileDescriptor& file) {
    if (!file.IsOpen()) return std::nullopt;

    // The sizes that /proc and /sys report mean nothing, so read to the end.
    std::string content;
    char block[16384];
    while (content.size() <= kLargestFile) {
      const ssize_t length = TEMP_FAILURE_RETRY(read(file.Get(), block, sizeof block));
      if (length < 0) return std::nullopt;
      if (length == 0) return content;
      content.append(block, length);
    }
    errno = EFBIG;
    return std::nullopt;
  }

}  // namespace linkrule

std::optional<std::string> ReadWholeFile(const std::string& path) {
  return ReadToEnd(FileDescriptor(open(path.c_str(), O_RDONLY | O_CLOEXEC)));
}

std::optional<std::string> ReadByLinkRule(const std::string& path, std::string* why,
                                          std::optional<FileIdentity>* read) {
  const FileDescriptor file = OpenByLinkRule(path, O_RDONLY, 0, why);
  if (read) {
    struct stat status {};
    *read = file.IsOpen() && fstat(file.Get(), &status) == 0
                ? std::optional(FileIdentity{status.st_dev, status.st_ino})
                : std::nullopt;
  }
  return ReadToEnd(file);
}

std::string FileDetail(const std::string& path, const std::string& why) {
  return why.empty() ? path : path + ": " + why;
}

std::vector<std::string> ListDirectory(const std::string& path) {
  std::vector<std::string> names;
  const std::unique_ptr<DIR, int (*)(DIR*)> directory(opendir(path.c_str()), closedir);
  if (!directory) return names;

  while (const dirent* entry = readdir(directory.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  std::ranges::sort(names);
  return names;
}
