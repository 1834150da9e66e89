// Descriptors, whole files and directory listings.
#include "platform/zelcommon/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <random>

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

FileDescriptor OpenRegularFile(const std::string& path, int flags, mode_t mode) {
  const bool truncate = (flags & O_TRUNC) != 0;
  FileDescriptor file(open(path.c_str(), (flags & ~O_TRUNC) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode));
  if (!file.IsOpen()) return file;

  struct stat status {};
  if (fstat(file.Get(), &status) != 0) return FileDescriptor();
  if (!S_ISREG(status.st_mode)) {
    file.Close();
    errno = EINVAL;
    return file;
  }
  const int statusFlags = fcntl(file.Get(), F_GETFL);
  if (statusFlags == -1 || fcntl(file.Get(), F_SETFL, statusFlags & ~O_NONBLOCK) != 0)
    return FileDescriptor();
  if (truncate && ftruncate(file.Get(), 0) != 0) return FileDescriptor();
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
    if (length < 0) break;
    if (length == 0) return content;
    content.append(block, length);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path) {
  return ReadToEnd(FileDescriptor(open(path.c_str(), O_RDONLY | O_CLOEXEC)));
}

std::optional<std::string> ReadRegularFile(const std::string& path) {
  return ReadToEnd(OpenRegularFile(path, O_RDONLY));
}

bool ReplaceWholeFile(const std::string& path, std::string_view content) {
  // A rename would also replace a directory, a device, or a file that is protected against writing.
  // A link is replaced as it stands, so where it points is never written.
  struct stat earlier {};
  const bool exists = lstat(path.c_str(), &earlier) == 0;
  const bool regular = exists && S_ISREG(earlier.st_mode);
  if (exists && !S_ISLNK(earlier.st_mode) && (!regular || access(path.c_str(), W_OK) != 0)) return false;

  const std::string beside = strprintf("%s.%08x", path.c_str(), std::random_device()());
  FileDescriptor file(
      open(beside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode));
  if (!file.IsOpen()) return false;
  // Result ignored: some file systems have no permissions to keep.
  if (regular) fchmod(file.Get(), earlier.st_mode & ACCESSPERMS);

  const bool replaced = WriteAll(file.Get(), content) && fsync(file.Get()) == 0 && file.Close() == 0 &&
                        std::rename(beside.c_str(), path.c_str()) == 0;
  if (!replaced) unlink(beside.c_str());
  return replaced;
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
