// What is known about a PCI model: its name in pci.ids and its override tags.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/zelcommon/files.h"
#include "platform/zelcommon/pci.h"
#include "platform/zelcommon/smbdef.h"
#include "platform/zelcommon/text.h"
#include "platform/zelcommon/xmldef.h"
#include "platform/zelcommon/xmlobject.h"

namespace {

constexpr const char* kNameFiles[] = {"/usr/share/misc/pci.ids", "/usr/share/hwdata/pci.ids",
                                      "/usr/share/pci.ids"};

// The file is over a megabyte and does not change, so it is read once.
std::string_view NameList() {
  static const std::string list = [] {
    for (const char* path : kNameFiles) {
      if (std::optional<std::string> text = ReadWholeFile(path)) return std::move(*text);
    }
    return std::string();
  }();
  return list;
}

// pci.ids is an outline: vendors, their devices behind one tab, their subsystems behind two.
struct Entry {
  std::string_view name;
  std::string_view following;  // The rest of the list, from the next line on.
};

std::optional<Entry> FindEntry(std::string_view list, size_t tabs, const std::string& id) {
  const std::string indent(tabs, '\t');
  const std::string start = indent + id + "  ";
  while (!list.empty()) {
    const std::string_view line = list.substr(0, list.find('\n'));
    list.remove_prefix(std::min(line.size() + 1, list.size()));
    if (line.starts_with(start)) return Entry{line.substr(start.size()), list};
    if (!line.empty() && line[0] != '#' && !line.starts_with(indent)) break;
  }
  return std::nullopt;
}

// A vendor may be anywhere in the list, which is too long to take apart line by line.
std::optional<Entry> FindVendor(std::string_view list, const std::string& id) {
  const std::string start = '\n' + id + "  ";
  const void* found = memmem(list.data(), list.size(), start.data(), start.size());
  if (found != nullptr) list.remove_prefix(static_cast<const char*>(found) - list.data());
  return FindEntry(list, 0, id);
}

bool MatchesId(const XmlObject& entry, const char* attribute, uint16_t id) {
  return !entry.HasAttribute(attribute) ||
         StringParseUtility::ConvertHexString(entry.GetAttributeValue(attribute)) == id;
}

}  // namespace

bool kovGetPCIDeviceName(std::string& name, uint16_t vendor, uint16_t device, uint16_t subVendor,
                         uint16_t subDevice) {
  const std::optional<Entry> maker = FindVendor(NameList(), strprintf("%04x", vendor));
  if (!maker) return false;
  const std::optional<Entry> model = FindEntry(maker->following, 1, strprintf("%04x", device));
  if (!model) return false;

  name.assign(maker->name).append(" ").append(model->name);
  if (const auto board = FindEntry(model->following, 2, strprintf("%04x %04x", subVendor, subDevice))) {
    name.append(" (").append(board->name).append(")");
  }
  return true;
}

bool kovFindPCIOverrideTagValue(const std::string& tag, std::string& value, uint16_t vendor, uint16_t device,
                                uint16_t subVendor, uint16_t subDevice) {
  const char* path = std::getenv("ZEL_PCI_OVERRIDES");
  XmlObject overrides;
  if (!path || !overrides.LoadFromFile(path, XmlObject::Source::kSystemFile)) return false;

  for (const XmlObject* entry : overrides.FindObjects(xmldef::device)) {
    const bool matches = MatchesId(*entry, smbdef::vendorID, vendor) &&
                         MatchesId(*entry, smbdef::deviceID, device) &&
                         MatchesId(*entry, smbdef::subVendorID, subVendor) &&
                         MatchesId(*entry, smbdef::subsystemID, subDevice);
    if (const XmlObject* found = matches ? entry->FindFirstMatch(tag) : nullptr) {
      value = found->GetContent();
      return true;
    }
  }
  return false;
}
