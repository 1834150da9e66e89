// Surroundings that a test changes and that come back when it ends.
#pragma once

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/zelcommon/files.h"

namespace support {

// A new, empty directory that is the current one while the object lives, and is then removed.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  ~ScratchDirectory();

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path previous_ = std::filesystem::current_path();
  std::filesystem::path path_;
};

// An environment variable.
class ScopedVariable {
 public:
  ScopedVariable(std::string name, const std::string& value);
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;
  ~ScopedVariable();

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

// One of the process's standard streams, a pipe whose reader has gone: every write to it fails, and
// raises SIGPIPE unless the writer holds that back. The stdio streams are flushed before and after.
class UnreadStream {
 public:
  explicit UnreadStream(int stream);
  UnreadStream(const UnreadStream&) = delete;
  UnreadStream& operator=(const UnreadStream&) = delete;
  ~UnreadStream();

 private:
  int stream_;
  FileDescriptor saved_;
};

// A host that handles SIGPIPE, and counts it. Only one at a time.
class SigpipeCounter {
 public:
  SigpipeCounter();
  SigpipeCounter(const SigpipeCounter&) = delete;
  SigpipeCounter& operator=(const SigpipeCounter&) = delete;
  ~SigpipeCounter();

  // Since this one was made.
  static int Count() { return count_; }

 private:
  static inline volatile std::sig_atomic_t count_ = 0;
  struct sigaction saved_ {};
};

// Creates the file's directories too. Throws when it cannot.
void WriteFile(const std::filesystem::path& path, const std::string& content);

}  // namespace support
