// What is known about a PCI model: its name in pci.ids and its override tags.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/zelcommon/files.h"
#include "platform/zelcommon/pci.h"
#include "platform/zelcommon/smbdef.h"
#include "platform/zelcommon/text.h"
#include "platform/zelcommon/xmldef.h"
#include "platform/zelcommon/xmlobject.h"

namespace {

constexpr const char* kNameFiles[] = {"/usr/share/misc/pci.ids", "/usr/share/hwdata/pci.ids",
                                      "/usr/share/pci.ids"};

// pci.ids is an outline: vendors, their devices behind one tab, their subsystems behind two. The
// list is over a megabyte, and a look-up needs only the lines up to its vendor's and that vendor's
// own. So it is read from the file a block at a time, as far as a look-up needs, and only where lines
// start is remembered: copying the whole list into memory cost more than the rest of an
// identification.
constexpr size_t kLargestList = 256 << 20;
constexpr size_t kBlock = 64 << 10;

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

struct Line {
  std::string_view text;  // without its line break
  size_t start = 0;       // its offset in the list
  size_t next = 0;        // the offset of the line after it
};

// The lines of the list from an offset on. A read that fails ends the list there.
class LineReader {
 public:
  // `room` holds kBlock bytes and is the reader's until it is destroyed.
  LineReader(int file, char* room, size_t offset) : file_(file), room_(room), base_(offset), start_(offset) {}

  // The offset of the line that comes next.
  size_t offset() const { return start_; }

  // False after the last line. The text stays valid until the next call.
  bool Next(Line& line) {
    if (std::exchange(gaveLong_, false)) long_.clear();
    for (;;) {
      const void* lineBreak = memchr(room_ + pos_, '\n', end_ - pos_);
      if (lineBreak == nullptr && !atEnd_) {
        Refill();
        continue;
      }
      const size_t length =
          lineBreak != nullptr ? static_cast<const char*>(lineBreak) - (room_ + pos_) : end_ - pos_;
      if (lineBreak == nullptr && length == 0 && long_.empty()) return false;
      line.text = {room_ + pos_, length};
      if (!long_.empty()) {
        line.text = long_.append(line.text);
        gaveLong_ = true;
      }
      pos_ += length + (lineBreak != nullptr ? 1 : 0);
      line.start = std::exchange(start_, base_ + pos_);
      line.next = start_;
      return true;
    }
  }

  // The start of the next line that does not begin with `tabs` tabs, and its first `tabs` + 6 bytes
  // or fewer, cut at its line break; false after the last line. Most lines of the list are a
  // device's or a board's, and a search needs no more than the start of the others, so the lines
  // passed over are found sixteen bytes at a time and no line is copied. The next call passes over
  // the line given.
  bool NextHead(size_t tabs, size_t& start, std::string_view& head) {
    bool pass = std::exchange(gaveHead_, false);
    for (;;) {
      if (end_ - pos_ < tabs + 6 && !atEnd_) {
        Refill();
        continue;
      }
      if (pos_ == end_) {
        start_ = base_ + pos_;
        return false;
      }
      if (!pass && !Indented(pos_, tabs)) {
        const std::string_view bytes(room_ + pos_, std::min(end_ - pos_, tabs + 6));
        head = bytes.substr(0, bytes.find('\n'));
        start = start_ = base_ + pos_;
        gaveHead_ = true;
        return true;
      }
      // The line at pos_ is passed over, with the indented ones after it.
      pass = false;
      if (const size_t next = tabs == 1 ? LineAfter<1>(pos_) : LineAfter<2>(pos_); next != kNotFound) {
        pos_ = next;
      } else if (const void* last = memrchr(room_ + pos_, '\n', end_ - pos_)) {
        pos_ = static_cast<const char*>(last) - room_ + 1;  // a line that the room may cut short
      } else {
        SkipRestOfLine();
      }
    }
  }

 private:
  // Keeps the unfinished line and reads more after it; a line longer than the room is gathered
  // aside.
  void Refill() {
    if (pos_ == 0 && end_ == kBlock) {
      long_.append(room_, end_);
      pos_ = end_;
    }
    std::memmove(room_, room_ + pos_, end_ - pos_);
    base_ += pos_;
    end_ -= pos_;
    pos_ = 0;
    const size_t offset = base_ + end_;
    const ssize_t length =
        offset >= kLargestList
            ? 0
            : TEMP_FAILURE_RETRY(pread(file_, room_ + end_, std::min(kBlock - end_, kLargestList - offset),
                                       static_cast<off_t>(offset)));
    if (length <= 0) {
      atEnd_ = true;
    } else {
      end_ += static_cast<size_t>(length);
    }
  }

  static constexpr size_t kNotFound = SIZE_MAX;

  // Whether the line at `at` begins with that many tabs.
  bool Indented(size_t at, size_t tabs) const {
    if (end_ - at < tabs) return false;
    for (size_t i = 0; i < tabs; ++i) {
      if (room_[at + i] != '\t') return false;
    }
    return true;
  }

  // The start of the first line after `from` that does not begin with kTabs tabs, among those whose
  // start the room holds far enough to tell.
  template <size_t kTabs>
  size_t LineAfter(size_t from) const {
    size_t at = from;
#ifdef __SSE2__
    // Each bit of a mask stands for a byte: a line break there, and tabs in the kTabs bytes after it.
    const auto breaksToLook = [this](size_t place) {
      const auto equal = [this](size_t offset, char c) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(room_ + offset));
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))));
      };
      unsigned indented = equal(place + 1, '\t');
      if constexpr (kTabs == 2) indented &= equal(place + 2, '\t');
      return equal(place, '\n') & ~indented;
    };
    for (; at + 32 + kTabs <= end_; at += 32) {
      const uint32_t found = breaksToLook(at) | breaksToLook(at + 16) << 16;
      if (found != 0) return at + static_cast<size_t>(std::countr_zero(found)) + 1;
    }
#endif
    for (; at + kTabs < end_; ++at) {
      if (room_[at] == '\n' && !Indented(at + 1, kTabs)) return at + 1;
    }
    return kNotFound;
  }

  // Passes over the rest of the line at pos_, reading on as far as its line break.
  void SkipRestOfLine() {
    for (;;) {
      if (const void* lineBreak = memchr(room_ + pos_, '\n', end_ - pos_)) {
        pos_ = static_cast<const char*>(lineBreak) - room_ + 1;
        return;
      }
      pos_ = end_;
      if (atEnd_) return;
      Refill();
    }
  }

  int file_;
  char* room_;
  size_t base_;         // the list's offset of room_[0]
  size_t pos_ = 0;      // the first byte not yet given
  size_t end_ = 0;      // the end of what room_ holds
  size_t start_;        // the offset of the line that Next gives next
  bool atEnd_ = false;  // nothing more can be read
  std::string long_;    // the start of a line that did not fit
  bool gaveLong_ = false;
  bool gaveHead_ = false;
};

// The lines of one level of the outline, the vendors or one vendor's devices, read as far as a
// look-up needed: the first line of an ID counts, as a search from the top finds it.
class Level {
 public:
  // Null when no line read so far has the ID.
  std::optional<size_t> Line(uint16_t id) const {
    const std::unique_ptr<uint32_t[]>& block = blocks_[id >> 8];
    if (!block || block[id & 0xFF] == 0) return std::nullopt;
    return block[id & 0xFF] - 1;
  }
  void Note(uint16_t id, size_t line) {
    std::unique_ptr<uint32_t[]>& block = blocks_[id >> 8];
    if (!block) block = std::make_unique<uint32_t[]>(256);
    if (block[id & 0xFF] == 0) block[id & 0xFF] = static_cast<uint32_t>(line + 1);
  }

  size_t next = 0;  // where the search goes on: no line before it is still to be noted
  bool complete = false;

 private:
  // By ID, one more than the offset of its line, in blocks of 256 IDs that exist once one is noted.
  std::array<std::unique_ptr<uint32_t[]>, 256> blocks_;
};

// An open list, and what identifies its contents: a list that has been replaced or changed since
// its lines were noted is read afresh.
struct ListFile {
  FileDescriptor file;
  struct stat status {};
};

bool SameTime(const timespec& one, const timespec& other) {
  return one.tv_sec == other.tv_sec && one.tv_nsec == other.tv_nsec;
}

// A list rewritten in place may keep its size and have its modification time put back; its change
// time moves all the same.
bool SameFile(const struct stat& one, const struct stat& other) {
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino && one.st_size == other.st_size &&
         SameTime(one.st_mtim, other.st_mtim) && SameTime(one.st_ctim, other.st_ctim);
}

// The first of the system's lists that can be read. Only a regular file is a list, through a link
// too: a FIFO, a device or a directory is passed over, as is one that cannot be read from its start.
// The open does not wait for a FIFO's writer. An empty list is the list, and names nothing.
std::optional<ListFile> OpenList() {
  for (const char* path : kNameFiles) {
    ListFile list{FileDescriptor(open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK))};
    if (!list.file.IsOpen()) continue;
    char first = 0;
    if (fstat(list.file.Get(), &list.status) != 0 || !S_ISREG(list.status.st_mode) ||
        static_cast<size_t>(list.status.st_size) > kLargestList ||
        TEMP_FAILURE_RETRY(pread(list.file.Get(), &first, 1, 0)) < 0) {
      continue;
    }
    return list;
  }
  return std::nullopt;
}

// Where the vendors' and devices' lines start, so that the look-ups read each line of the list at
// most once while it stays the same; and each name found, which is asked again for every adapter of
// the model. A model that was not found is looked for again, in the list as it is then.
class NameIndex {
 public:
  // The vendor's and model's names, and the board's in brackets when the list has it; null when the
  // list has no such model.
  std::optional<std::string> Find(uint16_t vendor, uint16_t device, uint16_t subVendor, uint16_t subDevice) {
    const std::lock_guard lock(mutex_);
    const uint64_t key =
        uint64_t{vendor} << 48 | uint64_t{device} << 32 | uint64_t{subVendor} << 16 | subDevice;
    if (const auto known = answers_.find(key); known != answers_.end()) return known->second;

    // The file is open only for the look-up.
    const std::optional<ListFile> list = OpenList();
    if (!list) return std::nullopt;
    if (!noted_ || !SameFile(list->status, *noted_)) Forget();
    noted_ = list->status;
    if (!room_) room_ = std::make_unique_for_overwrite<char[]>(kBlock);

    file_ = list->file.Get();
    std::optional<std::string> name = Look(vendor, device, strprintf("%04x %04x", subVendor, subDevice));
    file_ = -1;
    if (name) answers_.emplace(key, *name);
    return name;
  }

 private:
  void Forget() {
    vendors_ = Level();
    firstLine_.reset();
    devices_.clear();
    answers_.clear();
  }

  LineReader ReaderAt(size_t offset) const { return {file_, room_.get(), offset}; }

  std::optional<std::string> Look(uint16_t vendor, uint16_t device, const std::string& board) {
    const std::optional<size_t> maker = FindVendor(vendor);
    if (!maker) return std::nullopt;
    // A line longer than the room is held by its reader, so the reader lives as long as the line.
    LineReader makerReader = ReaderAt(*maker);
    Line makerLine;
    if (!makerReader.Next(makerLine) || makerLine.text.size() < 6) return std::nullopt;
    std::string name(makerLine.text.substr(6));

    auto [models, fresh] = devices_.try_emplace(vendor);
    if (fresh) models->second.next = makerLine.next;
    const std::optional<size_t> model = FindDevice(models->second, device);
    if (!model) return std::nullopt;
    LineReader reader = ReaderAt(*model);
    Line line;
    if (!reader.Next(line) || line.text.size() < 7) return std::nullopt;
    name.append(" ").append(line.text.substr(7));

    // The model's boards follow it, up to the next line that is neither a comment nor a board's.
    const std::string start = "\t\t" + board + "  ";
    while (reader.Next(line)) {
      if (line.text.starts_with(start))
        return name.append(" (").append(line.text.substr(start.size())).append(")");
      if (!line.text.empty() && line.text[0] != '#' && !line.text.starts_with("\t\t")) break;
    }
    return name;
  }

  // A vendor on the very first line is found only when no later line has it, as a search for a
  // line break followed by the ID finds it.
  std::optional<size_t> FindVendor(uint16_t id) {
    if (!vendors_.Line(id)) {
      LineReader reader = ReaderAt(vendors_.next);
      size_t start = 0;
      std::string_view head;
      for (bool found = false; !found && reader.NextHead(1, start, head);) {
        if (head.empty() || head[0] == '#') continue;
        if (const std::optional<uint16_t> vendor = IdOfLine(head, 0)) {
          if (start == 0) {
            firstLine_ = vendor;
          } else {
            vendors_.Note(*vendor, start);
            found = *vendor == id;
          }
        }
      }
      vendors_.next = reader.offset();
    }
    if (const std::optional<size_t> found = vendors_.Line(id)) return found;
    if (firstLine_ == id) return 0;
    return std::nullopt;
  }

  // The vendor's devices end with the first line that is neither a comment nor indented.
  std::optional<size_t> FindDevice(Level& devices, uint16_t id) const {
    if (devices.Line(id) || devices.complete) return devices.Line(id);
    LineReader reader = ReaderAt(devices.next);
    size_t start = 0;
    std::string_view head;
    // The boards' lines, behind two tabs, are passed over.
    while (!devices.Line(id) && !devices.complete && reader.NextHead(2, start, head)) {
      if (head.empty() || head[0] == '#') continue;
      if (head[0] != '\t') {
        devices.complete = true;
      } else if (const std::optional<uint16_t> found = IdOfLine(head, 1)) {
        devices.Note(*found, start);
      }
    }
    devices.next = reader.offset();
    return devices.Line(id);
  }

  std::mutex mutex_;
  std::optional<struct stat> noted_;  // of the list whose lines are noted
  int file_ = -1;                     // that list, open during a look-up
  std::unique_ptr<char[]> room_;
  Level vendors_;
  std::optional<uint16_t> firstLine_;
  std::unordered_map<uint16_t, Level> devices_;
  std::unordered_map<uint64_t, std::string> answers_;
};

NameIndex& Names() {
  static NameIndex index;
  return index;
}

bool MatchesId(const XmlObject& entry, const char* attribute, uint16_t id) {
  return !entry.HasAttribute(attribute) ||
         StringParseUtility::ConvertHexString(entry.GetAttributeValue(attribute)) == id;
}

}  // namespace

bool kovGetPCIDeviceName(std::string& name, uint16_t vendor, uint16_t device, uint16_t subVendor,
                         uint16_t subDevice) {
  std::optional<std::string> found = Names().Find(vendor, device, subVendor, subDevice);
  if (!found) return false;
  name = std::move(*found);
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
