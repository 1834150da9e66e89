// Starting a program and waiting for it: the one place of the component that runs another program, for
// the vendors' back-ends and the Intel layer alike.
//
// The program runs in a process group of its own, in a session without a terminal, below a keeper: a
// small process of the component's that waits for it. Nothing of that group outlives its program or the
// thread that waits for it: when the program ends, when the caller's check ends it, when the thread ends
// or when the host is killed outright, the whole group is killed, with whatever the program started and
// left in it. A program that leaves the group (a new session, say) is on its own.
//
// The keeper and the program are the component's own (childprocess.h): the host hears nothing of them,
// whatever it does with SIGCHLD, and nothing that the host does with its own children, or with forks of
// any of its threads at any moment, holds up a start, a run or a bound.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Where the program's standard streams lead. The descriptors stay the caller's.
struct ProgramStreams {
  int input = -1;   // -1: /dev/null
  int output = -1;  // -1: the process's own
  int errors = -1;  // -1: the process's own
};

// Why a program left no exit code.
enum class StartFailure {
  kNone,
  // The system would not run it: it is missing (ENOENT), not executable (EACCES), no program (ENOEXEC) and
  // the like.
  kProgram,
  // The machine had no room for its start: too few descriptors (EMFILE, ENFILE), no process to be had
  // (EAGAIN, or ENOMEM in a process namespace whose first process is gone), no memory (ENOMEM).
  kMachine,
  // Its end could not be learnt: its keeper was killed from outside, or another waiter collected it.
  kEndUnknown,
};

struct ProgramOutcome {
  StartFailure failure = StartFailure::kNone;
  // The errno of a start that was refused; 0 otherwise.
  int refusal = 0;
  // With a failure, what was refused and why, for an error's detail: "no process could be made for it:
  // Resource temporarily unavailable", say. Empty otherwise.
  std::string why;
  // None when it was not started, died on a signal or was ended by the check.
  std::optional<int> exitCode;
};

// Asked about every 20 ms from the start on; true ends the program and its group. It must not throw.
using ProgramCheck = std::function<bool()>;

// What was refused and the system's reason, with the limit that was reached where there is one: "no
// descriptor for its standard streams: Too many open files (at most 14 a process)".
std::string DescribeRefusal(std::string_view what, int error);

// Runs `words`, which end with a null pointer, with the process's environment, and waits for it. The first
// word is looked up in PATH as execvp would, unless it holds a slash. The program has the calling thread's
// signal mask; the host's handlers go back to the default, and what the host ignores stays ignored. The
// host's fork handlers (pthread_atfork) do not run, here or in the program.
//
// The check's answer holds at every moment: the caller itself ends the program's whole group when the
// check says so, also while the keeper or the program is stopped or hangs in its start.
ProgramOutcome RunProgram(const char* const* words, const ProgramStreams& streams = {},
                          const ProgramCheck& endEarly = nullptr);
