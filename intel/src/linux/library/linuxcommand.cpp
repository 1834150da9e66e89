// Running a system tool, and keeping what it says.
#include "intel/src/linux/library/linuxcommand.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "intel/src/naldebug.h"
#include "intel/src/nalos.h"
#include "intel/src/nalutil.h"
#include "platform/zelcommon/program.h"

namespace {

// What does not fit is dropped.
char toolMessages[4096];
size_t toolMessagesLength = 0;

void KeepMessages(int file) {
  off_t offset = 0;
  while (toolMessagesLength < sizeof toolMessages) {
    const ssize_t count = TEMP_FAILURE_RETRY(
        pread(file, toolMessages + toolMessagesLength, sizeof toolMessages - toolMessagesLength, offset));
    if (count <= 0) return;
    toolMessagesLength += static_cast<size_t>(count);
    offset += count;
  }
}

void KeepMessage(std::string_view tool, std::string_view why) {
  for (const std::string_view part : {tool, std::string_view(": "), why, std::string_view("\n")}) {
    const size_t taken = std::min(part.size(), sizeof toolMessages - toolMessagesLength);
    std::memcpy(toolMessages + toolMessagesLength, part.data(), taken);
    toolMessagesLength += taken;
  }
}

// Kept above the standard streams: in a process that has closed its own, the file would otherwise take
// the number of one while the tool runs, and what the host wrote there would pass for the tool's words.
// -1 when there is none.
int MakeMessageFile() {
  const int file = memfd_create("tool messages", MFD_CLOEXEC);
  if (file < 0) return -1;
  const int above = fcntl(file, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  close(file);
  return above;
}

}  // namespace

bool _NalSpawnAndWait(const char* const* arguments, bool keepErrors) {
  const int errors = keepErrors ? MakeMessageFile() : -1;
  const ScopeGuard closeErrors([&] {
    if (errors < 0) return;
    KeepMessages(errors);
    close(errors);
  });
  const ProgramOutcome outcome = RunProgram(arguments, {.errors = errors});
  if (outcome.failure == StartFailure::kProgram) {
    NalMaskedDebugPrint(NAL_DBG_OS_INTERFACE, "%s could not be run: %s\n", arguments[0],
                        std::strerror(outcome.refusal));
  } else if (outcome.failure != StartFailure::kNone) {
    // Not the tool's own words, but they tell why what it was to do was not done.
    NalMaskedDebugPrint(NAL_DBG_OS_INTERFACE, "%s: %s\n", arguments[0], outcome.why.c_str());
    if (keepErrors) KeepMessage(arguments[0], outcome.why);
  }
  return outcome.exitCode == 0;
}

void _NalForgetToolMessages() { toolMessagesLength = 0; }

std::string_view NalGetToolMessages() { return {toolMessages, toolMessagesLength}; }
