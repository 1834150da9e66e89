// Running a system tool, through RunProgram (platform/zelcommon/program.h).
#pragma once

#include <array>
#include <concepts>

// `arguments` ends with a null pointer. With `keepErrors`, what the program writes on its standard
// error is kept for NalGetToolMessages instead of reaching the process's own. The program reads nothing,
// and runs as RunProgram runs it: without a terminal, and never beyond the calling thread. True when it
// exits with 0.
bool _NalSpawnAndWait(const char* const* arguments, bool keepErrors);

// Empties what NalGetToolMessages returns.
void _NalForgetToolMessages();

// Runs a program from PATH and waits for it; true when it exits with 0. No shell sees the arguments.
template <std::convertible_to<const char*>... Arguments>
bool _NalRunCommand(const char* program, Arguments... arguments) {
  const std::array<const char*, sizeof...(arguments) + 2> all = {program, arguments..., nullptr};
  return _NalSpawnAndWait(all.data(), false);
}

// The same for the module tools of the start and stop, whose complaints (a driver that is loaded
// already, a node that exists) would otherwise reach the host's standard error on healthy runs.
template <std::convertible_to<const char*>... Arguments>
bool _NalRunTool(const char* program, Arguments... arguments) {
  const std::array<const char*, sizeof...(arguments) + 2> all = {program, arguments..., nullptr};
  return _NalSpawnAndWait(all.data(), true);
}
