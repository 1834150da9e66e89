// The tests of the MAC address, on addresses that no interface of the kernel can have.
#include <gmock/gmock.h>

#include "network/stack/dupmactest.h"
#include "network/stack/macformattest.h"
#include "network/stack/maclisttests.h"
#include "platform/zelcommon/files.h"
#include "sim/machine.h"

namespace {

// Folds the three ways a test can end into one string: true, false, or a thrown ZelError, of which
// the caption is kept.
template <class MacTest>
std::string OutcomeFor(const std::string& mac) {
  NetworkDevice adapter;
  adapter.SetMacAddress(mac);
  try {
    return MacTest(&adapter).DoRun(XmlObject()) ? "passed" : "not passed";
  } catch (const ZelError& error) {
    return error.GetCaption();
  }
}

TEST(MacFormat, BlankAndMalformedAddressesFail) {
  // The first two are the nearest neighbours of the all-zero and all-ones addresses, which fail
  // below. Colons and lower case are accepted too.
  for (const char* mac :
       {"00-00-00-00-00-01", "FF-FF-FF-FF-FF-FE", "01-01-01-01-01-01", "00:1b:21:3c:4d:10"}) {
    EXPECT_EQ(OutcomeFor<MACaddrVerifyTest>(mac), "passed") << mac;
  }
  for (const char* mac : {"00-00-00-00-00-00", "FF-FF-FF-FF-FF-FF", "ff-ff-ff-ff-ff-FF", "xx-xx-xx-xx-xx-xx",
                          "001b213c4d10", ""}) {
    EXPECT_EQ(OutcomeFor<MACaddrVerifyTest>(mac), "Invalid MAC address") << mac;
  }
}

TEST(MacFormat, MissingAddressFailsTheBadListAndIsNotRecorded) {
  const sim::Machine machine{sim::MachineOptions{}};
  // The list is empty, so the failure below comes from the missing address and not from a match.
  sim::WriteFile("./mallist.xml", "<mallist/>");
  EXPECT_EQ(OutcomeFor<MacBadAddrCheckTest>(""), "Invalid MAC format");
  EXPECT_EQ(OutcomeFor<DupMACTest>(""), "passed");
  // The duplicate test passes without an address, but must not leave a list file behind.
  EXPECT_EQ(ReadWholeFile("dupmaclist.xml"), std::nullopt);
}

}  // namespace
