// Starting a program and waiting for it: the one place of the component that runs another program, for
// the vendors' back-ends and the Intel layer alike.
//
// The program runs in a process group of its own, in a session without a terminal, below a keeper: a
// small process of the component's that waits for it. Nothing of that group outlives its program or the
// thread that waits for it: when the program ends, when the caller's check ends it, when the thread ends
// or when the host is killed outright, the keeper kills the whole group, with whatever the program
// started and left in it. A program that leaves the group (a new session, say) is on its own.
#pragma once

#include <functional>
#include <optional>

// Where the program's standard streams lead. The descriptors stay the caller's.
struct ProgramStreams {
  int input = -1;   // -1: /dev/null
  int output = -1;  // -1: the process's own
  int errors = -1;  // -1: the process's own
};

struct ProgramOutcome {
  // The errno of a start that the system refused: the program is missing (ENOENT), not executable
  // (EACCES) or no program (ENOEXEC), or no process could be made for it (EAGAIN). 0 otherwise.
  int refusal = 0;
  // None when it was not started, died on a signal or was ended by the check, or could not be
  // prepared. None too in a host that ignores SIGCHLD, whose children leave no exit status.
  std::optional<int> exitCode;
};

// Asked about every 20 ms while the program runs; true ends the program and its group. It must not throw.
using ProgramCheck = std::function<bool()>;

// Runs `words`, which end with a null pointer, with the process's environment, and waits for it. The first
// word is looked up in PATH as execvp would, unless it holds a slash. The program has the calling thread's
// signal mask; the host's handlers go back to the default, and what the host ignores stays ignored. No
// handler of the host's runs meanwhile for the program's end: SIGCHLD is held back in the calling thread.
// Nor do the host's fork handlers (pthread_atfork) run, here or in the program.
ProgramOutcome RunProgram(const char* const* words, const ProgramStreams& streams = {},
                          const ProgramCheck& endEarly = nullptr);
