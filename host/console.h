// The host's own input and output, out of the component's reach.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>

#include "host/lookahead.h"
#include "platform/zelcommon/files.h"

namespace host {

// The longest line of input that the host takes, without its line end.
inline constexpr size_t kLongestLine = size_t{16} << 20;

// Input that the host cannot use: a line longer than kLongestLine.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Takes standard input and output for itself. From then on, what the component and the programs that
// it starts print goes to standard error, and they find nothing to read. No stdio buffer is involved,
// which a forked child would flush or rewind.
class Console {
 public:
  // Before anything else: opens each of standard input, output and error that is closed on /dev/null, so
  // that no file that the process opens takes its number, and lets a write to a pipe that nobody reads
  // fail (EPIPE) instead of ending the process with SIGPIPE.
  static void SettleStandardStreams();
  // Before anything else too: in the first process of a PID namespace, which a signal at its default does not
  // end, a Ctrl-C, quit, SIGTERM or SIGHUP that the caller does not ignore ends the process at once with the
  // status 128 + the signal, as the signal ends any other process. DeferInterrupt takes over from it.
  static void StopAtInterrupt();

  Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;
  // Takes from the input the lines that were given out.
  ~Console();

  // Without its line end. Nothing at the end of the input, or once the operator has interrupted: then no
  // line is taken, and nothing waits for one, however soon after the line the interrupt came; a line so
  // left goes back to the input where the input allows. No more than the line is taken from the input: what
  // follows stays for the next reader, a file's offset just past the line. Throws InputError for a line
  // longer than kLongestLine, and from then on gives nothing.
  std::optional<std::string> ReadLine();

  // To standard output. Throws std::system_error when the line cannot be written.
  void Print(const std::string& line) const;

  // To standard error, as it stands: progress, questions and complaints.
  static void Tell(const std::string& text);

  bool InputIsTerminal() const;

  // From now on the first Ctrl-C, Ctrl-\ (quit), SIGTERM or SIGHUP only sets Interrupted, so that a test can
  // put its adapter back; the next of any of them stops the process at once, as that signal does by
  // default, or with the status 128 + the signal where it would not (the first process of a PID namespace).
  // A Ctrl-C, quit or SIGHUP that the caller ignores stays ignored. The notice says that the host stops when
  // the running `what` has ended.
  static void DeferInterrupt(const char* what = "test");
  static bool Interrupted();

 private:
  enum class Input { kMore, kEnd, kInterrupted };

  // Waits for input and adds to unread_ what there is, up to `most` bytes and the end of a line, or a whole
  // datagram; never waits once an interrupt has come.
  Input ReadMore(size_t most);
  // As read() into unread_, but takes only what is there, and no more than up to the end of a line or a
  // whole datagram: -1 with EAGAIN or EINTR when there is nothing after all.
  ssize_t ReadWhatIsThere(size_t most);
  [[noreturn]] void RefuseTheLine();
  // Gives back to the input what it can of the line that an interrupt came in the middle of.
  std::nullopt_t NoLineAfterInterrupt();

  FileDescriptor input_;
  bool inputOfItsOwn_ = false;  // A description of its own, which does not block.
  // The caller's, when it only reads, waited on in place of a FIFO's own description: a FIFO opened once its
  // writers have gone never shows the end of the input.
  FileDescriptor shared_;
  bool terminal_ = false;
  Lookahead lookahead_;
  FileDescriptor output_;
  std::string unread_;   // Taken from the input, not yet given out.
  size_t searched_ = 0;  // Of unread_, for a line end.
  size_t lines_ = 0;     // Given out.
  bool refused_ = false;
};

}  // namespace host
