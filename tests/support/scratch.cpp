// Surroundings that a test changes and that come back when it ends.
#include "tests/support/scratch.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <utility>

namespace support {

namespace fs = std::filesystem;

ScratchDirectory::ScratchDirectory() {
  std::string name = fs::temp_directory_path() / "lanprobe-test-XXXXXX";
  // mkdtemp replaces the six X in place, so name then holds the real path.
  if (mkdtemp(name.data()) == nullptr) throw std::system_error(errno, std::generic_category(), name);
  path_ = name;
  fs::current_path(path_);
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  // Leaves the directory before removing it; the error codes keep the destructor from throwing.
  fs::current_path(previous_, ignored);
  fs::remove_all(path_, ignored);
}

UnreadStream::UnreadStream(int stream) : stream_(stream), saved_(dup(stream)) {
  std::fflush(nullptr);
  int ends[2];
  if (!saved_.IsOpen() || pipe(ends) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
  // With the reading end closed at once, no reader is left for what the stream writes.
  close(ends[0]);
  dup2(ends[1], stream);
  close(ends[1]);
}

UnreadStream::~UnreadStream() {
  std::fflush(nullptr);
  // Failed writes leave the error mark set, which would outlast the pipe.
  std::clearerr(stdout);
  std::clearerr(stderr);
  dup2(saved_.Get(), stream_);
}

SigpipeCounter::SigpipeCounter() {
  count_ = 0;
  struct sigaction counting {};
  counting.sa_handler = [](int) { count_ = count_ + 1; };
  sigaction(SIGPIPE, &counting, &saved_);
}

SigpipeCounter::~SigpipeCounter() { sigaction(SIGPIPE, &saved_, nullptr); }

ScopedVariable::ScopedVariable(std::string name, const std::string& value) : name_(std::move(name)) {
  // An empty previous_ means that the variable was unset, which differs from an empty value.
  if (const char* previous = std::getenv(name_.c_str())) previous_ = previous;
  setenv(name_.c_str(), value.c_str(), 1);
}

ScopedVariable::~ScopedVariable() {
  if (previous_) {
    setenv(name_.c_str(), previous_->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

void WriteFile(const fs::path& path, const std::string& content) {
  // The absolute path gives a bare file name a parent, the current directory.
  fs::create_directories(fs::absolute(path).parent_path());
  std::ofstream file(path, std::ios::binary);
  // Throws at once if opening failed.
  file.exceptions(std::ios::failbit | std::ios::badbit);
  // Flushing here reports write errors, which the stream's destructor would swallow.
  file << content << std::flush;
}

}  // namespace support
