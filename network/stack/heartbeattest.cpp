// The heartbeat test.
#include "network/stack/heartbeattest.h"

#include "network/netxml.h"
#include "network/stack/heartbeat.h"
#include "platform/zelcommon/errors.h"

const ClassRegistrar<NetHeartbeatTest> NetHeartbeatTestClassRegistrar;

namespace {

constexpr TestIdentity kIdentity = {
    .name = netxml::heartbeatTest,
    .caption = "Network heartbeat test",
    .description = "This test verifies the heartbeat cable between the nodes",
    .flags = {.complete = true},
};

constexpr TimedNetworkTest::TimeoutRange kTimeout = {.least = 5, .most = 60, .standard = 30};
constexpr int kPort = 3879;

}  // namespace

NetHeartbeatTest::NetHeartbeatTest() : PersistentClass(kTimeout) {}

NetHeartbeatTest::NetHeartbeatTest(NetworkDevice* adapter) : PersistentClass(kTimeout, kIdentity, adapter) {}

bool NetHeartbeatTest::DoRun(const XmlObject& command) {
  if (!CheckHeartbeat(&Adapter(), kPort, "Heartbeat:", "Acknowledged:", ReadTimeout(command))) {
    throw ZelError("Did not receive heartbeat");
  }
  return true;
}
