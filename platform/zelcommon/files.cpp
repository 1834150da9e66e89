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
  FileDescriptor handle;  // O_PATH | O_NOFOLLOW, of what stands under the name; none when nothing does
  struct stat status {};  // The handle's.
  bool throughLink = false;

  bool Exists() const { return handle.IsOpen(); }
};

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

}  // namespace

namespace {

// Opens a name that was looked at, with open()'s flags less O_TRUNC. Only the regular file that the
// look holds is opened, so that whatever is swapped in after the look is never opened; a free name is
// created, and whatever has come there since is looked at anew.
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
  FileDescriptor file(open(ProcPath(destination->handle.Get()).c_str(), opening));
  if (file.IsOpen() || errno != ENOENT) return file;

  // Without /proc, the name is opened again without waiting, and must still be the file looked at.
  file = FileDescriptor(openat(folder, name, opening | O_NOFOLLOW | O_NONBLOCK));
  struct stat opened {};
  if (!file.IsOpen()) {
    if (errno == ELOOP) Refuse(why, kChangedLink, ELOOP);
    return file;
  }
  if (fstat(file.Get(), &opened) != 0) return FileDescriptor();
  if (opened.st_dev != status.st_dev || opened.st_ino != status.st_ino) {
    Refuse(why, S_ISREG(opened.st_mode) ? kChangedLink : KindOf(opened.st_mode, destination->throughLink),
           S_ISREG(opened.st_mode) ? ELOOP : EINVAL);
    return FileDescriptor();
  }
  const int statusFlags = fcntl(file.Get(), F_GETFL);
  if (statusFlags == -1 || fcntl(file.Get(), F_SETFL, statusFlags & ~O_NONBLOCK) != 0)
    return FileDescriptor();
  return file;
}

}  // namespace

FileDescriptor OpenByLinkRule(const std::string& path, int flags, mode_t mode, std::string* why) {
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

// The earlier regular file under the name, which the new one takes over from; none when there is none.
const FileDescriptor& EarlierFile(const Destination& destination) {
  static const FileDescriptor none;
  return destination.Exists() && S_ISREG(destination.status.st_mode) ? destination.handle : none;
}

// Whether an existing regular file may be replaced: a rename would replace one that is protected
// against writing too.
bool IsWritable(const Destination& destination) {
  return !destination.Exists() || S_ISLNK(destination.status.st_mode) ||
         faccessat(destination.folder.Get(), destination.name.c_str(), W_OK, AT_EACCESS) == 0;
}

// Where a new file stands for a moment before it takes the name: one fixed name for each name, of one
// length whatever the name's (FNV-1a), so that it fits wherever the name does.
std::string BesideName(std::string_view name) {
  std::uint64_t hash = 0xcbf29ce484222325;
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3;
  return strprintf(".lanprobe-%016llx", static_cast<unsigned long long>(hash));
}

// Gives the file without a name the name in the folder. False, with errno (EEXIST when the name is
// taken), when it could not.
bool LinkUnnamed(const FileDescriptor& file, const FileDescriptor& folder, const std::string& name) {
  if (linkat(AT_FDCWD, ProcPath(file.Get()).c_str(), folder.Get(), name.c_str(), AT_SYMLINK_FOLLOW) == 0)
    return true;
  if (errno != ENOENT) return false;
  return linkat(file.Get(), "", folder.Get(), name.c_str(), AT_EMPTY_PATH) == 0;  // Without /proc.
}

// The extended attributes of one file, read through a descriptor that may be for paths only.
class Attributes {
 public:
  explicit Attributes(const FileDescriptor& file) : path_(ProcPath(file.Get())) {
    ssize_t size = listxattr(path_.c_str(), nullptr, 0);
    if (size <= 0) return;
    std::string names(size, '\0');
    size = listxattr(path_.c_str(), names.data(), names.size());
    if (size <= 0) return;
    names.resize(size);
    for (size_t start = 0; start < names.size();) {
      const size_t end = std::min(names.find('\0', start), names.size());
      names_.emplace_back(names, start, end - start);
      start = end + 1;
    }
  }

  const std::vector<std::string>& Names() const { return names_; }
  bool Has(std::string_view name) const { return std::ranges::find(names_, name) != names_.end(); }

  std::optional<std::string> Value(const std::string& name) const {
    for (int tries = 0; tries < 3; ++tries) {  // It may grow between the two calls.
      const ssize_t size = getxattr(path_.c_str(), name.c_str(), nullptr, 0);
      if (size < 0) return std::nullopt;
      std::string value(size, '\0');
      const ssize_t read = getxattr(path_.c_str(), name.c_str(), value.data(), value.size());
      if (read >= 0) return value.substr(0, read);
      if (errno != ERANGE) return std::nullopt;
    }
    return std::nullopt;
  }

 private:
  std::string path_;
  std::vector<std::string> names_;
};

constexpr char kAccessAcl[] = "system.posix_acl_access";
constexpr char kCapability[] = "security.capability";  // Writing to a file drops it.

// What the new file takes over from the earlier one, as writing in place would have kept it. Results
// ignored: some file systems have no owners, permissions or attributes to keep, and the content is
// what must not fail. The owner first, since a change of owner clears permission bits and capabilities;
// the permissions last, since an ACL sets the group's bits.
void TakeOver(const FileDescriptor& earlier, const FileDescriptor& file, bool keepOwner) {
  struct stat status {};
  if (!earlier.IsOpen() || fstat(earlier.Get(), &status) != 0) return;
  if (keepOwner) std::ignore = fchown(file.Get(), status.st_uid, status.st_gid);

  const Attributes kept(earlier);
  for (const std::string& name : kept.Names()) {
    if (name == kCapability) continue;
    if (const std::optional<std::string> value = kept.Value(name))
      std::ignore = fsetxattr(file.Get(), name.c_str(), value->data(), value->size(), 0);
  }
  // An ACL that the folder's default gave the new file, and the earlier one did not have.
  if (!kept.Has(kAccessAcl)) std::ignore = fremovexattr(file.Get(), kAccessAcl);
  std::ignore = fchmod(file.Get(), status.st_mode & ACCESSPERMS);
}

}  // namespace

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

FileReplacement FileReplacement::Afresh(const std::string& path) {
  FileReplacement replacement;
  std::optional<Destination> destination = OpenFolderOf(path);
  if (!destination) return replacement;
  const bool isLink = destination->Exists() && S_ISLNK(destination->status.st_mode);
  if ((!isLink && !IsUsable(*destination, nullptr)) || !IsWritable(*destination)) return replacement;
  return {std::move(destination->folder), std::move(destination->name), EarlierFile(*destination), false};
}

FileReplacement FileReplacement::ByLinkRule(const std::string& path, std::string* why) {
  if (why) why->clear();
  FileReplacement replacement;
  std::optional<Destination> destination = Follow(path, why);
  if (!destination || !IsUsable(*destination, why) || !IsWritable(*destination)) return replacement;
  // A shared copy stays the site's, as it would have been written in place.
  return {std::move(destination->folder), std::move(destination->name), EarlierFile(*destination), true};
}

FileReplacement::FileReplacement(FileDescriptor folder, std::string name, const FileDescriptor& earlier,
                                 bool keepOwner) {
  // What a replacement that was killed at its commit, or on a file system without unnamed files, left.
  const std::string beside = BesideName(name);
  unlinkat(folder.Get(), beside.c_str(), 0);

  FileDescriptor file(openat(folder.Get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, kNewFileMode));
  const bool unnamed = file.IsOpen();
  if (!unnamed) {
    file = FileDescriptor(openat(folder.Get(), beside.c_str(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode));
    if (!file.IsOpen()) return;
  }
  TakeOver(earlier, file, keepOwner);
  if (struct stat status{}; earlier.IsOpen() && fstat(earlier.Get(), &status) == 0)
    earlier_ = FileIdentity{status.st_dev, status.st_ino};
  folder_ = std::move(folder);
  name_ = std::move(name);
  unnamed_ = unnamed;
  if (!unnamed) beside_ = beside;
  file_ = std::move(file);
}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : folder_(std::move(other.folder_)),
      name_(std::move(other.name_)),
      unnamed_(other.unnamed_),
      beside_(std::exchange(other.beside_, {})),
      earlier_(other.earlier_),
      file_(std::move(other.file_)) {}

FileReplacement::~FileReplacement() {
  file_.Close();
  if (!beside_.empty()) unlinkat(folder_.Get(), beside_.c_str(), 0);
}

bool FileReplacement::Write(std::string_view content) { return IsOpen() && WriteAll(file_.Get(), content); }

bool FileReplacement::Commit() {
  if (!IsOpen()) return false;
  if (fsync(file_.Get()) != 0) {
    file_.Close();
    return false;
  }
  if (unnamed_) {
    // A free name is taken at once. Otherwise the file stands beside it for the moment of a rename,
    // which replaces what is there, as a link cannot.
    if (LinkUnnamed(file_, folder_, name_)) {
      file_.Close();  // Result ignored: what it holds is on the disk, under its name.
      return true;
    }
    const std::string beside = BesideName(name_);
    if (errno != EEXIST || !LinkUnnamed(file_, folder_, beside)) {
      file_.Close();
      return false;
    }
    beside_ = beside;
  }
  if (file_.Close() != 0) return false;
  if (renameat(folder_.Get(), beside_.c_str(), folder_.Get(), name_.c_str()) != 0) return false;
  beside_.clear();
  return true;
}

bool WriteAfresh(const std::string& path, std::string_view content) {
  FileReplacement replacement = FileReplacement::Afresh(path);
  return replacement.Write(content) && replacement.Commit();
}

bool RewriteByLinkRule(const std::string& path, std::string_view content, std::string* why) {
  FileReplacement replacement = FileReplacement::ByLinkRule(path, why);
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
