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

// Another process may put another file under the name between the reading and the writing: the list
// that gains the address is the one that was read, or none.
constexpr char kReplacedList[] = "a list that was replaced while it was read";

struct LoadedList {
  XmlObject list;
  std::string text;                  // As it stands in the file; empty when there was none.
  std::optional<FileIdentity> file;  // The file that was read, if any.
};

// An empty list when nothing at all stands under the name yet, nor at the end of a link that may be
// followed. Whatever does is a list that must load, or it would be replaced.
LoadedList LoadList() {
  std::string why;
  LoadedList loaded;
  std::optional<std::string> text = ReadByLinkRule(kListPath, &why, &loaded.file);
  if (!text && why.empty() && errno == ENOENT) {
    loaded.list = XmlObject::WithTag(kRootTag);
    return loaded;
  }
  if (!text) throw ZelError("Invalid xml format", why.empty() ? "" : FileDetail(kListPath, why));
  try {
    if (XmlObject list(*text); list.GetTag() == kRootTag) {
      loaded.list = std::move(list);
      loaded.text = std::move(*text);
      return loaded;
    }
  } catch (const ZelError& error) {
    dbgprintf("%s: %s\n", kListPath, error.GetDetail().c_str());  // Answered as a list of the wrong kind.
  }
  throw ZelError("Invalid xml format");
}

// A list merged by hand keeps its declaration and its comments: it is extended in its own text, as long
// as that text is still the list less its new entry. Any other list is written afresh. A list kept as
// a link to a shared copy stays one: the copy is replaced.
bool SaveList(const LoadedList& loaded, const XmlObject& list, std::string& why) {
  FileReplacement replacement = FileReplacement::ByLinkRule(kListPath, &why);
  if (!replacement.IsOpen()) return false;
  if (replacement.Replaces() != loaded.file) {
    why = kReplacedList;
    return false;
  }
  std::optional<std::string> text;
  if (HoldsNotes(loaded.text)) text = WithLastChildWrittenIn(loaded.text, list);
  return replacement.Write(text ? *text : list.GetXmlString() + '\n') && replacement.Commit();
}

}  // namespace

DupMACTest::DupMACTest(NetworkDevice* adapter) : PersistentClass(kIdentity, adapter) {}

bool DupMACTest::DoRun(const XmlObject& /*command*/) {
  const std::string& mac = Adapter().GetMacAddress();
  if (mac.size() != kMacAddressTextLength) return true;

  LoadedList loaded = LoadList();
  XmlObject& list = loaded.list;
  const std::vector<const XmlObject*> entries = list.FindMatchingObjects(kEntryTag);
  const auto timesListed = std::ranges::count_if(
      entries, [&](const XmlObject* entry) { return entry->GetAttributeValue(kMacAttribute) == mac; });
  if (timesListed > 1) throw ZelError("Duplicate mac address found");
  if (timesListed == 1) return true;

  XmlObject entry = XmlObject::WithTag(kEntryTag);
  entry.AddAttribute(kIndexAttribute, std::ssize(entries) + 1);
  entry.AddAttribute(kMacAttribute, mac);
  list.AddObject(std::move(entry));
  if (std::string why; !SaveList(loaded, list, why))
    throw ZelError("Error open file", FileDetail(kListPath, why));
  return true;
}
