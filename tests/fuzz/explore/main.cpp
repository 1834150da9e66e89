// libFuzzer's way into the targets:  lanprobe-fuzz --target=NAME [libFuzzer's options] [PATH...]
// Paths must be absolute: a simulated machine has a working directory of its own.
#include <sanitizer/common_interface_defs.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/fuzz/targets/target.h"

namespace {

// Stays to the end of the process, and so does its machine.
fuzz::Target* target = nullptr;

}  // namespace

// Runs before libFuzzer starts a thread, so a machine can still be made.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  for (const fuzz::TargetRow& row : fuzz::kTargets) {
    if (*argc < 2 || (*argv)[1] != std::string("--target=") + row.name) continue;
    target = row.make().release();
    // The thread that watches the limit sleeps between looks; in virtual time it would spin.
    static char noMemoryWatch[] = "-rss_limit_mb=0";
    (*argv)[1] = noMemoryWatch;
    return 0;
  }
  std::fputs("The first argument must be --target= and one of:\n", stderr);
  for (const fuzz::TargetRow& row : fuzz::kTargets) std::fprintf(stderr, "  %s\n", row.name);
  std::exit(EXIT_FAILURE);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    target->Run({reinterpret_cast<const char*>(data), size});
  } catch (const std::exception& error) {
    __sanitizer_report_error_summary(error.what());  // Gets through when standard error is muted.
    std::abort();
  }
  return 0;
}
