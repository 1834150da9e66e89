// The sending half of the heartbeat exchange, which also decides.
#include "network/stack/heartbeat.h"

#include <ifaddrs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <bit>
#include <optional>

#include "framework/scopeexit.h"
#include "network/interfacerequest.h"
#include "network/stack/heartbeatreceiver.h"
#include "network/stack/sockets.h"
#include "platform/zelcommon/timing.h"
#include "platform/zelcommon/trace.h"

namespace {

constexpr int kRoundMs = 1000;
constexpr useconds_t kPauseUs = 10;
constexpr int kClosingAcknowledgements = 10;

// Not open on failure.
FileDescriptor OpenSocketOn(const std::string& interfaceName) {
  FileDescriptor socket = OpenIPv4Socket(SOCK_DGRAM);
  // An empty name would stand for every interface.
  if (interfaceName.empty() ||
      !SetSocketOption(socket, SOL_SOCKET, SO_BINDTODEVICE, MakeInterfaceRequest(interfaceName).ifr_name)) {
    dbgprintf("socket");
    return FileDescriptor();
  }
  return socket;
}

std::string InterfaceAddress(const FileDescriptor& socket, const std::string& interfaceName) {
  ifreq request = MakeInterfaceRequest(interfaceName);
  if (ioctl(socket.Get(), SIOCGIFADDR, &request) < 0) dbgprintf("ioctl");
  return FormatIPAddress(request.ifr_addr);
}

// With 0.0.0.0, from which an interface that has lost its address broadcasts.
std::optional<std::vector<in_addr_t>> MachineAddresses() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return std::nullopt;
  const ScopeExit release([list] { freeifaddrs(list); });

  std::vector<in_addr_t> addresses = {INADDR_ANY};
  for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
    addresses.push_back(std::bit_cast<sockaddr_in>(*entry->ifa_addr).sin_addr.s_addr);
  }
  return addresses;
}

struct Sender {
  FileDescriptor socket;
  Endpoint destination;
  std::string_view heartbeatToken;
  std::string_view acknowledgementToken;

  // Result ignored: a datagram that does not go out is not answered.
  void Send(std::string_view token) const {
    sendto(socket.Get(), token.data(), token.size(), MSG_DONTWAIT, destination.Get(), Endpoint::kSize);
    usleep(kPauseUs);
  }

  void Acknowledge() const {
    dbgprintf("Still sending ack\n");
    Send(acknowledgementToken);
  }
};

void RunRound(const Sender& sender, const HeartbeatReceiver& receiver) {
  dbgprintf("PARENT RUNNING\n");
  dbgprintf("Still sending packet\n");
  sender.Send(sender.heartbeatToken);
  if (receiver.HeardHeartbeat()) {
    sender.Acknowledge();
  } else {
    dbgprintf("packetreceived=%d\n", 0);
  }
  dbgprintf("END\n");
  SleepMS(kRoundMs);
}

bool Exchange(const Sender& sender, HeartbeatReceiver& receiver, int rounds) {
  int64_t done = 0;
  do {
    RunRound(sender, receiver);
  } while (done++ <= rounds && !receiver.HeardBoth());
  dbgprintf("breaking parent packetreceived=%d ackreceived=%d\n", receiver.HeardHeartbeat(),
            receiver.HeardAcknowledgement());
  dbgprintf("childid=%d\n", receiver.GetChild());

  if (done <= rounds) {
    // The peer may still be waiting for one.
    for (int i = 0; i < kClosingAcknowledgements; ++i) sender.Acknowledge();
  } else {
    receiver.Stop();
    usleep(kPauseUs);
    sender.Send(sender.heartbeatToken);  // Comes back to the child, and wakes it.
  }
  receiver.Collect();

  const bool passed = receiver.HeardBoth();
  dbgprintf("test %s packetreceived=%d ackreceived=%d\n", passed ? "PASSED" : "FAILED",
            receiver.HeardHeartbeat(), receiver.HeardAcknowledgement());
  return passed;
}

}  // namespace

bool CheckHeartbeat(const NetworkDevice* device, int port, const char* heartbeatToken,
                    const char* acknowledgementToken, int rounds) {
  const std::string& interfaceName = device->GetInterface();
  const Sender sender = {OpenSocketOn(interfaceName), Endpoint({INADDR_BROADCAST}, port), heartbeatToken,
                         acknowledgementToken};
  const FileDescriptor listener = OpenSocketOn(interfaceName);
  if (!sender.socket.IsOpen() || !listener.IsOpen()) return false;
  if (bind(listener.Get(), Endpoint({INADDR_ANY}, port).Get(), Endpoint::kSize) != 0) return false;
  if (!SetSocketOption(sender.socket, SOL_SOCKET, SO_BROADCAST, 1)) dbgprintf("setsockopt");

  const std::optional<std::vector<in_addr_t>> machineAddresses = MachineAddresses();
  if (!machineAddresses) return false;
  HeartbeatReceiver receiver(listener, {heartbeatToken, acknowledgementToken,
                                        InterfaceAddress(sender.socket, interfaceName), *machineAddresses});
  return Exchange(sender, receiver, rounds);
}
