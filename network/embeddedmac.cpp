// Finding an embedded adapter in the SMBIOS record and in the system-ROM variable.
#include "network/embeddedmac.h"

#include <linux/pci.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/zelcommon/firmware.h"
#include "platform/zelcommon/smbdef.h"
#include "platform/zelcommon/text.h"
#include "platform/zelcommon/trace.h"
#include "platform/zelcommon/xmldef.h"
#include "platform/zelcommon/xmlobject.h"

namespace {

struct Location {
  long bus = 0, device = 0, function = 0;
  bool operator==(const Location&) const = default;
};

// The layout of the variable KTRMAC.
struct RomAddresses {
  struct Entry {
    uint8_t deviceAndFunction;
    uint8_t bus;
    uint8_t mac[6];
  };
  uint8_t length;  // Of the entries, in bytes
  Entry entries[8];
};
static_assert(sizeof(RomAddresses) == 65);

bool IsNamed(const XmlObject& property, const char* name) {
  return compare_nocase(property.GetAttributeValue(xmldef::name), name) == 0;
}

long NumberOf(const XmlObject& property) {
  return StringParseUtility::ParseLong(property.GetAttributeValue(xmldef::value), 10);
}

// The properties are `count` groups of equal length, one for each adapter. What a group leaves out
// carries over from the group before it.
std::optional<std::string> FindInSmbios(std::span<const XmlObject* const> properties, long count,
                                        Location wanted) {
  if (count <= 0 || count > std::ssize(properties)) return std::nullopt;
  const size_t groupLength = properties.size() / count;

  Location found;
  std::string mac;
  for (long group = 0; group < count; ++group) {
    for (const XmlObject* property : properties.subspan(group * groupLength, groupLength)) {
      if (IsNamed(*property, smbdef::macBus)) found.bus = NumberOf(*property);
      if (IsNamed(*property, smbdef::macDev)) found.device = NumberOf(*property);
      if (IsNamed(*property, smbdef::macFcn)) found.function = NumberOf(*property);
      if (IsNamed(*property, smbdef::macMacAdr)) {
        mac = property->GetAttributeValue(xmldef::value);
        dbgprintf("MAC address = %s\n", mac.c_str());
      }
    }
    dbgprintf("expected bus=%d, dev=%d, func=%d; found bus=%d, dev=%d, func=%d\n",
              static_cast<int>(wanted.bus), static_cast<int>(wanted.device),
              static_cast<int>(wanted.function), static_cast<int>(found.bus), static_cast<int>(found.device),
              static_cast<int>(found.function));
    if (found == wanted) return mac;
  }
  return std::nullopt;
}

std::string FindInSystemRom(Location wanted) {
  RomAddresses variable{};
  int size = sizeof variable;
  if (!getEv("KTRMAC", &variable, &size)) {
    dbgprintf("getEv was not successful\n");
    return "";
  }
  dbgprintf("Size of the ev data returned %d\n", variable.length);

  // The length byte may announce more than was delivered.
  const size_t length = std::min<int>(variable.length, std::max(size - 1, 0));
  for (const RomAddresses::Entry& entry : std::span(variable.entries, length / sizeof(RomAddresses::Entry))) {
    const Location found{entry.bus, PCI_SLOT(entry.deviceAndFunction), PCI_FUNC(entry.deviceAndFunction)};
    std::string mac;
    for (const uint8_t octet : entry.mac) mac += strprintf("%02x", octet);
    dbgprintf("Success\n");
    dbgprintf("Mac address %s\n", mac.c_str());
    dbgprintf("bus=%02x, dev=%02x, func=%02x\n", static_cast<unsigned int>(entry.bus),
              static_cast<unsigned int>(found.device), static_cast<unsigned int>(found.function));
    if (found == wanted) return mac;
  }
  return "";
}

}  // namespace

std::string GetEmbeddedMacAddress(int bus, int device, int function) {
  const XmlObject smbios(kovGetSmbiosInfo());
  const XmlObject* record = smbios.FindFirstMatch(xmldef::structure, "@type='209'");
  if (!record) return "";
  const std::vector<const XmlObject*> properties = record->FindObjects(xmldef::property);
  if (properties.empty()) return "";

  dbgprintf("Calling prop->GetAttributeValue(xmldef::name)\n");
  const XmlObject& count = *properties.front();
  if (!IsNamed(count, smbdef::NumberOfEmbeddedNICs)) return "";

  const Location wanted{bus, device, function};
  const std::optional<std::string> mac =
      FindInSmbios(std::span(properties).subspan(1), NumberOf(count), wanted);
  return mac ? *mac : FindInSystemRom(wanted);
}
