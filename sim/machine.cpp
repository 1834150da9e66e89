// Entering and leaving a simulated machine.
#include "sim/machine.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "sim/setup/file_system.h"
#include "sim/setup/network.h"
#include "sim/setup/system.h"

namespace sim {
namespace {

namespace fs = std::filesystem;

// Root may also map the user nobody, so that a file can belong to somebody else, as on a shared
// machine. Only a process outside the namespace may write such a map, so a child that stays outside
// writes it, once the parent has entered. A map is written once, and only a whole one is taken.
constexpr char kOtherUser[] = "65534";

class MapWriter {
 public:
  explicit MapWriter(const std::string& map)
      : path_("/proc/" + std::to_string(getpid()) + "/uid_map"), map_(map) {
    if (pipe2(go_, O_CLOEXEC) != 0) return;
    child_ = fork();
    if (child_ != 0) return;
    // Only calls that are safe after a fork of a process with threads. Without the parent's word, the
    // end of the pipe is its word that there is nothing to write.
    close(go_[1]);
    char byte = 0;
    const bool told = read(go_[0], &byte, 1) == 1;
    const int file = told ? open(path_.c_str(), O_WRONLY | O_CLOEXEC) : -1;
    const bool written =
        file >= 0 && write(file, map_.data(), map_.size()) == static_cast<ssize_t>(map_.size());
    _exit(written ? 0 : 1);
  }

  // Whether the child wrote the map, now that the parent has entered the namespace.
  bool Write() {
    if (child_ <= 0) return false;
    const bool told = write(go_[1], "", 1) == 1;
    int status = 0;
    return waitpid(child_, &status, 0) == child_ && told && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  ~MapWriter() {
    for (const int end : go_)
      if (end >= 0) close(end);
    if (child_ > 0) waitpid(child_, nullptr, 0);
  }

 private:
  std::string path_, map_;
  int go_[2] = {-1, -1};
  pid_t child_ = -1;
};

// Makes the process root of a user namespace, once. Returns a mount namespace that shows the real
// files, to come back to: the first one is closed to us from then on.
int HomeMounts() {
  static const int home = [] {
    const std::string user = std::to_string(geteuid());
    const std::string group = std::to_string(getegid());
    const std::string self = "0 " + user + " 1\n";
    std::optional<MapWriter> withOtherUser;
    if (user == "0") withOtherUser.emplace(self + kOtherUser + " " + kOtherUser + " 1\n");
    Check(unshare(CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWNET),
          "this system does not allow the user, mount and network namespaces that the simulator needs");
    WriteFile("/proc/self/setgroups", "deny");
    if (!withOtherUser || !withOtherUser->Write()) WriteFile("/proc/self/uid_map", self);
    WriteFile("/proc/self/gid_map", "0 " + group + " 1");
    return Check(open("/proc/self/ns/mnt", O_RDONLY | O_CLOEXEC), "cannot hold the mount namespace");
  }();
  return home;
}

// A mount and an IPC namespace of the machine's own.
class PrivateNamespaces {
 public:
  PrivateNamespaces() { Check(unshare(CLONE_NEWNS | CLONE_NEWIPC), "cannot make a mount namespace"); }
  ~PrivateNamespaces() {
    // A thread that was started meanwhile shares our root and working directory, which setns forbids.
    if (unshare(CLONE_FS) != 0 || setns(home_, CLONE_NEWNS) != 0 || chdir(directory_.c_str()) != 0) {
      MachineCheck("cannot leave the machine");
    }
  }

 private:
  int home_ = HomeMounts();
  fs::path directory_ = fs::current_path();
};

// Changes to the environment, undone in the end.
class Environment {
 public:
  ~Environment() {
    for (const auto& [name, value] : before_) value ? setenv(name, value->c_str(), 1) : unsetenv(name);
  }

  // Puts an item in front of a colon-separated list.
  void Prepend(const char* name, const std::string& item) {
    const char* list = std::getenv(name);
    Set(name, list != nullptr && *list != '\0' ? item + ":" + list : item);
  }

  void Set(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    before_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
    setenv(name, value.c_str(), 1);
  }

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> before_;
};

struct InstalledHardware {
  explicit InstalledHardware(HardwareSet& hardware) { HardwareSet::Install(&hardware); }
  ~InstalledHardware() { HardwareSet::Install(nullptr); }
};

}  // namespace

struct Machine::Surroundings {
  explicit Surroundings(HardwareSet& hardware) : installed(hardware) {}

  PrivateNamespaces namespaces;
  InstalledHardware installed;
  Environment environment;
  std::optional<Network> network;
};

Machine::Machine(const MachineOptions& options)
    : hardware_(options.adapters, options.real_time, options.model) {
  const fs::path library = SimulatorLibrary();
  const fs::path directory = options.directory.empty() ? kScratchFolder : fs::absolute(options.directory);
  if (!options.directory.empty()) fs::create_directories(directory);

  surroundings_ = std::make_unique<Surroundings>(hardware_);
  std::optional<Handle> real_directory;
  if (!options.directory.empty()) real_directory.emplace(directory, O_PATH);
  MakePrivateFiles(hardware_);
  if (std::error_code absent; real_directory && !fs::equivalent(real_directory->Path(), directory, absent)) {
    throw std::invalid_argument(directory.string() + " is private to the machine; choose another directory");
  }
  fs::create_symlink(library, kPreloadLink);
  std::string descriptions;
  for (const std::string& adapter : options.adapters) descriptions += adapter + '\n';
  WriteFile(kAdaptersFile, descriptions);
  if (options.real_time) WriteFile(kRealTimeFile, "");
  InstallPrograms(hardware_, directory);
  fs::current_path(directory);
  surroundings_->network.emplace(hardware_);

  Environment& environment = surroundings_->environment;
  environment.Set("PWD", directory);
  environment.Set("ZEL_FACTORY", "1");
  environment.Prepend("PATH", kToolsFolder);
  environment.Prepend("LD_PRELOAD", kPreloadLink);
  environment.Prepend("ASAN_OPTIONS", "verify_asan_link_order=0");
  if (!options.peer_command.empty()) surroundings_->network->StartPeer(options.peer_command);
}

Machine::~Machine() = default;

bool Machine::IsInterfaceUp(const std::string& name) const { return (InterfaceFlags(name) & IFF_UP) != 0; }

bool Machine::IsModuleLoaded(const std::string& name) const { return sim::IsModuleLoaded(name); }

void Machine::RemoveModuleFile(const std::string& name) const {
  fs::remove(name + ".ko");
  fs::remove(fs::path(kInstalledModulesFolder) / (name + ".ko"));
}

std::vector<std::string> Machine::CommandLog() const { return ReadLines(kCommandLogFile); }

void Machine::OnPeer(const std::function<void()>& function) const {
  surroundings_->network->OnPeer(function);
}

}  // namespace sim
