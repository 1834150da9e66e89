// The MAC range test and the bad-address test.
#include "network/stack/maclisttests.h"

#include "framework/testcomponent.h"
#include "network/netxml.h"
#include "platform/zelcommon/errors.h"
#include "platform/zelcommon/files.h"
#include "platform/zelcommon/text.h"
#include "platform/zelcommon/trace.h"

const ClassRegistrar<MacRangeCheckTest> MacRangeCheckTestClassRegistrar;
const ClassRegistrar<MacBadAddrCheckTest> MacBadAddrCheckTestClassRegistrar;

namespace {

constexpr TestIdentity kRangeIdentity = {
    .name = netxml::MACRangeTest,
    .caption = "MAC Range check test",
    .description = "Verifies MAC addresses are in the ORVO assigned range",
    .flags = {.quick = true, .complete = true},
};

constexpr TestIdentity kBadAddressIdentity = {
    .name = netxml::MACBadAddrTest,
    .caption = "Check for bad MAC addresses",
    .description = "This test ensures that the current MAC Address is not a bad address",
    .flags = {.quick = true, .complete = true},
};

struct MacList {
  const char* file;
  const char* rootTag;
  const char* entryTag;
  size_t charactersCompared;
};

constexpr MacList kAllowedRanges = {"/macrange.xml", "maclist", "mac", 6};
constexpr MacList kBadAddresses = {"/mallist.xml", "mallist", "mal", 12};

constexpr size_t kShortestAddress = 8;

// Entries after the first match are not examined.
bool IsListed(const MacList& list, const std::string& mac) {
  const std::string path = TestComponent::GetVuduzWriteDirectory() + list.file;
  XmlObject document;
  if (std::string why; !document.LoadFromFile(path, XmlObject::Source::kComponentFile, &why))
    throw ZelError("File not found", FileDetail(path, why));
  if (document.GetTag() != list.rootTag) throw ZelError("Maclist tag not found");
  if (mac.size() < kShortestAddress) throw ZelError("Invalid MAC format");

  for (const XmlObject* element : document.FindMatchingObjects(list.entryTag)) {
    // An indented list puts white space around its entries.
    const std::string entry = StringParseUtility::Trim(element->GetContent());
    if (entry.size() < kShortestAddress) throw ZelError("Invalid MAC format", path);
    dbgprintf("mac=%s actulmac=%s\n", entry.c_str(), mac.c_str());
    if (entry.substr(0, list.charactersCompared) == mac.substr(0, list.charactersCompared)) {
      dbgprintf("matched mac=%s actulmac=%s\n", entry.c_str(), mac.c_str());
      return true;
    }
  }
  return false;
}

}  // namespace

MacRangeCheckTest::MacRangeCheckTest(NetworkDevice* adapter) : PersistentClass(kRangeIdentity, adapter) {}

bool MacRangeCheckTest::DoRun(const XmlObject& /*command*/) {
  if (!IsListed(kAllowedRanges, Adapter().GetMacAddress())) {
    dbgprintf("I am thorwing\n");
    throw ZelError("Did not match range");
  }
  dbgprintf("Matched is true?\n");
  return true;
}

MacBadAddrCheckTest::MacBadAddrCheckTest(NetworkDevice* adapter)
    : PersistentClass(kBadAddressIdentity, adapter) {}

bool MacBadAddrCheckTest::DoRun(const XmlObject& /*command*/) {
  if (IsListed(kBadAddresses, Adapter().GetMacAddress())) {
    dbgprintf("I am throwing\n");
    throw ZelError("Bad MAC Address found");
  }
  dbgprintf("Matched is true?\n");
  return true;
}
