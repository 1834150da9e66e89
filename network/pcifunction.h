// One function on the PCI bus, and the vendors that the component tells apart.
#pragma once

#include <linux/pci_regs.h>

#include <cstdint>

#include "platform/zelcommon/pci.h"

namespace pcivendor {
inline constexpr uint16_t kQLogic = 0x1077;
inline constexpr uint16_t kBroadcom = 0x14E4;
inline constexpr uint16_t kMellanox = 0x15B3;
inline constexpr uint16_t kNetXen = 0x4040;
inline constexpr uint16_t kIntel = 0x8086;
}  // namespace pcivendor

struct PciIds {
  uint16_t vendor, device, subVendor, subDevice;
};

// Offsets count bytes of configuration space. An absent function reads as all ones.
struct PciFunction {
  static constexpr uint8_t kDevicesPerBus = 32;
  static constexpr uint8_t kFunctionsPerDevice = 8;

  uint8_t ReadByte(uint8_t offset) const { return kovGetPciConfigBYTE(bus, device, function, offset); }
  uint16_t ReadWord(uint8_t offset) const { return kovGetPciConfigWORD(bus, device, function, offset / 2); }

  PciIds ReadIds() const {
    return {ReadWord(PCI_VENDOR_ID), ReadWord(PCI_DEVICE_ID), ReadWord(PCI_SUBSYSTEM_VENDOR_ID),
            ReadWord(PCI_SUBSYSTEM_ID)};
  }

  unsigned int LocationCode() const { return bus << 16 | device << 8 | function; }

  uint8_t bus, device, function;
};
