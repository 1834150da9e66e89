// The host's `list` and `run` commands, and its exit statuses.
#pragma once

#include <string>
#include <vector>

#include "host/console.h"
#include "host/session.h"

namespace host {

enum ExitStatus { kSuccess = 0, kNotPassed = 1, kCannotRun = 2 };

inline constexpr char kNoTests[] = "tests are attached in factory mode only (ZEL_FACTORY=1)";

// Prints each adapter with its properties and tests.
ExitStatus List(const Session& session, const Console& console);

// Runs tests on one device. The words are the tests' names and name=value parameters for all of them.
// Throws std::runtime_error, before any test has run, when the words or the device are wrong. A test that
// refuses a parameter's value makes it kCannotRun; after an interrupt the tests not yet run are skipped.
// An answer longer than the longest line cancels its test, and then throws InputError.
ExitStatus Run(Session& session, Console& console, const std::string& deviceName,
               const std::vector<std::string>& words);

}  // namespace host
