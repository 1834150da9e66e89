// What is known about a PCI model: its name in pci.ids and its override tags.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <unordered_map>

#include "platform/zelcommon/files.h"
#include "platform/zelcommon/pci.h"
#include "platform/zelcommon/smbdef.h"
#include "platform/zelcommon/text.h"
#include "platform/zelcommon/xmldef.h"
#include "platform/zelcommon/xmlobject.h"

namespace {

constexpr const char* kNameFiles[] = {"/usr/share/misc/pci.ids", "/usr/share/hwdata/pci.ids",
                                      "/usr/share/pci.ids"};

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

// The number that a line gives after its indent, when the line reads "IIII  Name" there with four
// lower-case hexadecimal digits, as the look-ups write their IDs.
std::optional<uint16_t> IdOfLine(std::string_view line, size_t tabs) {
  if (line.size() < tabs + 6 || line[tabs + 4] != ' ' || line[tabs + 5] != ' ') return std::nullopt;
  uint16_t id = 0;
  for (const char digit : line.substr(tabs, 4)) {
    const bool decimal = digit >= '0' && digit <= '9', letter = digit >= 'a' && digit <= 'f';
    if (!decimal && !letter) return std::nullopt;
    id = static_cast<uint16_t>(id << 4 | (decimal ? digit - '0' : digit - 'a' + 10));
  }
  return id;
}

// The lines of one level of the outline, the vendors or one vendor's devices, read as far as a
// look-up needed: the first line of an ID counts, as a search from the top finds it.
class Level {
 public:
  Level() {
    if (!id_lines_) throw std::bad_alloc();
  }

  // Null when no line read so far has the ID.
  std::optional<size_t> Line(uint16_t id) const {
    if (id_lines_[id] == 0) return std::nullopt;
    return id_lines_[id] - 1;
  }
  void Note(uint16_t id, size_t line) {
    if (id_lines_[id] == 0) id_lines_[id] = line + 1;
  }

  size_t next = 0;  // the first line not yet read
  bool complete = false;

 private:
  // By ID, one more than the offset of its line. The system gives such a table as pages of zeros,
  // which cost nothing until they are written.
  std::unique_ptr<size_t[], decltype(&free)> id_lines_{static_cast<size_t*>(calloc(0x10000, sizeof(size_t))),
                                                       &free};
};

// Where the vendors' and devices' lines start, so that a look-up reads each line of the list at
// most once in the life of the process.
class NameIndex {
 public:
  explicit NameIndex(std::string_view list) : list_(list) {}

  struct Model {
    Entry maker, model;
  };
  std::optional<Model> Find(uint16_t vendor, uint16_t device) {
    const std::lock_guard lock(mutex_);
    const std::optional<size_t> maker = FindVendor(vendor);
    if (!maker) return std::nullopt;
    auto [models, fresh] = devices_.try_emplace(vendor);
    if (fresh) models->second.next = std::min(LineEnd(*maker) + 1, list_.size());
    const std::optional<size_t> model = FindDevice(models->second, device);
    if (!model) return std::nullopt;
    return Model{EntryAt(*maker, 0), EntryAt(*model, 1)};
  }

 private:
  size_t LineEnd(size_t start) const { return std::min(list_.find('\n', start), list_.size()); }

  Entry EntryAt(size_t start, size_t tabs) const {
    const size_t end = LineEnd(start);
    return {list_.substr(start + tabs + 6, end - start - tabs - 6),
            list_.substr(std::min(end + 1, list_.size()))};
  }

  // A vendor on the very first line is found only when no later line has it, as a search for a
  // line break followed by the ID finds it.
  std::optional<size_t> FindVendor(uint16_t id) {
    // Most lines are a device's or a subsystem's, so the search looks only at the first character
    // after each line break.
    const char* const list = list_.data();
    size_t next = vendors_.next;
    for (bool found = vendors_.Line(id).has_value(); !found && next < list_.size();) {
      const size_t start = next;
      const void* lineBreak = memchr(list + start, '\n', list_.size() - start);
      const size_t end = lineBreak != nullptr ? static_cast<const char*>(lineBreak) - list : list_.size();
      next = end + 1;
      if (end == start || list[start] == '\t' || list[start] == '#') continue;
      if (const std::optional<uint16_t> vendor = IdOfLine(list_.substr(start, end - start), 0)) {
        if (start == 0) {
          firstLine_ = vendor;
        } else {
          vendors_.Note(*vendor, start);
          found = *vendor == id;
        }
      }
    }
    vendors_.next = next;
    if (const std::optional<size_t> found = vendors_.Line(id)) return found;
    if (firstLine_ == id) return 0;
    return std::nullopt;
  }

  // The vendor's devices end with the first line that is neither a comment nor indented.
  std::optional<size_t> FindDevice(Level& devices, uint16_t id) const {
    while (!devices.Line(id) && !devices.complete && devices.next < list_.size()) {
      const size_t start = devices.next, end = LineEnd(start);
      devices.next = end + 1;
      const std::string_view line = list_.substr(start, end - start);
      if (line.empty() || line[0] == '#') continue;
      if (line[0] != '\t') {
        devices.complete = true;
      } else if (const std::optional<uint16_t> found = IdOfLine(line, 1)) {
        devices.Note(*found, start);
      }
    }
    return devices.Line(id);
  }

  std::string_view list_;
  std::mutex mutex_;
  Level vendors_;
  std::optional<uint16_t> firstLine_;
  std::unordered_map<uint16_t, Level> devices_;
};

// The list as read, in room that is not cleared first as a string's would be.
struct ListText {
  std::unique_ptr<char[]> bytes;
  size_t size = 0;
};

// As ReadWholeFile, but into room of the size that the file gives: growing a text block by block
// would copy a list of over a megabyte several times. A list that grows meanwhile is read to its end.
std::optional<ListText> ReadList(const char* path) {
  constexpr size_t kLargestList = 256 << 20;
  constexpr size_t kBlock = 16384;
  const FileDescriptor file(open(path, O_RDONLY | O_CLOEXEC));
  if (!file.IsOpen()) return std::nullopt;
  struct stat status {};
  const bool sized = fstat(file.Get(), &status) == 0 && status.st_size > 0 &&
                     static_cast<size_t>(status.st_size) <= kLargestList;
  size_t room = sized ? static_cast<size_t>(status.st_size) + 1 : kBlock;
  ListText text{std::make_unique_for_overwrite<char[]>(room)};
  while (text.size <= kLargestList) {
    if (text.size == room) {
      room *= 2;
      auto larger = std::make_unique_for_overwrite<char[]>(room);
      std::memcpy(larger.get(), text.bytes.get(), text.size);
      text.bytes = std::move(larger);
    }
    const ssize_t length =
        TEMP_FAILURE_RETRY(read(file.Get(), text.bytes.get() + text.size, room - text.size));
    if (length < 0) break;
    if (length == 0) return text;
    text.size += static_cast<size_t>(length);
  }
  return std::nullopt;
}

// The file is over a megabyte and does not change, so it is read once. It is copied rather than
// mapped: a mapped file that is cut short under the process ends the process at the next look-up.
std::string_view NameList() {
  static const ListText list = [] {
    for (const char* path : kNameFiles) {
      if (std::optional<ListText> text = ReadList(path)) return std::move(*text);
    }
    return ListText{};
  }();
  return {list.bytes.get(), list.size};
}

NameIndex& Names() {
  static NameIndex index(NameList());
  return index;
}

bool MatchesId(const XmlObject& entry, const char* attribute, uint16_t id) {
  return !entry.HasAttribute(attribute) ||
         StringParseUtility::ConvertHexString(entry.GetAttributeValue(attribute)) == id;
}

}  // namespace

bool kovGetPCIDeviceName(std::string& name, uint16_t vendor, uint16_t device, uint16_t subVendor,
                         uint16_t subDevice) {
  const std::optional<NameIndex::Model> found = Names().Find(vendor, device);
  if (!found) return false;

  name.assign(found->maker.name).append(" ").append(found->model.name);
  if (const auto board = FindEntry(found->model.following, 2, strprintf("%04x %04x", subVendor, subDevice))) {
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
