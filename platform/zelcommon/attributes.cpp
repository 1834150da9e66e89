// What a new file takes over from the file that it replaces, and the permissions of a file made anew.
#include "platform/zelcommon/attributes.h"

#include <fcntl.h>
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <tuple>
#include <vector>

#include "platform/zelcommon/beside.h"
#include "platform/zelcommon/childprocess.h"
#include "platform/zelcommon/linkrule.h"

namespace {

using linkrule::ProcPath;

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
    if (size < 0 && errno == ENOENT)
      size = SwitchToTheFileUnderTheName(handle, folder, name) ? flistxattr(own_.Get(), nullptr, 0) : -1;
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
  // Where a descriptor for paths only cannot be read through /proc, the attributes, the owner and the
  // permissions are read from then on through a descriptor of the file that stands under the name now,
  // opened without waiting. It must be the file that the handle holds, or a regular file of the same
  // owner that another replacement of the name has put there since: that one took over from it, and is
  // what the commit now replaces. False, with EBADF, when it is neither.
  bool SwitchToTheFileUnderTheName(const FileDescriptor& handle, int folder, const std::string& name) {
    struct stat held {};
    struct stat opened {};
    FileDescriptor own(
        openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!own.IsOpen() || fstat(own.Get(), &opened) != 0 || fstat(handle.Get(), &held) != 0 ||
        !(beside::IsSameFile(opened, held) ||
          (S_ISREG(opened.st_mode) && opened.st_dev == held.st_dev && opened.st_uid == held.st_uid))) {
      errno = EBADF;
      return false;
    }
    own_ = std::move(own);
    return true;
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

// What a file made anew takes where the umask cannot be learnt (no /proc, too few descriptors, no child):
// its owner alone may use it, which no umask can make more open.
constexpr mode_t kUnknownUmask = 077;

// The process's umask, without changing it for a moment, which would change it for every other thread
// too: from /proc, else from a child's, else kUnknownUmask.
mode_t Umask() {
  if (const std::optional<std::string> status = ReadWholeFile("/proc/self/status")) {
    const size_t line = status->find("\nUmask:");
    if (line != std::string::npos)
      return static_cast<mode_t>(std::strtoul(status->c_str() + line + 7, nullptr, 8));
  }
  int pipes[2];
  if (pipe2(pipes, O_CLOEXEC) != 0) return kUnknownUmask;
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
  mode_t mask = kUnknownUmask;
  if (child.Started()) {
    if (TEMP_FAILURE_RETRY(read(reading.Get(), &mask, sizeof mask)) != sizeof mask) mask = kUnknownUmask;
    child.AwaitEnd();
  }
  return mask & ACCESSPERMS;
}

}  // namespace

namespace __attribute__((visibility("hidden"))) attributes {

  // Results ignored: some file systems have no owners, permissions or attributes to keep, and the content
  // is what must not fail. The owner first, since a change of owner clears permission bits and
  // capabilities; the permissions last, since an ACL sets the group's bits. The owning group gets no more
  // than the earlier file gave it, where its ACL is not known or not copied: without an ACL, the group's
  // bits would be its mask. Owner, permissions and attributes come from one file: one file's bits with
  // another's ACL could give more than either did.
  void TakeOverFromEarlier(const FileDescriptor& earlier, int folder, const std::string& name,
                           const FileDescriptor& file, bool keepOwner) {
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

}  // namespace attributes
