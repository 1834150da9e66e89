// SMBIOS structures and system-ROM variables, from sysfs.
#include "platform/zelcommon/firmware.h"

#include <linux/pci.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "platform/zelcommon/files.h"
#include "platform/zelcommon/smbdef.h"
#include "platform/zelcommon/text.h"
#include "platform/zelcommon/xmldef.h"
#include "platform/zelcommon/xmlobject.h"

namespace {

constexpr char kSmbiosTable[] = "/sys/firmware/dmi/tables/DMI";
constexpr char kVariablesDirectory[] = "/sys/firmware/efi/efivars/";

// A variable's file is named "<name>-<GUID>" and starts with the variable's attributes.
constexpr size_t kGuidLength = 36;
constexpr size_t kAttributesSize = 4;

constexpr uint8_t kTypeEndOfTable = 127;
constexpr uint8_t kTypeEmbeddedAdapters = 209;

// A structure is its header, its data, and strings that end with two zero bytes.
struct StructureHeader {
  uint8_t type;
  uint8_t length;  // Of header and data.
  uint16_t handle;
};
constexpr std::string_view kEndOfStrings("\0\0", 2);

struct EmbeddedAdapter {
  uint8_t deviceAndFunction;
  uint8_t bus;
  uint8_t mac[6];
};

void AddEmbeddedAdapters(XmlObject& structure, std::string_view data) {
  const auto add = [&](const char* name, const char* caption, const std::string& value) {
    structure.AddProperty(name, caption, value, xafTechnical);
  };

  const size_t count = data.size() / sizeof(EmbeddedAdapter);
  add(smbdef::NumberOfEmbeddedNICs, "Number of Embedded NICs", std::to_string(count));
  for (size_t i = 0; i < count; ++i) {
    EmbeddedAdapter adapter;
    std::memcpy(&adapter, &data[i * sizeof adapter], sizeof adapter);
    const uint8_t* mac = adapter.mac;
    add(smbdef::macEmbDev, "Embedded NIC", std::to_string(i + 1));
    add(smbdef::macBus, "Bus", std::to_string(adapter.bus));
    add(smbdef::macDev, "Device", std::to_string(PCI_SLOT(adapter.deviceAndFunction)));
    add(smbdef::macFcn, "Function", std::to_string(PCI_FUNC(adapter.deviceAndFunction)));
    add(smbdef::macMacAdr, "MAC Address",
        strprintf("%02X-%02X-%02X-%02X-%02X-%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]));
  }
}

}  // namespace

std::string kovGetSmbiosInfo() {
  XmlObject info = XmlObject::WithTag("smbios");
  const std::string table = ReadWholeFile(kSmbiosTable).value_or("");

  std::string_view rest = table;
  StructureHeader header;
  while (rest.size() >= sizeof header) {
    std::memcpy(&header, rest.data(), sizeof header);
    const size_t end = rest.find(kEndOfStrings, header.length);
    if (header.type == kTypeEndOfTable || header.length < sizeof header || end == std::string_view::npos)
      break;

    XmlObject structure = XmlObject::WithTag(xmldef::structure);
    structure.SetAttribute(xmldef::type, header.type);
    if (header.type == kTypeEmbeddedAdapters) {
      AddEmbeddedAdapters(structure, rest.substr(sizeof header, header.length - sizeof header));
    }
    info.AddObject(std::move(structure));
    rest.remove_prefix(end + kEndOfStrings.size());
  }
  return info.GetXmlString();
}

bool getEv(const char* name, void* buffer, int* size) {
  const std::string prefix = std::string(name) + '-';
  for (const std::string& file : ListDirectory(kVariablesDirectory)) {
    if (!file.starts_with(prefix) || file.size() != prefix.size() + kGuidLength) continue;

    const std::optional<std::string> variable = ReadWholeFile(kVariablesDirectory + file);
    if (!variable || variable->size() < kAttributesSize) return false;
    *size = static_cast<int>(variable->copy(static_cast<char*>(buffer), std::max(*size, 0), kAttributesSize));
    return true;
  }
  return false;
}
