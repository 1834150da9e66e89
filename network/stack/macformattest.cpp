// The MAC address format test.
#include "network/stack/macformattest.h"

#include "network/interfacerequest.h"
#include "network/netxml.h"
#include "platform/zelcommon/errors.h"
#include "platform/zelcommon/text.h"

const ClassRegistrar<MACaddrVerifyTest> MACaddrVerifyTestClassRegistrar;

namespace {

constexpr TestIdentity kIdentity = {
    .name = netxml::MACaddrVerifyTest,
    .caption = "MAC Address Verification Test",
    .description =
        "This test verifies that the NIC MAC address in the NIC EEPROM has been programmed.  The test will "
        "verify that the MAC address value is not all zeros or ones.",
    .flags = {.quick = true, .complete = true, .fieldtest = true},
};

constexpr size_t kOctetStride = 3;  // Two digits and a separator.

bool IsProgrammed(const std::string& mac) {
  const auto octetAt = [&](size_t position) {
    return static_cast<unsigned int>(StringParseUtility::ParseLong(mac.substr(position), 16));
  };
  const unsigned int first = octetAt(0);
  if (first != 0x00 && first < 0xFF) return true;
  for (size_t position = kOctetStride; position < mac.size(); position += kOctetStride) {
    if (octetAt(position) != first) return true;
  }
  return false;
}

}  // namespace

MACaddrVerifyTest::MACaddrVerifyTest(NetworkDevice* adapter) : PersistentClass(kIdentity, adapter) {}

bool MACaddrVerifyTest::DoRun(const XmlObject& /*command*/) {
  const std::string& mac = Adapter().GetMacAddress();
  if (mac.size() != kMacAddressTextLength || !IsProgrammed(mac)) throw ZelError("Invalid MAC address");
  return true;
}
