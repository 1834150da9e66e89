// The heartbeat test, between two nodes and alone. Its rounds take real seconds.
#include <sys/shm.h>
#include <sys/stat.h>

#include <atomic>
#include <csignal>

#include "platform/zelcommon/text.h"
#include "tests/network/stack/outcome.h"
#include "tests/network/stack/peer.h"
#include "tests/support/program.h"

namespace {

// Runs heartbeatTest on one interface while something on the cable answers, or fails to. It passes
// when datagrams with the tokens "Heartbeat:" and "Acknowledged:" arrive on port 3879 at the
// interface under test. Broadcaster plays a peer with a fixed text, while two tests run the real
// host program on both ends. Others look at what the component does inside its process: its shared
// memory, its listening child and its port.
constexpr uint16_t kPort = 3879;
constexpr char kSilence[] = "Did not receive heartbeat|";

class Heartbeat : public testing::Test {
 protected:
  std::string TwoRounds() { return Outcome(component, "heartbeatTest", {{"timeout", "0"}}); }

  // The script keeps its own copy of the text, since it runs after this function has returned.
  // Each run sends one datagram and rests 20 ms.
  ScriptedPeer Broadcaster(const char* from, const std::string& text) {
    return {machine, SOCK_DGRAM, 0, Address(from), [text](int socket) {
              const sockaddr_in all = Address("255.255.255.255", kPort);
              sendto(socket, text.data(), text.size(), 0, Generic(all), sizeof all);
              usleep(20000);
            }};
  }

  sim::Machine machine{"15b3:1003", "15b3:1003"};
  support::Component component;
};

TEST(TwoNodes, PassTheHeartbeatTogether) {
  // The peer writes its exit status into a FIFO, and this side, once its own node has passed,
  // exits with that status. So 0 means that both passed, 1 from the peer comes through as 1, and a
  // verdict missing after 60 seconds becomes 3.
  const std::string node = support::HostPath() + " run eth0 heartbeatTest retries=0";
  const support::ProgramResult result =
      support::RunProgram({support::SimPath(), "--adapter", "15b3:1003", "--peer",
                           "mkfifo verdict; " + node + "; echo $? > verdict", "--", "sh", "-c",
                           node + " && exit $(timeout 60 cat verdict || echo 3)"});
  EXPECT_EQ(result.status, 0) << result;
}

TEST_F(Heartbeat, TokensCountAnywhereInADatagram) {
  // The length of 32 is given because the text starts with a NUL, at which a plain C string would
  // end. The tokens also come in reverse order.
  const ScriptedPeer peer = Broadcaster("10.77.0.1", std::string("\0 Acknowledged: and Heartbeat: x", 32));
  EXPECT_EQ(TwoRounds(), "passed");
}

TEST_F(Heartbeat, PeerThatNeverAcknowledgesAndPeerOnAnotherCableFail) {
  // Together the two peers send both tokens, but the acknowledgement comes only over the second
  // cable. A listener that took datagrams from any interface would pass.
  const ScriptedPeer deaf = Broadcaster("10.77.0.1", "Heartbeat:");
  const ScriptedPeer elsewhere = Broadcaster("10.77.1.1", "Heartbeat: Acknowledged:");
  EXPECT_EQ(TwoRounds(), kSilence);
}

TEST_F(Heartbeat, MachineDoesNotPassOnItsOwnOtherInterface) {
  // Both cables go into one switch, and the kernel is told to let its own addresses in.
  machine.OnPeer([] {
    ASSERT_EQ(support::RunProgram({"ip", "-batch", "-"},
                                  "link add switch up type bridge\n"
                                  "link set eth0 master switch\nlink set eth1 master switch\n")
                  .status,
              0);
  });
  // The kernel normally drops packets that carry one of its own source addresses. Without these
  // settings it would do the rejecting, and the component's own check would go untested.
  sim::WriteFile("/proc/sys/net/ipv4/conf/all/accept_local", "1");
  for (const char* interface : {"all", "eth0", "eth1"}) {
    sim::WriteFile(std::string("/proc/sys/net/ipv4/conf/") + interface + "/rp_filter", "0");
  }

  // The host's output goes to stderr, so stdout holds just the two exit statuses. Both are 1, so
  // their order does not matter.
  const std::string run = support::HostPath() + " run $1 heartbeatTest timeout=0 retries=0 >&2; echo $?";
  const support::ProgramResult result =
      support::RunProgram({"sh", "-c", "node() { " + run + "; }; node eth0 & node eth1; wait"});
  EXPECT_EQ(result.out, "1\n1\n") << result;
}

TEST_F(Heartbeat, NobodyElseCanReachTheFlags) {
  std::string seen;
  {
    const ScriptedPeer peer = Broadcaster("10.77.0.1", "Heartbeat: Acknowledged:");
    // The watcher polls until a process attaches the block. Its destructor asks it to stop and
    // joins it when the scope ends, so `seen` is complete when it is compared. If no block ever
    // appears, the mode reads 0 and the comparison fails.
    const std::jthread watcher([&](const std::stop_token& stop) {
      shmid_ds block{};
      while (!stop.stop_requested() && (shmctl(0, SHM_STAT, &block) < 0 || block.shm_nattch == 0))
        usleep(1000);
      // The mask drops the status flags that the kernel keeps in the same field. Key 0 is
      // IPC_PRIVATE, which no other process can look up.
      seen = strprintf("key %d, mode %o", block.shm_perm.__key, block.shm_perm.mode & ACCESSPERMS);
    });
    EXPECT_EQ(TwoRounds(), "passed");
  }
  EXPECT_EQ(seen, "key 0, mode 600");
}

// The child that listens is the component's own: a host's handler never hears of it, and a host that
// ignores SIGCHLD does not take its end away.
TEST_F(Heartbeat, TheHostHearsNothingOfTheListeningChild) {
  static std::atomic<int> heard = 0;
  const ScriptedPeer peer = Broadcaster("10.77.0.1", "Heartbeat: Acknowledged:");
  // The unary plus turns the lambda into a plain function pointer, so both entries of the list
  // have one type. While SIGCHLD is ignored the kernel reaps children itself, and an ordinary
  // waitpid would find none.
  for (const sighandler_t handler : {+[](int) { ++heard; }, SIG_IGN}) {
    std::signal(SIGCHLD, handler);
    EXPECT_EQ(TwoRounds(), "passed");
  }
  std::signal(SIGCHLD, SIG_DFL);
  EXPECT_EQ(heard, 0);
}

TEST_F(Heartbeat, LackOfSharedMemoryIsNotBlamedOnTheCable) {
  // A namespace of its own confines the exhaustion that follows to this process and its children.
  ASSERT_EQ(unshare(CLONE_NEWIPC), 0);
  while (shmget(IPC_PRIVATE, 1, IPC_CREAT) >= 0) continue;
  EXPECT_EQ(TwoRounds(), "Error getting shared memory parent|");
}

TEST_F(Heartbeat, PortThatIsTakenFails) {
  // The peer sends all that a pass needs, so the failure can only come from the port, which
  // `other` holds until the test ends.
  const ScriptedPeer peer = Broadcaster("10.77.0.1", "Heartbeat: Acknowledged:");
  const FileDescriptor other(socket(AF_INET, SOCK_DGRAM, 0));
  const sockaddr_in port = Address("0.0.0.0", kPort);
  ASSERT_EQ(bind(other.Get(), Generic(port), sizeof port), 0);
  EXPECT_EQ(TwoRounds(), kSilence);
}

}  // namespace
