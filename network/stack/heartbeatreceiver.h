// The listening half of the heartbeat exchange: a child process, and the flags that it shares.
#pragma once

#include <netinet/in.h>
#include <sys/types.h>

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/zelcommon/childprocess.h"
#include "platform/zelcommon/files.h"

// Notes which tokens arrive from other machines, until it has both or is stopped.
class HeartbeatReceiver {
 public:
  struct Settings {
    std::string_view heartbeatToken;
    std::string_view acknowledgementToken;
    std::string ownAddress;                   // Of the tested interface, for the traces.
    std::vector<in_addr_t> machineAddresses;  // Senders that do not count.
  };

  // Throws ZelError when there is no shared memory. When the fork fails, nothing is ever heard. The child
  // is the component's own (childprocess.h): the host hears nothing of it, whatever it does with SIGCHLD.
  HeartbeatReceiver(const FileDescriptor& socket, const Settings& settings);
  ~HeartbeatReceiver() { Collect(); }

  bool HeardHeartbeat() const { return flags_->heartbeat; }
  bool HeardAcknowledgement() const { return flags_->acknowledgement; }
  bool HeardBoth() const { return HeardHeartbeat() && HeardAcknowledgement(); }
  pid_t GetChild() const { return child_.Started() ? child_.Id() : -1; }

  // Returns at once.
  void Stop() { flags_->stop = true; }
  // Stops the child and waits for its end, about a second at most. What was heard is then final.
  void Collect();

 private:
  struct Flags {
    std::atomic<bool> acknowledgement = false;
    std::atomic<bool> heartbeat = false;
    std::atomic<bool> stop = false;
  };
  struct Detach {
    void operator()(Flags* flags) const;
  };

  static Flags* AttachPrivateFlags();
  // Standard error's lock is held across the fork, so that the child owns it, free, for its traces.
  static ChildProcess ForkWithTheTraces();
  [[noreturn]] void BeChild(const FileDescriptor& socket, const Settings& settings) noexcept;
  void ReceiveDatagram(const FileDescriptor& socket, const Settings& settings);

  std::unique_ptr<Flags, Detach> flags_{AttachPrivateFlags()};
  ChildProcess child_{ForkWithTheTraces()};
};
