// The ICMP echo probe: its raw socket, and the wait for the reply.
#include "network/stack/ping.h"

#include <arpa/inet.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <optional>

#include "network/stack/icmp.h"
#include "network/stack/sockets.h"
#include "platform/zelcommon/streams.h"

namespace {

constexpr std::chrono::milliseconds interval{1000};
constexpr uint16_t kSourceProbePort = 1025;
constexpr size_t kLargestDatagram = datalen + 136;

constexpr int kSendBufferSize = 212;
constexpr int kReceiveBufferSize = 65535;
constexpr timeval kSendTimeout = {.tv_sec = 1};

// The kernel's header for this option cannot be included beside the C library's.
constexpr int ICMP_FILTER = 1;
constexpr uint32_t kWantedTypes = 1 << ICMP_ECHOREPLY | 1 << ICMP_DEST_UNREACH | 1 << ICMP_SOURCE_QUENCH |
                                  1 << ICMP_REDIRECT | 1 << ICMP_TIME_EXCEEDED | 1 << ICMP_PARAMETERPROB;

// The local address that reaches the target. Connecting a datagram socket finds it and sends nothing.
std::optional<Endpoint> FindSource(in_addr target) {
  const FileDescriptor probe = OpenIPv4Socket(SOCK_DGRAM);
  Endpoint source;
  socklen_t size = Endpoint::kSize;
  if (!probe.IsOpen()) {
    StreamPerror("socket");
  } else if (connect(probe.Get(), Endpoint(target, kSourceProbePort).Get(), Endpoint::kSize) != 0) {
    if (errno != EACCES) StreamPerror("connect");  // That is a broadcast address.
  } else if (getsockname(probe.Get(), source.Get(), &size) != 0) {
    StreamPerror("getsockname");
  } else {
    return Endpoint(source.ipv4.sin_addr);
  }
  return std::nullopt;
}

// The flags of the process's next echo: after a reply, it tells the kernel that the neighbour is alive.
// A send that fails is repeated without them, and they are never used again.
std::atomic<int> confirm = 0;
std::atomic<int> confirm_flag = MSG_CONFIRM;

// The alarm is a deadline of the calling thread, not a signal: SIGALRM and its timer are the host's.
class EchoProbe {
 public:
  explicit EchoProbe(const char* target) : hostname(target) {}

  bool SetUp();
  // Sends an echo, and sets the next alarm.
  void ping_on_alarm();
  // False when the alarm comes before the reply to the latest echo.
  bool AwaitReply() const;

 private:
  void ping_send_echo();
  ssize_t Send(int flags) const;

  const char* hostname;
  in_addr whereto{};
  FileDescriptor icmp_sock;
  uint16_t ntransmitted = 0;
  EchoRequest outpack{};
  Deadline nextAlarm;
};

bool EchoProbe::SetUp() {
  icmp_sock = OpenIPv4Socket(SOCK_RAW, IPPROTO_ICMP);
  const int openError = errno;
  // Result ignored: the probe works with the privilege as well as without it.
  [[maybe_unused]] const int dropped = setuid(getuid());

  if (inet_aton(hostname, &whereto) == 0) return false;
  const std::optional<Endpoint> source = FindSource(whereto);
  if (!source) return false;
  if (!icmp_sock.IsOpen()) {
    errno = openError;
    StreamPerror("ping: icmp open socket");
    return false;
  }
  if (bind(icmp_sock.Get(), source->Get(), Endpoint::kSize) != 0) {
    StreamPerror("bind");
    return false;
  }

  if (!SetSocketOption(icmp_sock, SOL_RAW, ICMP_FILTER, ~kWantedTypes)) {
    StreamPerror("WARNING: setsockopt(ICMP_FILTER)");
  }
  // Results ignored: the defaults serve too.
  SetSocketOption(icmp_sock, SOL_SOCKET, SO_SNDBUF, kSendBufferSize);
  SetSocketOption(icmp_sock, SOL_SOCKET, SO_RCVBUF, kReceiveBufferSize);
  SetSocketOption(icmp_sock, SOL_SOCKET, SO_SNDTIMEO, kSendTimeout);
  return true;
}

void EchoProbe::ping_on_alarm() {
  ping_send_echo();
  nextAlarm = After(interval);
}

ssize_t EchoProbe::Send(int flags) const {
  return sendto(icmp_sock.Get(), outpack.data(), outpack.size(), flags, Endpoint(whereto).Get(),
                Endpoint::kSize);
}

void EchoProbe::ping_send_echo() {
  timeval now{};
  gettimeofday(&now, nullptr);
  outpack = MakeEchoRequest(static_cast<uint16_t>(getpid()), ntransmitted++, now);

  ssize_t sent = Send(confirm.exchange(0));
  if (sent < 0 && confirm_flag.exchange(0) != 0) sent = Send(0);
  if (sent < 0 && errno == EAGAIN) {
    --ntransmitted;
  } else if (sent < 0) {
    StreamPerror("ping: sendto");
  } else if (sent != std::ssize(outpack)) {
    StreamPrintf(stdout, "ping: wrote %s %zu chars, ret=%zd\n", hostname, outpack.size(), sent);
  }
}

// An error does not end the wait either: after a redirect, the reply still comes.
bool EchoProbe::AwaitReply() const {
  while (WaitForSocket(icmp_sock, POLLIN, nextAlarm)) {
    uint8_t datagram[kLargestDatagram];
    const ssize_t size = recv(icmp_sock.Get(), datagram, sizeof datagram, MSG_DONTWAIT);
    if (size <= 0) continue;
    const EchoAnswer answer = ping_read_reply({datagram, static_cast<size_t>(size)}, outpack, whereto);
    if (answer.isReply) {
      confirm = confirm_flag.load();
      return true;
    }
    StreamPrintf(stdout, "%s", answer.errorReport.c_str());
  }
  return false;
}

}  // namespace

int tcf_ping(const char* target) {
  EchoProbe probe(target);
  if (!probe.SetUp()) return kPingSetupFailed;
  probe.ping_on_alarm();
  if (probe.AwaitReply()) return 1;
  probe.ping_on_alarm();  // A silent target sees a second echo, which is not waited for.
  return 0;
}
