// Running a system tool.
#pragma once

#include <array>
#include <concepts>

// `arguments` ends with a null pointer.
bool _NalSpawnAndWait(const char* const* arguments);

// Runs a program from PATH and waits for it; true when it exits with 0. No shell sees the arguments.
template <std::convertible_to<const char*>... Arguments>
bool _NalRunCommand(const char* program, Arguments... arguments) {
  const std::array<const char*, sizeof...(arguments) + 2> all = {program, arguments..., nullptr};
  return _NalSpawnAndWait(all.data());
}
