// The host's own input and output, out of the component's reach.
#pragma once

#include <optional>
#include <string>

#include "platform/zelcommon/files.h"

namespace host {

// Takes standard input and output for itself. From then on, what the component and the programs that
// it starts print goes to standard error, and they find nothing to read. No stdio buffer is involved,
// which a forked child would flush or rewind.
class Console {
 public:
  // Before anything else: opens each of standard input, output and error that is closed on /dev/null, so
  // that no file that the process opens takes its number, and lets a write to a pipe that nobody reads
  // fail (EPIPE) instead of ending the process with SIGPIPE.
  static void SettleStandardStreams();

  Console();

  // Without its line end. Nothing at the end of the input, or once the operator has interrupted, however
  // soon after the line the interrupt came: then no line is taken, and nothing waits for one.
  std::optional<std::string> ReadLine();

  // To standard output. Throws std::system_error when the line cannot be written.
  void Print(const std::string& line) const;

  // To standard error, as it stands: progress, questions and complaints.
  static void Tell(const std::string& text);

  bool InputIsTerminal() const;

  // From now on the first Ctrl-C, Ctrl-\ (quit), SIGTERM or SIGHUP only sets Interrupted, so that a test can
  // put its adapter back; the next of any of them stops the process at once. A SIGHUP that the caller
  // ignores stays ignored. The notice says that the host stops when the running `what` has ended.
  static void DeferInterrupt(const char* what = "test");
  static bool Interrupted();

 private:
  enum class Input { kMore, kEnd, kInterrupted };

  // Waits for input and adds what there is to unread_; never waits once an interrupt has come.
  Input ReadMore();
  // As read(), but takes only what is there: -1 with EAGAIN or EINTR when there is nothing after all.
  ssize_t ReadWhatIsThere(char* chunk, size_t size) const;

  FileDescriptor input_;
  bool inputOfItsOwn_ = false;  // A description of its own, which does not block.
  FileDescriptor output_;
  std::string unread_;
};

}  // namespace host
