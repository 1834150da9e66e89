// The duplicate MAC test, and its list:
//
//   <DUPMACAddressList><MACAddress Index="1" MAC="00-1B-21-3C-4D-10"/></DUPMACAddressList>
#include "network/stack/dupmactest.h"

#include <algorithm>
#include <cerrno>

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

// An empty list when nothing at all stands under the name yet, nor at the end of a link that may be
// followed. Whatever does is a list that must load, or it would be replaced.
XmlObject LoadList() {
  std::string why;
  const std::optional<std::string> text = ReadByLinkRule(kListPath, &why);
  if (!text && why.empty() && errno == ENOENT) return XmlObject::WithTag(kRootTag);
  if (!text) throw ZelError("Invalid xml format", why.empty() ? "" : FileDetail(kListPath, why));
  try {
    if (XmlObject list(*text); list.GetTag() == kRootTag) return list;
  } catch (const ZelError& error) {
    dbgprintf("%s: %s\n", kListPath, error.GetDetail().c_str());  // Answered as a list of the wrong kind.
  }
  throw ZelError("Invalid xml format");
}

// A list merged by hand keeps its declaration and its comments: it is extended in its own text, as long
// as that text is still the list less its new entry. Any other list is written afresh. A list kept as
// a link to a shared copy stays one: the copy is replaced.
bool SaveList(const XmlObject& list, std::string& why) {
  if (const std::optional<std::string> text = ReadByLinkRule(kListPath, &why); text && HoldsNotes(*text)) {
    if (const std::optional<std::string> extended = WithLastChildWrittenIn(*text, list))
      return RewriteByLinkRule(kListPath, *extended, &why);
  }
  return list.SaveToFile(kListPath, &why);
}

}  // namespace

DupMACTest::DupMACTest(NetworkDevice* adapter) : PersistentClass(kIdentity, adapter) {}

bool DupMACTest::DoRun(const XmlObject& /*command*/) {
  const std::string& mac = Adapter().GetMacAddress();
  if (mac.size() != kMacAddressTextLength) return true;

  XmlObject list = LoadList();
  const std::vector<const XmlObject*> entries = list.FindMatchingObjects(kEntryTag);
  const auto timesListed = std::ranges::count_if(
      entries, [&](const XmlObject* entry) { return entry->GetAttributeValue(kMacAttribute) == mac; });
  if (timesListed > 1) throw ZelError("Duplicate mac address found");
  if (timesListed == 1) return true;

  XmlObject entry = XmlObject::WithTag(kEntryTag);
  entry.AddAttribute(kIndexAttribute, std::ssize(entries) + 1);
  entry.AddAttribute(kMacAttribute, mac);
  list.AddObject(std::move(entry));
  if (std::string why; !SaveList(list, why)) throw ZelError("Error open file", FileDetail(kListPath, why));
  return true;
}
