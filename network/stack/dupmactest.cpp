// The duplicate MAC test, and its list:
//
//   <DUPMACAddressList><MACAddress Index="1" MAC="00-1B-21-3C-4D-10"/></DUPMACAddressList>
#include "network/stack/dupmactest.h"

#include <algorithm>
#include <chrono>

#include "network/interfacerequest.h"
#include "network/netxml.h"
#include "network/stack/xmlappend.h"
#include "platform/zelcommon/errors.h"
#include "platform/zelcommon/files.h"
#include "platform/zelcommon/trace.h"

const ClassRegistrar<DupMACTest> DupMACTestClassRegistrar;

namespace {

constexpr TestIdentity kIdentity = {
    .name = netxml::dupMacTest,
    .caption = "Duplicate MAC address test",
    .description = "Verifies the same MAC address is not programmed in multiple system",
    .flags = {.quick = true, .complete = true},
};

constexpr char kListPath[] = "./dupmaclist.xml";
constexpr char kRootTag[] = "DUPMACAddressList";
constexpr char kEntryTag[] = "MACAddress";
constexpr char kIndexAttribute[] = "Index";
constexpr char kMacAttribute[] = "MAC";

// Another process that takes no lock may put another file under the name between the reading and the
// writing: the list that gains the address is the one that was read, or none.
constexpr char kReplacedList[] = "a list that was replaced while it was read";

// Other hosts may run the test at once on the same list, here or through a shared folder: each holds
// the list from its reading to its writing, and one waits for the others this long at most.
constexpr std::chrono::seconds kPatience{10};

// The list as it stands: empty when nothing at all stands under the name yet, nor at the end of a link
// that may be followed. Whatever does is a list that must load, or it would be replaced.
XmlObject LoadList(const FileUpdate& update, const std::string& why) {
  switch (update.Result()) {
    case FileUpdate::Reading::kAbsent:
      return XmlObject::WithTag(kRootTag);
    case FileUpdate::Reading::kBusy:
      throw ZelError("Error open file", FileDetail(kListPath, why));
    case FileUpdate::Reading::kRefused:
      throw ZelError("Invalid xml format", why.empty() ? "" : FileDetail(kListPath, why));
    case FileUpdate::Reading::kRead:
      break;
  }
  try {
    if (XmlObject list(update.Content()); list.GetTag() == kRootTag) return list;
  } catch (const ZelError& error) {
    dbgprintf("%s: %s\n", kListPath, error.GetDetail().c_str());  // Answered as a list of the wrong kind.
  }
  throw ZelError("Invalid xml format");
}

// A list merged by hand keeps its declaration and its comments: it is extended in its own text, as long
// as that text is still the list less its new entry. Any other list is written afresh. A list kept as
// a link to a shared copy stays one: the copy is replaced.
std::string ListText(const FileUpdate& update, const XmlObject& list) {
  std::optional<std::string> text;
  if (HoldsNotes(update.Content())) text = WithLastChildWrittenIn(update.Content(), list);
  return text ? *text : list.GetXmlString() + '\n';
}

}  // namespace

DupMACTest::DupMACTest(NetworkDevice* adapter) : PersistentClass(kIdentity, adapter) {}

bool DupMACTest::DoRun(const XmlObject& /*command*/) {
  const std::string& mac = Adapter().GetMacAddress();
  if (mac.size() != kMacAddressTextLength) return true;

  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  for (;;) {
    std::string why;
    FileUpdate update = FileUpdate::ByLinkRule(kListPath,
                                               std::max(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                            deadline - std::chrono::steady_clock::now()),
                                                        std::chrono::milliseconds{0}),
                                               &why);
    XmlObject list = LoadList(update, why);
    const std::vector<const XmlObject*> entries = list.FindMatchingObjects(kEntryTag);
    const auto timesListed = std::ranges::count_if(
        entries, [&](const XmlObject* entry) { return entry->GetAttributeValue(kMacAttribute) == mac; });
    if (timesListed > 1) throw ZelError("Duplicate mac address found");
    if (timesListed == 1) return true;

    XmlObject entry = XmlObject::WithTag(kEntryTag);
    entry.AddAttribute(kIndexAttribute, std::ssize(entries) + 1);
    entry.AddAttribute(kMacAttribute, mac);
    list.AddObject(std::move(entry));
    switch (update.Commit(ListText(update, list), &why)) {
      case FileUpdate::Committing::kDone:
        return true;
      case FileUpdate::Committing::kBeginAgain:
        continue;  // Another host made the list meanwhile.
      case FileUpdate::Committing::kReplaced:
        why = kReplacedList;
        break;
      case FileUpdate::Committing::kFailed:
        break;
    }
    throw ZelError("Error open file", FileDetail(kListPath, why));
  }
}
