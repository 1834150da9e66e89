// Seeing what the host's input holds next without taking it.
#include "host/lookahead.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <string_view>
#include <tuple>

namespace host {
namespace {

// Looked at a block at a time. A host killed meanwhile leaves at most that much given out and not taken,
// besides the line that it was carrying out.
constexpr size_t kLookedAt = 4096;

// What has been given out and not yet taken from the input, where a signal handler finds it.
struct Owed {
  std::atomic<pid_t> owner{0};  // The process that gave it out.
  std::atomic<int> input{-1};
  std::atomic<bool> file{false};
  std::atomic<size_t> bytes{0};
  std::atomic<size_t> used{0};  // Of them, those up to the end of the last line that the host used.
};
Owed owed;
static_assert(std::atomic<size_t>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free,
              "read and written by a signal handler");

// A file's offset is moved on; from a pipe or a socket the bytes are read again, and dropped. Safe in a
// signal handler.
void Take(int input, bool file, size_t bytes) {
  if (file) {
    lseek(input, static_cast<off_t>(bytes), SEEK_CUR);
    return;
  }
  char dropped[4096];
  while (bytes > 0) {
    const ssize_t count = read(input, dropped, std::min(bytes, sizeof dropped));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;
    bytes -= count;
  }
}

}  // namespace

Lookahead::Lookahead(int input) : input_(input), kind_(Kind::kNone) {
  struct stat given {};
  int type = 0;
  socklen_t size = sizeof type;
  if (input < 0 || fstat(input, &given) != 0) return;
  if (S_ISFIFO(given.st_mode)) {
    kind_ = Kind::kPipe;
  } else if (S_ISSOCK(given.st_mode)) {
    // A read of a datagram takes all of it: only a stream can be taken up to a point.
    if (getsockopt(input, SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type == SOCK_STREAM)
      kind_ = Kind::kSocket;
  } else if (lseek(input, 0, SEEK_CUR) >= 0) {
    kind_ = Kind::kFile;
    file_ = true;
  }
  if (kind_ == Kind::kNone) return;
  owed.input = input;
  owed.file = kind_ == Kind::kFile;
  owed.bytes = 0;
  owed.used = 0;
  owed.owner = getpid();
}

size_t Lookahead::UpToLineEnd() const {
  const std::string_view left = std::string_view(seen_).substr(givenOut_);
  const size_t end = left.find('\n');
  return end == std::string_view::npos ? left.size() : end + 1;
}

ssize_t Lookahead::Look() {
  Settle();
  seen_.resize(kLookedAt);
  givenOut_ = 0;
  ssize_t count = -1;
  errno = EINVAL;
  if (kind_ == Kind::kFile) {
    // Past the start of a line that is still owed.
    const off_t at = lseek(input_, 0, SEEK_CUR);
    if (at >= 0) count = pread(input_, seen_.data(), kLookedAt, at + static_cast<off_t>(owed.bytes));
  } else if (kind_ == Kind::kSocket) {
    count = recv(input_, seen_.data(), kLookedAt, MSG_PEEK | MSG_DONTWAIT);
  } else if (kind_ == Kind::kPipe) {
    count = LookIntoPipe();
  }
  const int error = errno;
  seen_.resize(count > 0 ? count : 0);
  if (count < 0 && error != EAGAIN && error != EINTR) {
    // What is read from now on follows what was given out.
    if (kind_ == Kind::kFile) Take(input_, true, owed.bytes.exchange(0));
    kind_ = Kind::kNone;
  }
  errno = error;
  return count;
}

// A pipe cannot be read without taking what is read, but tee() copies its content into another pipe,
// which is then read and left empty.
ssize_t Lookahead::LookIntoPipe() {
  if (!copyReader_.IsOpen()) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    copyReader_ = FileDescriptor(ends[0]);
    copyWriter_ = FileDescriptor(ends[1]);
  }
  const ssize_t copied = tee(input_, copyWriter_.Get(), kLookedAt, SPLICE_F_NONBLOCK);
  for (ssize_t read = 0, count = 0; read < copied; read += count) {
    count = ::read(copyReader_.Get(), seen_.data() + read, copied - read);
    if (count <= 0) {
      errno = EIO;  // The copy must not keep what was not read of it.
      return -1;
    }
  }
  return copied;
}

void Lookahead::GiveOut(size_t count, std::string& line) {
  line.append(seen_, givenOut_, count);
  givenOut_ += count;
  owed.bytes += count;
}

void Lookahead::GiveBack(size_t count) {
  size_t owes = owed.bytes.load();
  while (!owed.bytes.compare_exchange_weak(owes, owes - std::min(owes, count))) {
  }
  givenOut_ -= std::min(givenOut_, count);
  // Taken already: the start of a line longer than what was looked at, or read after a look failed.
  if (const size_t taken = count - std::min(owes, count); file_ && taken > 0)
    std::ignore = lseek(input_, -static_cast<off_t>(taken), SEEK_CUR);
}

void Lookahead::Used() { owed.used = owed.bytes.load(); }

// With the signals held back, so that the bytes are taken before a handler can end the process.
void Lookahead::Settle() {
  if (owed.bytes == 0) return;
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  const size_t taken = owed.file ? owed.used.load() : owed.bytes.load();
  Take(input_, owed.file, taken);
  owed.bytes -= taken;
  owed.used = 0;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void Lookahead::SettleAtOnce() {
  if (owed.owner != getpid()) return;
  Take(owed.input, owed.file, owed.file ? owed.used.exchange(0) : owed.bytes.exchange(0));
}

}  // namespace host
