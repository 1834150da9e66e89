// Descriptors, whole files and directory listings.
#include "platform/zelcommon/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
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

std::optional<std::string> ReadWholeFile(const std::string& path) {
  const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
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

bool ReplaceWholeFile(const std::string& path, std::string_view content) {
  std::error_code error;
  const std::string target = std::filesystem::weakly_canonical(path, error);
  if (error) return false;

  // A rename would also replace a device, or a file that is protected against writing.
  struct stat earlier {};
  const bool exists = stat(target.c_str(), &earlier) == 0;
  if (exists && (!S_ISREG(earlier.st_mode) || access(target.c_str(), W_OK) != 0)) return false;

  const std::string beside = strprintf("%s.%08x", target.c_str(), std::random_device()());
  FileDescriptor file(open(beside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode));
  if (!file.IsOpen()) return false;
  // Result ignored: some file systems have no permissions to keep.
  if (exists) fchmod(file.Get(), earlier.st_mode & ACCESSPERMS);

  const bool replaced = WriteAll(file.Get(), content) && fsync(file.Get()) == 0 && file.Close() == 0 &&
                        std::rename(beside.c_str(), target.c_str()) == 0;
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
