// The machine's network: an interface for each adapter, with a cable to a peer namespace.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

#include "sim/hardware_set.h"
#include "sim/setup/system.h"

namespace sim {

class Network {
 public:
  // Moves the process into a new network namespace, in which the interfaces are up and running.
  explicit Network(const HardwareSet& hardware);
  // Ends the peer's command and all that it started.
  ~Network();
  Network(const Network&) = delete;
  Network& operator=(const Network&) = delete;

  // Starts a shell command on the peer, and gives it a moment to open a socket.
  void StartPeer(const std::string& command);
  void OnPeer(const std::function<void()>& function) const;

 private:
  std::optional<Handle> peer_;
  std::optional<Handle> own_;
  pid_t peer_process_ = 0;
};

// An interface's IFF_ flags in the calling thread's namespace; 0 when there is no such interface.
int InterfaceFlags(const std::string& name);

}  // namespace sim
