// The PCI summary and configuration reads, from sysfs.
#include "platform/zelcommon/pci.h"

#include <fcntl.h>
#include <unistd.h>

#include <bitset>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/zelcommon/files.h"
#include "platform/zelcommon/smbdef.h"
#include "platform/zelcommon/text.h"
#include "platform/zelcommon/xmldef.h"
#include "platform/zelcommon/xmlobject.h"

namespace {

// Turns sysfs into an XML summary of the PCI functions and into single configuration registers.
// Both routes share one bitmap of present functions behind a mutex: the summary rebuilds it, while
// a register read does so only once it has gone stale. The summary reads the slots once, then
// matches each function, and after it the bridges above it, against them. What cannot be read
// becomes a default and no error: all ones for a register, FFFF for an ID.
const std::string kDevicesDirectory = "/sys/bus/pci/devices/";
const std::string kSlotsDirectory = "/sys/bus/pci/slots/";

struct Location {
  static constexpr unsigned kDevices = 32, kFunctions = 8, kCount = 256 * kDevices * kFunctions;

  uint8_t bus, device, function;

  // Of a name such as "0000:03:00.1"; nothing for another domain, or another kind of name.
  static std::optional<Location> Parse(const std::string& name) {
    Location at{};
    // The literal "0000:" rejects other domains, and a name that does not fit leaves fewer than
    // three fields. Two hexadecimal digits can still give a device up to ff, and one digit a
    // function up to f, hence the IsValid check after it.
    const int fields = std::sscanf(name.c_str(), "0000:%2hhx:%2hhx.%1hhx", &at.bus, &at.device, &at.function);
    return fields == 3 && at.IsValid() ? std::optional(at) : std::nullopt;
  }

  bool IsValid() const { return device < kDevices && function < kFunctions; }
  // Numbers the locations without gaps: 03:00.1 gives (3 * 32 + 0) * 8 + 1 = 769, and ff:1f.7 the
  // last, 65,535. Two locations share no index only as long as both are valid.
  unsigned Index() const { return (bus * kDevices + device) * kFunctions + function; }
  std::string SlotAddress() const { return strprintf("0000:%02x:%02x", bus, device); }
  std::string Path() const {
    return strprintf("%s%s.%x", kDevicesDirectory.c_str(), SlotAddress().c_str(), function);
  }
};

// Which functions exist. Callers probe all 65,536 locations, and asking the kernel about each takes
// the better part of a second; one listing answers for a moment, so that hot-plugging still shows.
class PresentFunctions {
 public:
  // Lists afresh however young the bitmap is, and so renews it for the register reads as well.
  std::vector<Location> List() {
    const std::lock_guard lock(mutex_);
    return Refresh();
  }

  bool Contains(Location location) {
    const std::lock_guard lock(mutex_);
    // staleAt_ starts at the clock's epoch, so the first call fills the bitmap.
    if (Clock::now() >= staleAt_) Refresh();
    // The validity test has to come first, since the bitset's operator[] checks no range: ff:ff.0,
    // which a caller can pass, would have index 67,320.
    return location.IsValid() && present_[location.Index()];
  }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kLifetime{5};

  // The caller holds mutex_; this does not lock it again, as std::mutex is not recursive.
  std::vector<Location> Refresh() {
    std::vector<Location> locations;
    // Cleared first, so that a function unplugged since the last listing disappears.
    present_.reset();
    for (const std::string& name : ListDirectory(kDevicesDirectory)) {
      if (const std::optional<Location> location = Location::Parse(name)) {
        locations.push_back(*location);
        present_.set(location->Index());
      }
    }
    // Counted from the end of the listing, so a slow one does not use up its own lifetime.
    staleAt_ = Clock::now() + kLifetime;
    return locations;
  }

  std::mutex mutex_;
  std::bitset<Location::kCount> present_;
  Clock::time_point staleAt_;
};

PresentFunctions presentFunctions;

template <class Register>
Register ReadConfig(Location location, off_t offset) {
  constexpr auto kAllOnes = static_cast<Register>(~0u);
  // Spares a probe of an absent location the open, which is what makes scanning every location
  // affordable.
  if (!presentFunctions.Contains(location)) return kAllOnes;

  const FileDescriptor config(open((location.Path() + "/config").c_str(), O_RDONLY | O_CLOEXEC));
  Register value = 0;
  // A short read counts as a failure too, so a register is never half filled.
  return pread(config.Get(), &value, sizeof value, offset) == sizeof value ? value : kAllOnes;
}

using SlotsByAddress = std::map<std::string, std::string>;

SlotsByAddress ReadSlots() {
  SlotsByAddress slots;
  for (const std::string& name : ListDirectory(kSlotsDirectory)) {
    // Trimmed because sysfs ends the text with a line break, with which no SlotAddress would
    // match.
    const std::string address = ReadWholeFile(kSlotsDirectory + name + "/address").value_or("");
    // The kernel tells slots of one number apart as "3", "3-1", "3-2".
    slots.emplace(StringParseUtility::Trim(address), name.substr(0, name.find('-')));
  }
  return slots;
}

// The function, the bridge above it, the bridge above that, and so on: its sysfs path, backwards.
std::vector<Location> PathToRoot(Location location) {
  std::vector<Location> path{location};
  std::error_code unreadable;  // Leaves the link empty: no bridge is known.
  // The link's target nests each function below its bridge, as in
  // ".../pci0000:00/0000:00:1c.0/0000:03:00.0". The last part is the function itself, already in
  // the path, so the walk starts at its parent.
  auto directory = std::filesystem::read_symlink(location.Path(), unreadable).parent_path();
  // Ends at a name such as "pci0000:00", the root, which Parse refuses.
  while (const std::optional<Location> bridge = Location::Parse(directory.filename())) {
    path.push_back(*bridge);
    directory = directory.parent_path();
  }
  return path;
}

XmlObject DescribeFunction(Location location, const SlotsByAddress& slots) {
  struct Id {
    const char *name, *caption, *file;
  };
  static constexpr Id kIds[] = {
      {smbdef::vendorID, "Vendor ID", "/vendor"},
      {smbdef::deviceID, "Device ID", "/device"},
      {smbdef::subVendorID, "Subsystem Vendor ID", "/subsystem_vendor"},
      {smbdef::subsystemID, "Subsystem ID", "/subsystem_device"},
  };

  XmlObject element = XmlObject::WithTag(xmldef::structure);
  const auto addNumber = [&](const char* name, const char* caption, unsigned number) {
    element.AddProperty(name, caption, std::to_string(number), xafTechnical);
  };

  addNumber(smbdef::bus, "Bus", location.bus);
  addNumber(xmldef::device, "Device", location.device);
  addNumber(smbdef::function, "Function", location.function);
  for (const Id& id : kIds) {
    const std::string text = ReadWholeFile(location.Path() + id.file).value_or("FFFF");
    element.AddProperty(id.name, id.caption, strprintf("%04X", StringParseUtility::ConvertHexString(text)),
                        xafTechnical);
  }

  // On a card with a switch of its own, it is the switch that sits in the slot.
  const std::vector<Location> path = PathToRoot(location);
  // Goes from the function upwards and stops at the first match, so the nearest slot wins and the
  // property is added once.
  for (const Location step : path) {
    if (const auto slot = slots.find(step.SlotAddress()); slot != slots.end()) {
      element.AddProperty(smbdef::slotNumber, "Slot Number", slot->second, xafTechnical);
      break;
    }
  }
  // path[0] is the function itself and path[1] the bridge directly above; a function on a root bus
  // has no path[1] and gets no bridge properties.
  if (path.size() > 1) {
    addNumber(smbdef::primaryBusNumber, "Bridge Bus", path[1].bus);
    addNumber(smbdef::primaryDevNumber, "Bridge Device", path[1].device);
    addNumber(smbdef::primaryFunNumber, "Bridge Function", path[1].function);
  }
  return element;
}

}  // namespace

std::string kovGetPCISummary() {
  const SlotsByAddress slots = ReadSlots();
  XmlObject summary = XmlObject::WithTag("pciSummary");
  for (const Location location : presentFunctions.List())
    summary.AddObject(DescribeFunction(location, slots));
  return summary.GetXmlString();
}

uint8_t kovGetPciConfigBYTE(uint8_t bus, uint8_t device, uint8_t function, uint8_t offset) {
  return ReadConfig<uint8_t>({bus, device, function}, offset);
}

uint16_t kovGetPciConfigWORD(uint8_t bus, uint8_t device, uint8_t function, uint8_t index) {
  // The product is a size_t and does not wrap at 256: index 3 reads offset 6, index 255 offset
  // 510.
  return ReadConfig<uint16_t>({bus, device, function}, index * sizeof(uint16_t));
}
