// A simulated machine around the calling process.
#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "sim/hardware_set.h"
#include "sim/state_folder.h"

namespace sim {

struct MachineOptions {
  std::vector<std::string> adapters;  // "VVVV:DDDD[,key=value]...", see AdapterConfig
  std::string peer_command;           // runs in the peer's namespace for as long as the machine lasts
  std::filesystem::path directory;    // the working directory; a scratch one when empty
  bool real_time = false;             // whether waits really wait; with a bound UDP socket they always do
  ModelFactory model = nullptr;       // a test's own model, asked first; this process only
};

// While a Machine lives, the process and all that it starts are root, in factory mode, on a machine
// with the given adapters. These are private to it and writable: /sys, /dev, /run, /tmp, /root,
// /var/log, /var/lib/dhcpcd, and /etc's sysconfig, dhcpc and resolv.conf. Folders and programs that
// were in /tmp and /root stay visible. The working directory holds the vendors' programs and module
// files, and PATH begins with stand-ins for the module tools.
//
// One Machine at a time, made while the process has one thread. Afterwards the process sees its
// files again, but it never gets the real network back. Each process has its own copy of the
// hardware: what a child does to an adapter, its parent does not see.
class Machine {
 public:
  // Throws std::invalid_argument for a bad description or a directory that the machine would hide,
  // and std::runtime_error when the system refuses, namespaces included.
  explicit Machine(const MachineOptions& options);
  explicit Machine(std::initializer_list<std::string> adapters) : Machine(MachineOptions{adapters}) {}
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // The index-th adapter as its model's class; throws std::bad_cast for another class.
  template <typename Model = Adapter>
  Model& adapter(size_t index = 0) const {
    return dynamic_cast<Model&>(*hardware_.adapters.at(index));
  }
  size_t adapter_count() const { return hardware_.adapters.size(); }
  Driver& driver() { return hardware_.driver; }
  PciBus& bus() { return hardware_.bus; }

  bool IsInterfaceUp(const std::string& name) const;
  bool IsModuleLoaded(const std::string& name) const;
  // Takes a kernel module off the machine's disk, so that it cannot be loaded.
  void RemoveModuleFile(const std::string& name) const;
  // The command lines that the module tools and vendors' programs were run with, in order.
  std::vector<std::string> CommandLog() const;

  // Runs the function with the calling thread in the peer's network namespace. Sockets opened,
  // threads started and processes forked there stay there. The peer's end of each cable has the
  // adapter's interface name, and looks like the same adapter.
  void OnPeer(const std::function<void()>& function) const;

 private:
  struct Surroundings;

  HardwareSet hardware_;
  std::unique_ptr<Surroundings> surroundings_;
};

}  // namespace sim
