// The child process that listens for heartbeats.
#include "network/stack/heartbeatreceiver.h"

#include <poll.h>
#include <sys/prctl.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <utility>

#include "network/interfacerequest.h"
#include "network/stack/sockets.h"
#include "platform/zelcommon/errors.h"
#include "platform/zelcommon/timing.h"
#include "platform/zelcommon/trace.h"

namespace {

constexpr size_t kLargestDatagram = 1023;
constexpr std::chrono::milliseconds kStopCheckPeriod{100};
constexpr std::chrono::milliseconds kTimeToStop{1000};

}  // namespace

HeartbeatReceiver::HeartbeatReceiver(const FileDescriptor& socket, const Settings& settings) {
  if (child_.InCopy()) BeChild(socket, settings);
}

// Another of the host's threads may be writing on standard error at the moment of the fork: the child
// would wait for ever for the lock that the thread held.
ChildProcess HeartbeatReceiver::ForkWithTheTraces() {
  flockfile(stderr);
  ChildProcess child = ChildProcess::Start();
  funlockfile(stderr);
  return child;
}

void HeartbeatReceiver::Collect() {
  if (!child_.Started() || child_.HowItEnded()) return;
  Stop();
  const Deadline deadline = After(kTimeToStop);
  while (!child_.AwaitEnd(kStopCheckPeriod)) {
    // It may be stuck on a lock that another of the host's threads held at the fork.
    if (std::chrono::steady_clock::now() > deadline) break;
  }
  child_.End();
}

HeartbeatReceiver::Flags* HeartbeatReceiver::AttachPrivateFlags() {
  const int block = shmget(IPC_PRIVATE, sizeof(Flags), IPC_CREAT | S_IRUSR | S_IWUSR);
  if (block < 0) throw ZelError("Error getting shared memory parent");
  void* address = shmat(block, nullptr, 0);
  // From here on the block goes with its last user, however the processes end.
  if (shmctl(block, IPC_RMID, nullptr) != 0) dbgprintf("Error detaching to shared memory\n");
  if (reinterpret_cast<intptr_t>(address) == -1) throw ZelError("Error attaching to shared memory parent");
  return new (address) Flags;
}

void HeartbeatReceiver::Detach::operator()(Flags* flags) const {
  if (shmdt(flags) != 0) dbgprintf("Error detaching to shared memory\n");
}

// The host's signal handlers, exit handlers and buffered output belong to the parent; every signal stays
// blocked.
void HeartbeatReceiver::BeChild(const FileDescriptor& socket, const Settings& settings) noexcept {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (child_.ParentGone()) _exit(0);

  while (!flags_->stop && !HeardBoth()) {
    if (WaitForSocket(socket, POLLIN, After(kStopCheckPeriod))) ReceiveDatagram(socket, settings);
  }
  dbgprintf("Exiting Child\n");
  flags_.reset();
  dbgprintf("detached from shared memory\n");
  _exit(0);
}

void HeartbeatReceiver::ReceiveDatagram(const FileDescriptor& socket, const Settings& settings) {
  dbgprintf("CHILD RUNNING\n");
  char buffer[kLargestDatagram];
  Endpoint sender;
  socklen_t senderSize = Endpoint::kSize;
  const ssize_t size = recvfrom(socket.Get(), buffer, sizeof buffer, MSG_DONTWAIT, sender.Get(), &senderSize);
  if (size <= 0) return;
  dbgprintf("receivedfrom=%s source=%s \n", FormatIPAddress(*sender.Get()).c_str(),
            settings.ownAddress.c_str());
  if (std::ranges::count(settings.machineAddresses, sender.ipv4.sin_addr.s_addr) > 0) return;

  const std::string_view datagram(buffer, size);
  if (datagram.find(settings.heartbeatToken) != std::string_view::npos) {
    dbgprintf("Heatbeat FOUND\n");
    flags_->heartbeat = true;
  }
  if (datagram.find(settings.acknowledgementToken) != std::string_view::npos) {
    dbgprintf("ack FOUND\n");
    flags_->acknowledgement = true;
  }
}
