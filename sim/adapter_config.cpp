// Parsing of adapter descriptions.
#include "sim/adapter_config.h"

#include <arpa/inet.h>
#include <net/if.h>

#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace sim {
namespace {

// In the order of Fault.
constexpr std::string_view kFaultNames[] = {
    "stuck-register", "stuck-fifo", "no-interrupt", "eeprom-checksum", "unwritable-nvm", "corrupt-frames",
    "drop-frames",    "no-link",    "dead",         "vendor-test"};

// True when the format converts every field and nothing of the text is left over.
template <typename... Fields>
bool Scan(const std::string& text, const std::string& format, Fields*... fields) {
  char rest = 0;
  return std::sscanf(text.c_str(), (format + "%c").c_str(), fields..., &rest) == sizeof...(fields);
}

bool SetFlag(bool& flag, const std::string& value, std::string_view off, std::string_view on) {
  flag = value == on;
  return flag || value == off;
}

bool AddFault(AdapterConfig& config, const std::string& name) {
  for (size_t bit = 0; bit < std::size(kFaultNames); ++bit) {
    if (kFaultNames[bit] != name) continue;
    config.faults |= 1U << bit;
    return true;
  }
  return false;
}

bool SetKey(AdapterConfig& config, const std::string& key, const std::string& value) {
  if (key == "rev") return Scan(value, "%hhi", reinterpret_cast<signed char*>(&config.revision.emplace()));
  if (key == "subsystem") return Scan(value, "%4hx:%4hx", &config.subsystem_vendor, &config.subsystem_device);
  if (key == "slot") return Scan(value, "%3d", &config.slot.emplace()) && *config.slot >= 0;
  if (key == "driver") return SetFlag(config.has_driver, value, "0", "1");
  if (key == "media") return SetFlag(config.fibre, value, "copper", "fibre");
  if (key == "plug") return SetFlag(config.plug, value, "0", "1");
  if (key == "fault") return AddFault(config, value);
  if (key == "pci") {
    PciAddress& at = config.address;
    return Scan(value, "%2hhx:%2hhx.%1hhx", &at.bus, &at.device, &at.function) && at.device < 32 &&
           at.function < 8;
  }
  if (key == "mac") {
    u8* mac = config.mac.data();
    return Scan(value, "%2hhx%*[-:]%2hhx%*[-:]%2hhx%*[-:]%2hhx%*[-:]%2hhx%*[-:]%2hhx", mac, mac + 1, mac + 2,
                mac + 3, mac + 4, mac + 5);
  }
  if (key == "ip") {
    in_addr parsed{};
    config.ip = value == "none" ? "" : value;
    return config.ip.empty() || (inet_pton(AF_INET, value.c_str(), &parsed) == 1 && value != config.PeerIp());
  }
  if (key == "name") {
    config.name = value;
    return !value.empty() && value.size() < IFNAMSIZ && value.find_first_of(" \t\n/:#\"\\") == value.npos;
  }
  return false;
}

}  // namespace

std::string PciAddress::Text() const {
  char text[16];
  std::snprintf(text, sizeof text, "0000:%02x:%02x.%x", bus, device, function);
  return text;
}

std::string AdapterConfig::MacText() const {
  char text[18];
  std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4],
                mac[5]);
  return text;
}

std::string AdapterConfig::PeerIp() const { return ip.substr(0, ip.rfind('.')) + ".1"; }

AdapterConfig ParseAdapter(const std::string& text, int index) {
  AdapterConfig config;
  config.address.bus = static_cast<u8>(index + 1);
  config.mac = {0x00, 0x1B, 0x21, 0x3C, 0x4D, static_cast<u8>(0x10 + index)};
  config.ip = "10.77." + std::to_string(index) + ".2";
  config.name = "eth" + std::to_string(index);

  std::istringstream fields(text);
  std::string field;
  std::getline(fields, field, ',');
  if (!Scan(field, "%4hx:%4hx", &config.vendor, &config.device)) {
    throw std::invalid_argument("an adapter begins with its PCI IDs, VVVV:DDDD: " + text);
  }
  config.subsystem_vendor = config.vendor;
  config.subsystem_device = 0x0001;

  while (std::getline(fields, field, ',')) {
    const size_t equals = field.find('=');
    if (equals == field.npos || !SetKey(config, field.substr(0, equals), field.substr(equals + 1))) {
      throw std::invalid_argument("bad adapter setting: " + field);
    }
  }
  return config;
}

}  // namespace sim
