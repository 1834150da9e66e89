// The firmware test.
#include "network/stack/firmwaretest.h"

#include "network/netxml.h"
#include "platform/zelcommon/errors.h"
#include "platform/zelcommon/text.h"
#include "platform/zelcommon/translate.h"
#include "platform/zelcommon/xmldef.h"

const ClassRegistrar<NICFirmwareTest> NICFirmwareTestClassRegistrar;

namespace {

constexpr TestIdentity kIdentity = {
    .name = netxml::NicFirmwareTest,
    .caption = "Firmware test",
    .description = "This test verifies the Firmware version of the NIC",
    .flags = {.interactive = true, .quick = true, .complete = true, .singleThread = true},
};

constexpr size_t kShortestFragment = 4;

}  // namespace

NICFirmwareTest::NICFirmwareTest(NetworkDevice* adapter) : PersistentClass(kIdentity, adapter) {}

void NICFirmwareTest::PublishParameters(XmlObject& testXml) const {
  PublishParameter(testXml, netxml::Firmware, Translate("Firmware"), Translate("Firmware of the NIC"),
                   {{xmldef::type, xmldef::string_x}});
}

bool NICFirmwareTest::DoRun(const XmlObject& command) {
  const std::string expected = command.GetAttributeValue(netxml::Firmware, "0");
  const std::string actual = Adapter().GetFWRev();
  if (expected == actual ||
      (expected.size() >= kShortestFragment && actual.find(expected) != std::string::npos)) {
    return true;
  }
  throw ZelError("NIC Firmware did not match",
                 strprintf("expected firmware version=%s, actual firmware version=%s", expected.c_str(),
                           actual.c_str()));
}
