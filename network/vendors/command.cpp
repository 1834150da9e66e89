// Child processes with argument lists, and the files that they read and write.
#include "network/vendors/command.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>
#include <utility>

#include "platform/zelcommon/program.h"
#include "platform/zelcommon/trace.h"

namespace {

constexpr std::chrono::minutes kLongestRun{30};
// 16 << 20 is 16,777,216 bytes. A file of exactly that size still passes, because IsOverlong asks
// for more.
constexpr off_t kLongestOutput = 16 << 20;

// Head of a per-thread list, linked through outer_: the newest living StartRefusals, or null when
// nobody watches.
thread_local StartRefusals* innermostRefusals = nullptr;

// A failed fstat counts as not overlong, so for descriptor -1 the caller goes on to pread, which
// fails and ends the read with nothing.
bool IsOverlong(int file) {
  struct stat facts {};
  return fstat(file, &facts) == 0 && facts.st_size > kLongestOutput;
}

// Nothing for a file that is overlong or cannot be read.
std::optional<std::string> ReadFromStart(int file) {
  std::string text;
  char block[4096];
  while (!IsOverlong(file)) {
    // The offset is the length read so far: 0, then 4096 after one full block. Reading by offset
    // ignores the file position, which the program's own writes have moved to the end.
    const ssize_t count = TEMP_FAILURE_RETRY(pread(file, block, sizeof block, std::ssize(text)));
    if (count == 0) return text;
    if (count < 0) break;
    text.append(block, count);
  }
  return std::nullopt;
}

}  // namespace

WorkingFile::WorkingFile(const char* path, std::string_view content) {
  unlink(path);  // Whatever stays in the way makes the exclusive open fail.
  // O_EXCL makes the open fail if the name has come back since the unlink, and it does not follow
  // a link there.
  file_ = FileDescriptor(open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  // A short write counts as a failure too. pwrite leaves the file position at 0, so a program
  // given this descriptor as its input reads the content from the start.
  if (!file_.IsOpen() ||
      (!content.empty() && pwrite(file_.Get(), content.data(), content.size(), 0) != std::ssize(content))) {
    dbgprintf("%s: %s\n", path, std::strerror(errno));
    throw MachineError(kUnusableWorkingFile, path);
  }
}

std::vector<std::string> CommandResult::Lines() const {
  std::istringstream text(output);
  std::vector<std::string> lines;
  // A final newline adds no empty line: "a\nb\n" gives two lines and an empty output gives none,
  // while blank lines in between are kept.
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

CommandResult RunCommand(const std::vector<std::string>& words, const Redirections& files) {
  const FileDescriptor capture(files.output == nullptr ? memfd_create("output", MFD_CLOEXEC) : -1);
  // Saved at once, since the second memfd_create may overwrite errno. It means something only when
  // the first one failed.
  const int captureError = errno;
  const FileDescriptor complaints(files.errors == nullptr ? memfd_create("errors", MFD_CLOEXEC) : -1);
  const int complaintsError = errno;
  const ProgramStreams streams = {
      .input = files.input != nullptr ? files.input->Descriptor() : -1,
      .output = files.output != nullptr ? files.output->Descriptor() : capture.Get(),
      .errors = files.errors != nullptr ? files.errors->Descriptor() : complaints.Get()};

  // The output is watched too: a program that prompts for ever at the end of its input would fill the memory.
  const auto deadline = std::chrono::steady_clock::now() + kLongestRun;
  // Looks at the descriptors in `streams`, so a caller's own file is held to the same limit as the
  // memory files.
  const auto runaway = [&] {
    return std::chrono::steady_clock::now() > deadline || IsOverlong(streams.output) ||
           IsOverlong(streams.errors);
  };
  // These pointers borrow from `words`, which must stay unchanged until RunProgram returns. The
  // null marks the end of the list.
  std::vector<const char*> arguments;
  arguments.reserve(words.size() + 1);
  for (const std::string& word : words) arguments.push_back(word.c_str());
  arguments.push_back(nullptr);
  // Without the files for its streams, the program would write where the host's own go.
  const ProgramOutcome run =
      streams.output < 0   ? ProgramOutcome{.failure = StartFailure::kMachine,
                                            .why = DescribeRefusal("no file for its output", captureError)}
      : streams.errors < 0 ? ProgramOutcome{.failure = StartFailure::kMachine,
                                            .why = DescribeRefusal("no file for its errors", complaintsError)}
                           : RunProgram(arguments.data(), streams, runaway);

  // `refused` and `unstarted` exclude each other: the first stands for kProgram alone, the second
  // for kMachine and kEndUnknown.
  CommandResult result{.refused = run.failure == StartFailure::kProgram};
  if (run.failure == StartFailure::kMachine || run.failure == StartFailure::kEndUnknown) {
    result.unstarted = words.front() + ": " + run.why;
    dbgprintf("%s\n", result.unstarted.c_str());
    StartRefusals::Tell(result.unstarted);
  }
  // The exit code is set only together with the output, so a program that ended with 0 but whose
  // output is overlong or unreadable does not count as Succeeded. A caller's output file is read
  // back here as well.
  if (auto output = ReadFromStart(streams.output)) {
    result.exitCode = run.exitCode;
    result.output = std::move(*output);
  }

  // When the caller gave a file for the errors, `complaints` holds no descriptor, the read yields
  // nothing and `errors` stays empty.
  if (auto text = ReadFromStart(complaints.Get()); text && !text->empty()) {
    dbgprintf("%s", text->c_str());
    result.errors = std::move(*text);
  }
  std::string line;
  for (const std::string& word : words) line += (line.empty() ? "" : " ") + word;
  if (result.exitCode) {
    dbgprintf("\nExit code for the command %s:\n%d\n", line.c_str(), *result.exitCode);
  } else {
    dbgprintf("\nsystem command %s failed\n", line.c_str());
  }
  return result;
}

CommandResult RunVendorProgram(const std::vector<std::string>& words, const Redirections& files,
                               const std::string& missing) {
  // An exit code other than 0, or none after a signal or a timeout, does not throw here; the
  // caller has to look at the result.
  CommandResult result = RunCommand(words, files);
  if (result.refused) throw MachineError(missing, words.front());
  if (!result.unstarted.empty()) throw MachineError(kProgramNotStarted, result.unstarted);
  return result;
}

// Puts this watch at the head of the thread's list. The destructor puts the former head back, so
// watches must end in the reverse order of their start and on the same thread, as local variables
// do.
StartRefusals::StartRefusals() : outer_(std::exchange(innermostRefusals, this)) {}

StartRefusals::~StartRefusals() { innermostRefusals = outer_; }

void StartRefusals::ThrowIfAny() const {
  if (!first_.empty()) throw MachineError(kProgramNotStarted, first_);
}

void StartRefusals::Tell(const std::string& unstarted) {
  for (StartRefusals* watch = innermostRefusals; watch != nullptr; watch = watch->outer_) {
    // Only the first refusal is kept, since later ones may merely follow from it.
    if (watch->first_.empty()) watch->first_ = unstarted;
  }
}

bool IsVendorFile(const char* path) {
  struct stat facts {};
  return stat(path, &facts) == 0 && S_ISREG(facts.st_mode);
}

void RequireVendorFiles(std::span<const char* const> names) {
  for (const char* name : names) {
    const std::string path = std::string("./") + name;
    if (!IsVendorFile(path.c_str())) throw MachineError(kExecutableNotFound, path);
  }
}

// The temporary ModuleTools drops what lsmod complained of; RunCommand has traced it by then.
bool IsModuleLoaded(std::string_view name) { return ModuleTools().IsModuleLoaded(name); }

// The exit code is not passed on, so a caller has to judge a swap by its effect, for example with
// IsModuleLoaded.
void ModuleTools::Run(const std::vector<std::string>& words) {
  const CommandResult run = RunCommand(words);
  Keep(run.errors);
  Keep(run.unstarted);
}

bool ModuleTools::IsModuleLoaded(std::string_view name) {
  CommandResult listing = RunCommand({"lsmod"});
  Keep(listing.errors);
  Keep(listing.unstarted);
  const std::vector<std::string> lines = listing.Lines();
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
    // Compares the whole first column: a line "bnx2x 1000 0" gives "bnx2x", which does not match
    // "bnx2". A line without blanks is compared whole.
    return line.substr(0, line.find_first_of(" \t")) == name;
  });
}

void ModuleTools::Add(std::string_view messages) {
  // Traced here because these messages did not come through RunCommand, which traces its own. The
  // explicit length is needed as a string_view need not end in a null.
  if (!messages.empty()) dbgprintf("%.*s", static_cast<int>(messages.size()), messages.data());
  Keep(messages);
}

void ModuleTools::Keep(std::string_view messages) {
  said_ += messages;
  // Ends each addition with a newline so that the next one starts its own line: "a" and then "b"
  // are kept as "a\nb\n".
  if (!said_.empty() && !said_.ends_with('\n')) said_ += '\n';
}

std::string ModuleTools::Said() const {
  std::string line;
  std::istringstream messages(said_);
  for (std::string message; std::getline(messages, message);) {
    // Trims each line and skips blank ones, so " x \r\n\ny\n" comes out as "x; y".
    const size_t start = message.find_first_not_of(" \t\r");
    if (start == std::string::npos) continue;
    line = JoinDetails(line, message.substr(start, message.find_last_not_of(" \t\r") + 1 - start));
  }
  return line;
}

std::string JoinDetails(const std::string& first, const std::string& second) {
  if (first.empty() || second.empty()) return first + second;
  return first + "; " + second;
}

bool BringInterfaceUp(const std::string& name) {
  return !name.starts_with('-') && RunCommand({"ifconfig", name, "up"}).Succeeded();
}

std::string WithoutDashes(std::string macAddress) {
  // "00-1A-2B-3C-4D-5E" becomes "001A2B3C4D5E". The parameter is a copy, so the caller's text
  // keeps its dashes.
  std::erase(macAddress, '-');
  return macAddress;
}
