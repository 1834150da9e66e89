// Virtual cables, set up with ip(8), and the peer's process.
#include "sim/setup/network.h"

#include <fcntl.h>
#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <sstream>

#include "sim/state_folder.h"

namespace sim {
namespace {

// Gives the process a network of its own: a veth pair for each adapter with a driver, one end here
// and the other in a peer namespace. The constructor makes both namespaces, configures them
// through ip and waits for the carriers, after which StartPeer can run a command on the far side.
// OnPeer takes the calling thread there and back, which is why the paths in /proc name the thread
// and not the process.
constexpr char kOwnNamespace[] = "/proc/thread-self/ns/net";
// Index 1 is lo's. The first cable has ends 2 and 3, the second 3 and 4; the repeated 3 does no
// harm, as the two ends count in different namespaces.
constexpr int kFirstIndex = 2;
// The kernel reports a carrier at once only when the two ends of a cable differ in their index.
constexpr int kFirstPeerIndex = 3;

void RunIpCommands(const std::string& commands) {
  constexpr char kBatchFile[] = "/run/lanprobe-sim/ip-commands";
  WriteFile(kBatchFile, "link set lo up\n" + commands);
  if (RunProgram(FindProgram("ip"), {"-batch", kBatchFile}) != 0) {
    throw std::runtime_error("cannot set up the network interfaces");
  }
}

// Polls in real time, which the other waits of a machine are not.
bool WaitUntil(int milliseconds, const std::function<bool()>& done) {
  // A condition that comes true only during the last poll still counts as a timeout, since it is
  // not tested again.
  for (; milliseconds > 0 && !done(); --milliseconds) poll(nullptr, 0, 1);
  return milliseconds > 0;
}

bool HasOpenSocket() {
  constexpr const char* kTables[] = {"tcp", "tcp6", "udp", "udp6"};
  return std::any_of(std::begin(kTables), std::end(kTables), [](const char* table) {
    // The first line of each table holds the headings, so a second one means a socket.
    return ReadLines(std::string("/proc/thread-self/net/") + table).size() > 1;
  });
}

// The first process of the peer's PID namespace: when it dies, the kernel ends all the others.
[[noreturn]] void BePeer(const char* command) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  setsid();  // The terminal's keys are meant for the command.
  dup2(open("/dev/null", O_RDONLY), STDIN_FILENO);
  // Drops the inherited descriptors, the namespace handles among them, but keeps standard output
  // and error.
  close_range(STDERR_FILENO + 1, ~0U, 0);
  if (syscall(SYS_fork) == 0) {
    execl("/bin/sh", "sh", "-c", command, nullptr);
    _exit(127);
  }
  // With SIGCHLD ignored, the kernel reaps the children and the orphans that this first process
  // inherits. It comes after the fork because an ignored signal stays ignored across exec, which
  // would disturb the command.
  signal(SIGCHLD, SIG_IGN);
  for (;;) pause();
}

}  // namespace

Network::Network(const HardwareSet& hardware) {
  // The peer's namespace comes first, so that the second unshare leaves the process in its own.
  for (std::optional<Handle>* space : {&peer_, &own_}) {
    Check(unshare(CLONE_NEWNET), "cannot make a network namespace");
    space->emplace(kOwnNamespace, O_RDONLY);
  }

  std::ostringstream own;
  std::ostringstream peer;
  std::vector<std::string> linked;
  int count = 0;
  for (const Adapter* adapter : hardware.adapters) {
    const AdapterConfig& config = adapter->config();
    if (!config.has_driver) continue;
    own << "link add name " << config.name << " index " << kFirstIndex + count << " type veth peer name "
        << config.name << " index " << kFirstPeerIndex + count << " netns " << peer_->Path().string() << '\n'
        << "link set dev " << config.name << " address " << config.MacText() << " up\n";
    ++count;
    if (!config.ip.empty()) {
      own << "address add " << config.ip << "/24 broadcast + dev " << config.name << '\n';
      peer << "address add " << config.PeerIp() << "/24 broadcast + dev " << config.name << '\n';
    }
    // The peer's end stays down, so this interface is up without a carrier and must not be awaited
    // below.
    if (config.Has(Fault::kNoLink)) continue;
    peer << "link set dev " << config.name << " up\n";
    linked.push_back(config.name);
  }
  RunIpCommands(own.str());
  // The peer's commands come second, because the first batch creates the interfaces they
  // configure.
  OnPeer([&] { RunIpCommands(peer.str()); });

  for (const std::string& name : linked) {
    const auto await_carrier = [&] {
      if (!WaitUntil(10000, [&] { return (InterfaceFlags(name) & IFF_RUNNING) != 0; })) {
        throw std::runtime_error("no carrier on " + name);
      }
    };
    await_carrier();
    OnPeer(await_carrier);
  }
}

Network::~Network() {
  if (peer_process_ == 0) return;
  kill(peer_process_, SIGKILL);
  waitpid(peer_process_, nullptr, 0);
}

void Network::StartPeer(const std::string& command) {
  OnPeer([&] {
    // Without a stack of its own the child goes on here as after fork, and sees 0.
    peer_process_ = Check(syscall(SYS_clone, CLONE_NEWPID | SIGCHLD, nullptr), "cannot start the peer");
    if (peer_process_ == 0) BePeer(command.c_str());
    WaitUntil(2000, HasOpenSocket);  // A command may well open none.
  });
}

void Network::OnPeer(const std::function<void()>& function) const {
  // The destructor brings the thread back even when the function throws.
  struct Return {
    int space;
    ~Return() { setns(space, CLONE_NEWNET); }
  };
  Check(setns(peer_->get(), CLONE_NEWNET), "cannot enter the peer's namespace");
  const Return on_exit{own_->get()};
  function();
}

int InterfaceFlags(const std::string& name) {
  ifreq request{};
  // Leaves the last byte zero, so that a long name still ends.
  name.copy(request.ifr_name, IFNAMSIZ - 1);
  const int probe = Check(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0), "no socket");
  const bool known = ioctl(probe, SIOCGIFFLAGS, &request) == 0;
  close(probe);
  return known ? request.ifr_flags : 0;
}

}  // namespace sim
