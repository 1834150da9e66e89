// Seeing what the host's input holds next without taking it, so that the host takes no more of its input
// than the lines that it uses, and whoever reads the input next begins after them.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/zelcommon/files.h"

namespace host {

// For a file that can seek, a pipe or a stream socket; other inputs cannot be looked into. A pipe is
// looked into through a pipe of the host's own (two descriptors, made at the first look). What has been
// given out is taken from the input in one go when the host settles, not line by line, which would cost a
// system call for each; from a file only up to the end of the last line used, so that a host killed
// meanwhile leaves the next reader at the start of a line.
class Lookahead {
 public:
  // One in a process at a time. The descriptor stays the caller's and must outlive this.
  explicit Lookahead(int input = -1);

  // False for an input that cannot be looked into, and from the first look that failed for another reason
  // than that nothing was there yet.
  bool Possible() const { return kind_ != Kind::kNone; }

  // How many of the bytes seen and not yet given out run up to the first line end, or all of them when
  // they hold none. 0 once all have been given out; then Look().
  size_t UpToLineEnd() const;

  // Settles, then sees what the input holds now. More than 0: the bytes seen; 0: the end of the input; -1
  // with errno: EAGAIN when nothing is there yet, otherwise the input cannot be looked into after all.
  ssize_t Look();

  // Appends the next `count` of the bytes seen (UpToLineEnd() at most) to `line`. The input owes them
  // until the next Settle().
  void GiveOut(size_t count, std::string& line);

  // Of what the host has read of its input last, the `count` bytes that it does not use after all: the input
  // no longer owes those of them that it has not yet settled, and a file's offset is set back over the
  // others, whether they were looked at or read.
  void GiveBack(size_t count);

  // The host uses all that has been given out: a line.
  void Used();

  // Takes from the input what has been given out, from a file what has been used. The host settles before
  // it waits and before it ends.
  void Settle();

  // The same for a process that is about to end at once: nothing in a child that shares the input. Safe
  // in a signal handler.
  static void SettleAtOnce();

 private:
  enum class Kind { kNone, kFile, kPipe, kSocket };

  ssize_t LookIntoPipe();

  int input_;
  Kind kind_;
  bool file_ = false;          // Also once a look has failed.
  FileDescriptor copyReader_;  // The pipe that a pipe's content is copied into.
  FileDescriptor copyWriter_;
  std::string seen_;
  size_t givenOut_ = 0;  // Of seen_.
};

}  // namespace host
