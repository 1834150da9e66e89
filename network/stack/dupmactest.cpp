// The duplicate MAC test, and its list:
//
//   <DUPMACAddressList><MACAddress Index="1" MAC="00-1B-21-3C-4D-10"/></DUPMACAddressList>
#include "network/stack/dupmactest.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>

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

std::chrono::milliseconds TimeLeft(std::chrono::steady_clock::time_point deadline) {
  return std::max(
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()),
      std::chrono::milliseconds{0});
}

// How often the list holds the address.
long TimesListed(const XmlObject& list, const std::string& mac) {
  return std::ranges::count_if(list.FindMatchingObjects(kEntryTag), [&](const XmlObject* entry) {
    return entry->GetAttributeValue(kMacAttribute) == mac;
  });
}

// The verdict on a list that holds the address so often; none while the address must be added.
std::optional<bool> Verdict(long timesListed) {
  if (timesListed > 1) throw ZelError("Duplicate mac address found");
  if (timesListed == 1) return true;
  return std::nullopt;
}

// The verdict on the list as it can be read, for reading only, before any update: most runs find their
// address and write nothing, and a lease of another process's that lets the list be read holds nothing up.
// None where the list must be updated, or cannot be read so; the update then says why.
std::optional<bool> VerdictAtAGlance(const std::string& mac) {
  std::string why;
  const std::optional<std::string> text = ReadByLinkRule(kListPath, &why);
  if (!text && errno == EWOULDBLOCK) throw ZelError("Error open file", FileDetail(kListPath, why));
  if (!text) return std::nullopt;
  std::optional<XmlObject> list;
  try {
    list.emplace(*text);
  } catch (const ZelError&) {
    return std::nullopt;
  }
  if (list->GetTag() != kRootTag) return std::nullopt;
  return Verdict(TimesListed(*list, mac));
}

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
  // A lease that the glance waited for counts against the patience of the update.
  const auto started = std::chrono::steady_clock::now();
  if (const std::optional<bool> verdict = VerdictAtAGlance(mac)) return *verdict;

  const auto deadline = started + kPatience;
  for (bool first = true;; first = false) {
    std::string why;
    FileUpdate update = first ? FileUpdate::ByLinkRule(kListPath, kPatience, &why, started)
                              : FileUpdate::ByLinkRule(kListPath, TimeLeft(deadline), &why);
    XmlObject list = LoadList(update, why);
    if (const std::optional<bool> verdict = Verdict(TimesListed(list, mac))) return *verdict;

    XmlObject entry = XmlObject::WithTag(kEntryTag);
    entry.AddAttribute(kIndexAttribute, std::ssize(list.FindMatchingObjects(kEntryTag)) + 1);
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
