// Descriptors and child programs.
#include "sim/setup/system.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <system_error>

namespace sim {

namespace fs = std::filesystem;

// Turns failed system calls into exceptions and runs child programs to their end. Check reads
// errno, so it must follow the failed call before anything else can change it. A path from
// FindProgram can go to RunProgram, which spawns it, waits and returns the status as a shell would
// give it.
int Check(long result, const std::string& what) {
  if (result < 0) throw std::system_error(errno, std::generic_category(), what);
  return static_cast<int>(result);
}

Handle::Handle(const fs::path& path, int flags)
    : descriptor_(Check(open(path.c_str(), flags | O_CLOEXEC), "cannot open " + path.string())) {}

Handle::~Handle() { close(descriptor_); }

// The canonical form of /proc/self holds this process's number, so a child that opens the path
// reaches this descriptor and not one of its own. It works only while the handle is open.
fs::path Handle::Path() const { return fs::canonical("/proc/self") / "fd" / std::to_string(descriptor_); }

fs::path FindProgram(const std::string& name) {
  const auto runs = [](const fs::path& path) {
    // Folders pass the X_OK test too, so they are ruled out separately.
    return access(path.c_str(), X_OK) == 0 && !fs::is_directory(path);
  };
  if (name.find('/') != name.npos) {
    if (runs(name)) return fs::absolute(name);
  } else {
    const char* path = std::getenv("PATH");
    std::istringstream folders(std::string(path != nullptr ? path : "/usr/bin:/bin") + ":/usr/sbin:/sbin");
    for (std::string folder; std::getline(folders, folder, ':');) {
      if (runs(fs::path(folder) / name)) return fs::absolute(fs::path(folder) / name);
    }
  }
  throw std::runtime_error(name + ": command not found");
}

std::vector<char*> ArgumentVector(const fs::path& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  return argv;
}

int ShellStatus(int wait_status) {
  // Exit status 3 stays 3; death by SIGKILL, signal 9, gives 137.
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : kStatusOfSignals + WTERMSIG(wait_status);
}

int RunProgram(const fs::path& program, const std::vector<std::string>& arguments) {
  const std::vector<char*> argv = ArgumentVector(program, arguments);
  pid_t child = 0;
  // posix_spawn returns its error instead of setting errno, where Check looks for it.
  errno = posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ);
  Check(errno == 0 ? 0 : -1, "cannot run " + program.string());
  int status = 0;
  Check(TEMP_FAILURE_RETRY(waitpid(child, &status, 0)), "lost " + program.string());
  return ShellStatus(status);
}

}  // namespace sim
