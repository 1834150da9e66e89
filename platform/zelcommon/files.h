// Descriptors that close themselves, and files read and replaced as a whole.
#pragma once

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

// Nothing when the file cannot be opened or read, or holds more than 256 MiB.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Writes beside the file, then renames: after a failure, or a crash, an earlier file is intact.
// The file keeps its permissions, and a symbolic link to it stays one.
[[nodiscard]] bool ReplaceWholeFile(const std::string& path, std::string_view content);

// The names in a directory, sorted, without "." and ".."; none when it cannot be read.
std::vector<std::string> ListDirectory(const std::string& path);
