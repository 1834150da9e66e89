// Running the user's command so that it neither misses a signal nor outlives the simulator.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace sim {

inline constexpr int kCannotSimulate = 125;  // the exit status when the command never ran

// Like RunProgram, for a process with one thread. Interrupt, quit, hang-up and termination signals go
// to the program, which decides what they mean; when an interrupt ends it, that ends the caller too.
// Whatever the program started is killed when it ends, and all of it when the caller is killed.
int Supervise(const std::filesystem::path& program, const std::vector<std::string>& arguments);

}  // namespace sim
