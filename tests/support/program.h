// Running another program to its end.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace support {

struct ProgramResult {
  int status = 0;  // The exit status, or 128 plus the signal that ended the program.
  std::string out;
  std::string err;
  long peakKilobytes = 0;  // Resident memory; never less than the caller's own at the start.
  double cpuSeconds = 0;   // Processor time, user and system, with that of the children it waited for.
};

// The first word is looked up in PATH. The program gets this process's environment and directory, and
// `input` on standard input. Throws std::system_error when it cannot be started.
ProgramResult RunProgram(const std::vector<std::string>& command, const std::string& input = "");

// The same, but `stream`, standard output or standard error, is a pipe that holds a page, whose reader
// takes the first `bytes` bytes and then closes its end; for none, before the program starts. That
// stream's text in the result is what it took.
ProgramResult RunProgramWithReader(const std::vector<std::string>& command, int stream, size_t bytes,
                                   const std::string& input = "");

// Status and both outputs, for the messages of assertions.
std::ostream& operator<<(std::ostream& out, const ProgramResult& result);

}  // namespace support
