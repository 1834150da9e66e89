// The few system services that setting up a machine needs. Failures throw std::system_error.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace sim {

// Returns the result of a system call, or throws with `what` and errno when it is negative.
int Check(long result, const std::string& what);

// An open file, folder or namespace.
class Handle {
 public:
  Handle(const std::filesystem::path& path, int flags);
  ~Handle();
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  int get() const { return descriptor_; }
  // A path that reaches it whatever has been mounted since, for this process and its children.
  std::filesystem::path Path() const;

 private:
  int descriptor_;
};

// The absolute path of a program, looked up as a shell would and in the system's sbin folders;
// throws std::runtime_error when there is none.
std::filesystem::path FindProgram(const std::string& name);

// The argv of a program. It points into the arguments.
std::vector<char*> ArgumentVector(const std::filesystem::path& program,
                                  const std::vector<std::string>& arguments);

// What a shell makes of waitpid's status: the exit status, or this plus the signal that ended the program.
inline constexpr int kStatusOfSignals = 128;
int ShellStatus(int wait_status);

// Runs a program to its end and returns its ShellStatus.
int RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments);

}  // namespace sim
