// The speed test.
#include "network/stack/speedtest.h"

#include "network/netxml.h"
#include "network/stack/linkstate.h"
#include "platform/zelcommon/errors.h"
#include "platform/zelcommon/text.h"
#include "platform/zelcommon/translate.h"
#include "platform/zelcommon/xmldef.h"

const ClassRegistrar<NICSpeedTest> NICSpeedTestClassRegistrar;

namespace {

constexpr TestIdentity kIdentity = {
    .name = netxml::speedTest,
    .caption = "Generic Speed Test",
    .description =
        "This test verifies the NIC's connection speed (10/100/1G MBPS).  If Auto-sense is enabled, "
        "the test verifies that the correct speed was identified.",
    .flags = {.interactive = true, .quick = true, .complete = true, .singleThread = true},
};

constexpr int kDefaultSpeed = 10;  // Mb/s

}  // namespace

NICSpeedTest::NICSpeedTest(NetworkDevice* adapter) : PersistentClass(kIdentity, adapter) {}

void NICSpeedTest::PublishParameters(XmlObject& testXml) const {
  PublishParameter(testXml, netxml::Speed, "Speed", Translate("Specify expected speed of the network device"),
                   {{xmldef::min, "0"},
                    {xmldef::max, "10000"},
                    {xmldef::type, xmldef::int_x},
                    {xmldef::defaultValue, std::to_string(kDefaultSpeed)}});
}

bool NICSpeedTest::DoRun(const XmlObject& command) {
  const auto expected =
      static_cast<unsigned short>(ReadIntegerParameter(command, netxml::Speed, kDefaultSpeed));
  const unsigned short actual = GetNetworkSpeed(&Adapter());
  if (actual != expected) {
    throw ZelError("Connection speed did not match",
                   strprintf("expected speed=%d, actual speed=%d", expected, actual));
  }
  return true;
}
