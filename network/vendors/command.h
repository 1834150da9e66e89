// Running the system's tools and the vendors' programs. No shell is involved, so no argument can
// change what a command does.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/zelcommon/errors.h"
#include "platform/zelcommon/files.h"

// A failure of this machine's programs or files rather than of the adapter under test. Back-ends that
// put every failure down to the adapter let this one through.
class MachineError : public ZelError {
 public:
  using ZelError::ZelError;
};

// The message when a vendor's program is missing or cannot be run; the detail names the program.
inline constexpr char kExecutableNotFound[] = "Executable not found";
// The message when the machine had no room to start a program, or its end could not be learnt; the detail
// names the program, what was refused and why.
inline constexpr char kProgramNotStarted[] = "Program could not be started";
// The message when a working file cannot be made or filled; the detail is its path.
inline constexpr char kUnusableWorkingFile[] = "Working file could not be used";

// A file with a fixed name in a folder that anyone may write to. It is made afresh, never through a
// link, and from then on reached by its descriptor alone. What stays in its way (a folder, say) makes
// the constructor throw MachineError(kUnusableWorkingFile, path).
class WorkingFile {
 public:
  explicit WorkingFile(const char* path, std::string_view content = "");

  int Descriptor() const { return file_.Get(); }

 private:
  FileDescriptor file_;
};

// Where a command's standard streams lead. Without a file, the input is empty and the errors go to
// the debug trace: the module tools complain on every healthy run.
struct Redirections {
  const WorkingFile* input = nullptr;
  const WorkingFile* output = nullptr;
  const WorkingFile* errors = nullptr;
};

struct CommandResult {
  // True when the system would not start the program: it is missing, not executable or not a program.
  bool refused = false;
  // When the machine had no room for the start (too few descriptors, no process to be had) or the
  // program's end could not be learnt: "PROGRAM: what was refused and why", for an error's detail.
  std::string unstarted;
  // None when the program could not be started, it died on a signal, it ran for more than half an hour or
  // printed more than 16 MiB, or its output could not be read.
  std::optional<int> exitCode;
  std::string output;
  // What it wrote on its standard error, unless that went to a file.
  std::string errors;

  bool Succeeded() const { return exitCode == 0; }
  // Only a program that ran to its end and said something has tested anything.
  bool Reported() const { return exitCode && output.find_first_not_of(" \t\r\n") != std::string::npos; }
  std::vector<std::string> Lines() const;
};

// The first word is looked up in PATH unless it holds a slash. The program runs as RunProgram
// (platform/zelcommon/program.h) runs it: without a terminal, so that no signal of the terminal's reaches
// it, and never beyond its end or the calling thread's, with whatever it started. A start that the machine
// refused is told to the thread's StartRefusals.
CommandResult RunCommand(const std::vector<std::string>& words, const Redirections& files = {});

// Runs a vendor's program as RunCommand does. Throws MachineError(`missing`, the program) when the
// system refuses to start it, and MachineError(kProgramNotStarted, CommandResult::unstarted) when the
// machine had no room for it or its end could not be learnt.
CommandResult RunVendorProgram(const std::vector<std::string>& words, const Redirections& files = {},
                               const std::string& missing = kExecutableNotFound);

// Keeps the starts that the machine refused in every RunCommand of the calling thread while it lives: a
// verdict that follows one is the machine's, whatever the adapter did. Watches may nest.
class StartRefusals {
 public:
  StartRefusals();
  StartRefusals(const StartRefusals&) = delete;
  StartRefusals& operator=(const StartRefusals&) = delete;
  ~StartRefusals();

  // Throws MachineError(kProgramNotStarted, the first refusal's detail) when there was one.
  void ThrowIfAny() const;
  // Tells every watch of the thread.
  static void Tell(const std::string& unstarted);

 private:
  StartRefusals* outer_;
  std::string first_;
};

// Whether a vendor's program or module file is there: a regular file, or a link to one. A FIFO, a
// folder or a device under its name is none, as insmod and the system would find when they came to it.
bool IsVendorFile(const char* path);

// Throws MachineError(kExecutableNotFound, "./NAME") for the first of the named files that the working
// folder lacks (IsVendorFile): a vendor's module is missing as its program would be.
void RequireVendorFiles(std::span<const char* const> names);

// Whether lsmod lists a module of exactly that name.
bool IsModuleLoaded(std::string_view name);

// The system tools of one driver swap. What they write on their standard error is traced, as for
// every command, and kept for the detail of an error when the swap turns out to have failed.
class ModuleTools {
 public:
  void Run(const std::vector<std::string>& words);
  bool IsModuleLoaded(std::string_view name);
  // Messages of tools that were run otherwise.
  void Add(std::string_view messages);

  // On one line, for an error's detail: "first message; second message".
  std::string Said() const;

 private:
  void Keep(std::string_view messages);

  std::string said_;  // a line each
};

// "first; second", or the one that is not empty.
std::string JoinDetails(const std::string& first, const std::string& second);

// Runs "ifconfig NAME up". False when that fails, or when the name would be taken for an option.
bool BringInterfaceUp(const std::string& name);

// A device's MAC address as the vendors' programs print it: twelve digits.
std::string WithoutDashes(std::string macAddress);
