// Descriptors, whole files and directory listings.
#include "platform/zelcommon/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <memory>
#include <random>
#include <tuple>

#include "platform/zelcommon/text.h"

namespace {

constexpr size_t kLargestFile = 256 << 20;
constexpr mode_t kNewFileMode = 0666;  // Less the umask.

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

// Where a name leads: the folder that holds the last name on the way, that name, and what stands
// under it, if anything, which is no link.
struct Destination {
  FileDescriptor folder;  // O_PATH
  std::string name;
  bool exists = false;
  struct stat status {};
  bool throughLink = false;
};

// What stands under the name in the folder, a link itself included.
std::optional<Destination> Look(FileDescriptor folder, std::string name) {
  Destination destination;
  destination.folder = std::move(folder);
  destination.name = std::move(name);
  destination.exists = fstatat(destination.folder.Get(), destination.name.c_str(), &destination.status,
                               AT_SYMLINK_NOFOLLOW) == 0;
  if (!destination.exists && errno != ENOENT) return std::nullopt;
  return destination;
}

// The folders of the path that the caller names are the caller's: their links are followed as usual.
std::optional<Destination> OpenFolderOf(const std::string& path) {
  auto [folderPath, name] = SplitPath(path);
  FileDescriptor folder(open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder.IsOpen()) return std::nullopt;
  return Look(std::move(folder), std::move(name));
}

// The text of the link `name` in the folder, whose look gave `status`, when the rule lets it be followed.
// The folder is held open while the link is checked and read, and the link is read only if it is still
// the link that was checked (a link's text never changes, so the same inode holds the same text), so the
// check and the next step agree even when names are swapped meanwhile.
std::optional<std::string> ReadLinkByRule(int folder, const std::string& name, const struct stat& status,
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
  const ssize_t length = readlinkat(folder, name.c_str(), target.data(), target.size());
  if (length < 0) return std::nullopt;
  if (static_cast<size_t>(length) == target.size()) {
    Refuse(why, kLongChain, ENAMETOOLONG);
    return std::nullopt;
  }
  struct stat read {};
  if (fstatat(folder, name.c_str(), &read, AT_SYMLINK_NOFOLLOW) != 0 || read.st_dev != status.st_dev ||
      read.st_ino != status.st_ino || read.st_uid != status.st_uid) {
    Refuse(why, kChangedLink, ELOOP);
    return std::nullopt;
  }
  target.resize(length);
  return target;
}

// The folder that a link's target names, from the link's folder. Each name on the way is looked at
// before it is entered, and a link among them is followed only by the rule, as the link to the file is.
std::optional<FileDescriptor> OpenFolderByRule(int base, const std::string& path, int& links,
                                               std::string* why) {
  FileDescriptor folder(openat(base, path.starts_with('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  for (size_t start = 0; folder.IsOpen() && start < path.size();) {
    const size_t slash = std::min(path.find('/', start), path.size());
    const std::string name = path.substr(start, slash - start);
    start = slash + 1;
    if (name.empty() || name == ".") continue;

    struct stat status {};
    if (fstatat(folder.Get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    if (S_ISLNK(status.st_mode)) {
      const std::optional<std::string> target = ReadLinkByRule(folder.Get(), name, status, links, why);
      if (!target) return std::nullopt;
      std::optional<FileDescriptor> next = OpenFolderByRule(folder.Get(), *target, links, why);
      if (!next) return std::nullopt;
      folder = std::move(*next);
      continue;
    }
    FileDescriptor next(openat(folder.Get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat entered {};
    if (next.IsOpen() && (fstat(next.Get(), &entered) != 0 || entered.st_dev != status.st_dev ||
                          entered.st_ino != status.st_ino)) {
      Refuse(why, kChangedLink, ELOOP);
      return std::nullopt;
    }
    folder = std::move(next);
  }
  if (!folder.IsOpen()) return std::nullopt;
  return folder;
}

// Follows the links under the name, and in the way of their targets, that the rule allows.
std::optional<Destination> Follow(const std::string& path, std::string* why) {
  std::optional<Destination> at = OpenFolderOf(path);
  for (int links = 0; at && at->exists && S_ISLNK(at->status.st_mode);) {
    const std::optional<std::string> target =
        ReadLinkByRule(at->folder.Get(), at->name, at->status, links, why);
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
  if (!destination.exists || S_ISREG(destination.status.st_mode)) return true;
  Refuse(why, KindOf(destination.status.st_mode, destination.throughLink), EINVAL);
  return false;
}

}  // namespace

namespace {

// Opens a name that was looked at, with open()'s flags less O_TRUNC. A handle that opens nothing comes
// first, and only a regular file is then opened through it, so that whatever is swapped in after the
// look is never opened; a free name is created, and whatever has come there since is not.
FileDescriptor OpenLookedAt(const Destination& destination, int flags, mode_t mode, std::string* why) {
  const int folder = destination.folder.Get();
  const char* name = destination.name.c_str();
  const int opening = (flags & ~(O_CREAT | O_EXCL | O_TRUNC)) | O_NOCTTY | O_CLOEXEC;
  if (!destination.exists && (flags & O_CREAT)) {
    FileDescriptor created(openat(folder, name, opening | O_CREAT | O_EXCL | O_NOFOLLOW, mode));
    if (created.IsOpen() || errno != EEXIST) return created;
  }
  if ((flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL)) {
    errno = EEXIST;
    return FileDescriptor();
  }

  const FileDescriptor handle(openat(folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
  struct stat status {};
  if (!handle.IsOpen() || fstat(handle.Get(), &status) != 0) return FileDescriptor();
  if (S_ISLNK(status.st_mode)) {
    Refuse(why, kChangedLink, ELOOP);
    return FileDescriptor();
  }
  if (!S_ISREG(status.st_mode)) {
    Refuse(why, KindOf(status.st_mode, destination.throughLink), EINVAL);
    return FileDescriptor();
  }
  FileDescriptor file(open(strprintf("/proc/self/fd/%d", handle.Get()).c_str(), opening));
  if (file.IsOpen() || errno != ENOENT) return file;

  // Without /proc, the name is opened again without waiting, and must still be a regular file.
  file = FileDescriptor(openat(folder, name, opening | O_NOFOLLOW | O_NONBLOCK));
  struct stat opened {};
  if (!file.IsOpen()) {
    if (errno == ELOOP) Refuse(why, kChangedLink, ELOOP);
    return file;
  }
  if (fstat(file.Get(), &opened) != 0) return FileDescriptor();
  if (!S_ISREG(opened.st_mode)) {
    Refuse(why, KindOf(opened.st_mode, destination.throughLink), EINVAL);
    return FileDescriptor();
  }
  const int statusFlags = fcntl(file.Get(), F_GETFL);
  if (statusFlags == -1 || fcntl(file.Get(), F_SETFL, statusFlags & ~O_NONBLOCK) != 0)
    return FileDescriptor();
  return file;
}

}  // namespace

FileDescriptor OpenRegularFile(const std::string& path, int flags, mode_t mode, std::string* why) {
  if (why) why->clear();
  const std::optional<Destination> destination = Follow(path, why);
  if (!destination || !IsUsable(*destination, why)) return FileDescriptor();

  FileDescriptor file = OpenLookedAt(*destination, flags, mode, why);
  if (file.IsOpen() && (flags & O_TRUNC) && ftruncate(file.Get(), 0) != 0) return FileDescriptor();
  return file;
}

namespace {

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

// The earlier regular file under the name, whose permissions the new one takes.
std::optional<struct stat> EarlierFile(const Destination& destination) {
  if (!destination.exists || !S_ISREG(destination.status.st_mode)) return std::nullopt;
  return destination.status;
}

// Whether an existing regular file may be replaced: a rename would replace one that is protected
// against writing too.
bool IsWritable(const Destination& destination) {
  return !destination.exists || S_ISLNK(destination.status.st_mode) ||
         faccessat(destination.folder.Get(), destination.name.c_str(), W_OK, AT_EACCESS) == 0;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path) {
  return ReadToEnd(FileDescriptor(open(path.c_str(), O_RDONLY | O_CLOEXEC)));
}

std::optional<std::string> ReadRegularFile(const std::string& path, std::string* why) {
  return ReadToEnd(OpenRegularFile(path, O_RDONLY, 0, why));
}

std::string FileDetail(const std::string& path, const std::string& why) {
  return why.empty() ? path : path + ": " + why;
}

FileReplacement FileReplacement::OfName(const std::string& path) {
  FileReplacement replacement;
  std::optional<Destination> destination = OpenFolderOf(path);
  if (!destination) return replacement;
  const bool isLink = destination->exists && S_ISLNK(destination->status.st_mode);
  if ((!isLink && !IsUsable(*destination, nullptr)) || !IsWritable(*destination)) return replacement;
  return {std::move(destination->folder), std::move(destination->name), EarlierFile(*destination), false};
}

FileReplacement FileReplacement::OfFile(const std::string& path, std::string* why) {
  if (why) why->clear();
  FileReplacement replacement;
  std::optional<Destination> destination = Follow(path, why);
  if (!destination || !IsUsable(*destination, why) || !IsWritable(*destination)) return replacement;
  // A shared copy stays the site's, as it would have been written in place.
  return {std::move(destination->folder), std::move(destination->name), EarlierFile(*destination), true};
}

FileReplacement::FileReplacement(FileDescriptor folder, std::string name, std::optional<struct stat> earlier,
                                 bool keepOwner) {
  std::string beside = strprintf("%s.%08x", name.c_str(), std::random_device()());
  FileDescriptor file(openat(folder.Get(), beside.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode));
  if (!file.IsOpen()) return;
  // Results ignored: some file systems have no owners or permissions to keep. The owner first, since a
  // change of owner may clear permission bits.
  if (earlier && keepOwner) std::ignore = fchown(file.Get(), earlier->st_uid, earlier->st_gid);
  if (earlier) fchmod(file.Get(), earlier->st_mode & ACCESSPERMS);
  folder_ = std::move(folder);
  name_ = std::move(name);
  beside_ = std::move(beside);
  file_ = std::move(file);
}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : folder_(std::move(other.folder_)),
      name_(std::move(other.name_)),
      beside_(std::exchange(other.beside_, {})),
      file_(std::move(other.file_)) {}

FileReplacement::~FileReplacement() {
  file_.Close();
  if (!beside_.empty()) unlinkat(folder_.Get(), beside_.c_str(), 0);
}

bool FileReplacement::Write(std::string_view content) { return IsOpen() && WriteAll(file_.Get(), content); }

bool FileReplacement::Commit() {
  if (!IsOpen()) return false;
  const bool written = fsync(file_.Get()) == 0;
  if (file_.Close() != 0 || !written) return false;
  if (renameat(folder_.Get(), beside_.c_str(), folder_.Get(), name_.c_str()) != 0) return false;
  beside_.clear();
  return true;
}

bool ReplaceWholeFile(const std::string& path, std::string_view content) {
  FileReplacement replacement = FileReplacement::OfName(path);
  return replacement.Write(content) && replacement.Commit();
}

bool ReplaceRegularFile(const std::string& path, std::string_view content, std::string* why) {
  FileReplacement replacement = FileReplacement::OfFile(path, why);
  return replacement.Write(content) && replacement.Commit();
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
