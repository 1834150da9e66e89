// The ping test, against the peer's kernel and against a scripted peer.
#include <linux/capability.h>
#include <netinet/ip_icmp.h>
#include <sys/syscall.h>
#include <sys/time.h>

#include <csignal>

#include "tests/network/stack/outcome.h"
#include "tests/network/stack/peer.h"

namespace {

constexpr char kNoReply[] = "Could not ping remote machine|IP address:  ";
constexpr char kInvalid[] = "IP address invalid|IP Address:  ";

class Ping : public testing::Test {
 protected:
  std::string To(const std::string& target) { return Outcome(component, "pingTest", {{"remoteIP", target}}); }

  // Stands in for the peer's kernel: each echo is answered with what `replies` makes of the true reply.
  ScriptedPeer Responder(const std::function<std::vector<std::string>(const std::string& reply)>& replies) {
    machine.OnPeer([] { sim::WriteFile("/proc/sys/net/ipv4/icmp_echo_ignore_all", "1"); });
    return {machine, SOCK_RAW, IPPROTO_ICMP, Address("10.77.0.1"), [replies](int socket) {
              char datagram[256];
              const ssize_t size = recv(socket, datagram, sizeof datagram, 0);
              if (size <= 0) return;
              std::string reply(datagram + sizeof(iphdr), datagram + size);
              auto* header = reinterpret_cast<icmphdr*>(reply.data());
              const unsigned int sum = header->checksum + ICMP_ECHO;
              header->checksum = sum + (sum >> 16);
              header->type = ICMP_ECHOREPLY;
              const sockaddr_in asker = Address("10.77.0.2");
              for (const std::string& message : replies(reply)) {
                sendto(socket, message.data(), message.size(), 0, Generic(asker), sizeof asker);
              }
            }};
  }

  sim::Machine machine{"15b3:1003", "15b3:1003"};
  support::Component component;
};

TEST_F(Ping, PassesForThePeerOnEachCableAndForTheOwnAddress) {
  for (const char* target : {"10.77.0.1", "127.0.0.1", "10.77.1.1", " '10.77.0.1' ", ""}) {
    EXPECT_EQ(To(target), "passed") << target;
  }
}

// As the check reads them: 010 is ten, and 08 is eight, where the C library would see octal numbers.
TEST_F(Ping, LeadingZerosAreReadInDecimal) {
  for (const char* target : {"010.77.0.1", "10.077.00.01", "0010.77.1.001", "127.0.0.08"}) {
    EXPECT_EQ(To(target), "passed") << target;
  }
  EXPECT_EQ(To("10.77.0.09"), std::string(kNoReply) + "10.77.0.09");
}

TEST_F(Ping, TargetThatIsNoHostFails) {
  for (const std::string target :
       {"0.0.0.0", "00.0.0.0", "000.000.000.000", "0.0.0.00", "10.77.0", "10.77.0.1.5", "peer",
        "0000010.77.0.001", "'10.77.0.1", "256.1.1.1", "10.77.0.256", "999.1.1.1", "1234.5.6.7", "0256.1.1.1",
        "1..2.3", "10.77..1", ".0.0.0", "192.0.2.", "..."}) {
    EXPECT_EQ(To(target), kInvalid + target);
  }
  EXPECT_EQ(To("'"), kInvalid);
  for (const std::string target : {"10.77.0.255", "192.0.2.1"}) {
    EXPECT_EQ(To(target), kNoReply + target);
  }
}

TEST_F(Ping, FailsAndSaysWhyWithoutTheRightToRawSockets) {
  __user_cap_header_struct header = {.version = _LINUX_CAPABILITY_VERSION_3};
  __user_cap_data_struct rights[_LINUX_CAPABILITY_U32S_3] = {};
  ASSERT_EQ(syscall(SYS_capget, &header, rights), 0);
  rights[0].effective &= ~CAP_TO_MASK(CAP_NET_RAW);
  ASSERT_EQ(syscall(SYS_capset, &header, rights), 0);

  testing::internal::CaptureStderr();
  EXPECT_EQ(To("10.77.0.1"), std::string(kNoReply) + "10.77.0.1");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ping: icmp open socket: Operation not permitted\n");
  rights[0].effective = rights[0].permitted;
  syscall(SYS_capset, &header, rights);
}

TEST_F(Ping, DhcpServerComesBeforeTheGivenTarget) {
  sim::WriteFile("/etc/dhcpc/dhcpcd-eth0.info", "IPADDR=10.77.0.2\nDHCPSID='10.77.0.1'\n");
  const support::Attributes both = {{"dhcpPing", " 1 "}, {"remoteIP", "none"}};
  EXPECT_EQ(Outcome(component, "pingTest", both, "eth0"), "passed");
  EXPECT_EQ(Outcome(component, "pingTest", both, "eth1"), kInvalid);
}

TEST_F(Ping, SilentTargetFailsWhileTheHostsTimerKeepsTicking) {
  static std::atomic<int> ticks;
  signal(SIGALRM, [](int) { ++ticks; });
  itimerval timer = {.it_interval = {.tv_usec = 10000}, .it_value = {.tv_usec = 10000}};
  setitimer(ITIMER_REAL, &timer, nullptr);

  EXPECT_EQ(To("10.77.0.9"), std::string(kNoReply) + "10.77.0.9");
  const itimerval off{};
  setitimer(ITIMER_REAL, &off, &timer);
  EXPECT_EQ(timer.it_interval.tv_usec, 10000);
  EXPECT_GT(ticks, 1);
  EXPECT_NE(signal(SIGALRM, SIG_DFL), SIG_IGN);
}

TEST_F(Ping, OnlyTheReplyToThisCallCountsAndOthersDoNotEndTheWait) {
  std::atomic<bool> answers = true;
  std::vector<std::string> earlier = {std::string(64, '\0')};
  const ScriptedPeer peer = Responder([&](const std::string& reply) {
    std::vector<std::string> messages = earlier;
    earlier.push_back(reply);
    return answers ? earlier : messages;
  });

  EXPECT_EQ(To("10.77.0.1"), "passed");
  answers = false;
  EXPECT_EQ(To("10.77.0.1"), std::string(kNoReply) + "10.77.0.1");
}

}  // namespace
