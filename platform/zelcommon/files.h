// Descriptors that close themselves, and files read and replaced as a whole.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Owns what open(), socket() and their like returned, a failure included.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~FileDescriptor() { Close(); }

  bool IsOpen() const { return fd_ >= 0; }
  int Get() const { return fd_; }
  // The result of close(); 0 when nothing was open.
  int Close();

 private:
  int fd_;
};

// Goes on after short writes and signals. False, with errno, on failure. Safe in a signal handler.
bool WriteAll(int fd, std::string_view content);

// Opens a file that the component keeps in a working or write directory, under a fixed name or one
// from a command, where anybody may have put something else under that name. It does not follow a
// final symbolic link, never waits in open() (for a FIFO's other end, say), and refuses whatever is
// not a regular file. The flags are open()'s; O_TRUNC empties the file only once it is known to be a
// regular one. A refusal is a closed descriptor with errno: ELOOP for a link, ENXIO or EINVAL for what
// is no regular file. The descriptor blocks again as usual for reads and writes.
FileDescriptor OpenRegularFile(const std::string& path, int flags, mode_t mode = 0666);

// Nothing when the file cannot be opened or read, or holds more than 256 MiB. For /proc, /sys and
// the like, whose links and special files are to be followed.
std::optional<std::string> ReadWholeFile(const std::string& path);

// The same for a file opened as OpenRegularFile does.
std::optional<std::string> ReadRegularFile(const std::string& path);

// Writes beside the file, then renames: after a failure, or a crash, an earlier file is intact.
// A regular file keeps its permissions. A symbolic link under the name is replaced by the file,
// never followed; a directory, FIFO or device there is left alone, and so is a regular file that
// cannot be written.
[[nodiscard]] bool ReplaceWholeFile(const std::string& path, std::string_view content);

// The names in a directory, sorted, without "." and ".."; none when it cannot be read.
std::vector<std::string> ListDirectory(const std::string& path);
