// Writing to the process's standard output and standard error, which belong to the host.
#pragma once

#include <signal.h>

#include <cstdarg>
#include <cstdio>
#include <string_view>

// For as long as it lives, a SIGPIPE that the calling thread raises waits, and at the end it is taken;
// one that was pending before stays pending. The thread's mask and errno come back as they were. For
// code that writes to the standard streams through stdio itself, such as the Intel layers' start,
// whose lines the caller holds back around it.
class SigpipeHeldBack {
 public:
  SigpipeHeldBack();
  ~SigpipeHeldBack();
  SigpipeHeldBack(const SigpipeHeldBack&) = delete;
  SigpipeHeldBack& operator=(const SigpipeHeldBack&) = delete;

 private:
  int savedErrno_;
  sigset_t sigpipe_;
  sigset_t hostMask_;
  bool pendingBefore_ = false;
};

// Each of these writes to `stream`, which is stdout or stderr, as the stdio call of the same kind does, and
// flushes it. A stream that nobody reads any more (a pipe whose reader has gone) only makes the write fail:
// SIGPIPE, which would end a host that keeps its default action, is held back on the calling thread for the
// write, and one that the write raised is taken before the thread's mask is put back. One that was pending
// before stays pending. The host's handler, the thread's mask and errno are as they were.
[[gnu::format(printf, 2, 3)]] void StreamPrintf(std::FILE* stream, const char* format, ...);
void StreamVprintf(std::FILE* stream, const char* format, va_list arguments);
void StreamWrite(std::FILE* stream, std::string_view text);

// As puts: the line and a line end, on standard output.
void StreamPuts(const char* line);

// As perror: "what: ", the text of errno and a line end, on standard error.
void StreamPerror(const char* what);
