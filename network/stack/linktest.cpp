// The link test.
#include "network/stack/linktest.h"

#include "network/netxml.h"
#include "network/stack/linkstate.h"
#include "platform/zelcommon/errors.h"
#include "platform/zelcommon/timing.h"

const ClassRegistrar<NetLinkTest> NetLinkTestClassRegistrar;

namespace {

constexpr TestIdentity kIdentity = {
    .name = netxml::linkTest,
    .caption = "Link Test",
    .description = "This test verifies that the NIC has a good link",
    .flags = {.quick = true, .complete = true},
};

constexpr int kSettleMs = 1000;

}  // namespace

NetLinkTest::NetLinkTest(NetworkDevice* adapter) : PersistentClass(kIdentity, adapter) {}

bool NetLinkTest::DoRun(const XmlObject& /*command*/) {
  SleepMS(kSettleMs);
  if (!IsActiveLink(&Adapter())) throw ZelError("Did not detect an active link");
  return true;
}
