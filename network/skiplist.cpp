// The factory's list of tests to leave out, by a part of the adapter's description:
//
//   <NetworkAdapterTests>
//     <Type><Name>82571EB</Name><ExtLoopbackTest>No</ExtLoopbackTest></Type>
//   </NetworkAdapterTests>
#include "network/networkdevice.h"
#include "platform/zelcommon/files.h"
#include "platform/zelcommon/platform.h"
#include "platform/zelcommon/trace.h"
#include "platform/zelcommon/xmlobject.h"

namespace {

// Relative, so it depends on the process's working directory.
constexpr char kSkipList[] = "./nwtestskip.xml";

bool Skips(const XmlObject& type, const char* test) {
  const XmlObject* verdict = type.FindFirstMatch(test);
  if (!verdict) return false;
  dbgprintf("%s(%s)\n", test, verdict->GetContent().c_str());
  // Exact match: "no" or "NO" leaves the test in, as does a missing tag.
  if (verdict->GetContent() != "No") return false;
  dbgprintf("...Skipping %s\n", test);
  return true;
}

}  // namespace

void NetworkDevice::CheckTestsToSkip(bool& skipMacRange, bool& skipExtLoopback, bool& skipLed) const {
  // Cleared first, so that every early return below means that nothing is skipped.
  skipMacRange = skipExtLoopback = skipLed = false;
  if (!kovIsFactory()) return;

  dbgprintf("Skipping tests for %s\n", GetDescription().c_str());
  XmlObject list;
  // A failed load is not an error for the caller; it is traced only if a reason came back.
  if (std::string why; !list.LoadFromFile(kSkipList, XmlObject::Source::kComponentFile, &why)) {
    if (!why.empty()) dbgprintf("%s\n", FileDetail(kSkipList, why).c_str());
    return;
  }
  dbgprintf("Network Tests skip file loaded\n");
  if (list.GetTag() != "NetworkAdapterTests") return;
  dbgprintf("NetworkTestsTag found\n");

  const std::vector<const XmlObject*> types = list.FindMatchingObjects("Type");
  dbgprintf("TypeList.Size() = %d\n", static_cast<int>(types.size()));
  for (size_t i = 0; i < types.size(); ++i) {
    const XmlObject& type = *types[i];
    const XmlObject* model = type.FindFirstMatch("Name");
    if (!model) continue;
    dbgprintf("Checking NIC %d (%s)\n", static_cast<int>(i + 1), model->GetContent().c_str());
    // A case-sensitive substring search: "82571EB" matches any description that contains it, and
    // an empty Name matches them all.
    if (GetDescription().find(model->GetContent()) == std::string::npos) continue;

    // Verdicts add up over all matching types, so a later entry cannot bring back a test that an
    // earlier one left out.
    skipMacRange |= Skips(type, "MacRangeCheckTest");
    skipExtLoopback |= Skips(type, "ExtLoopbackTest");
    skipLed |= Skips(type, "LEDTest");
  }
}
