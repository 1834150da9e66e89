// What sets the gigabit controllers apart: a row of data for each, and the devices built on them.
#pragma once

#include <optional>
#include <string_view>

#include "sim/adapter_config.h"
#include "sim/models/gigabit/paged_phy.h"

namespace sim::gigabit {

constexpr u16 kIntel = 0x8086;

// Controllers of a family share their registers. Oldest first; from k82571 on they are PCI Express.
enum class Family { k82542, k82543, k82540, k82541, k82571, k82573, k80003, kChipset, k82575 };

enum class NvmKind { kMicrowire, kSpi, kShadowedFlash, kChipsetFlash };
struct NvmSpec {
  NvmKind kind;
  u32 words;
  int address_bits = 0;  // of a serial EEPROM
};

// How software reaches the packet buffer: in the register window whole, in the window a page at a
// time, or through a control register that sees the port's own buffer or that of all ports.
enum class BufferAccess { kWindow, kPagedWindow, kIndirect, kIndirectShared };
struct BufferSpec {
  u32 total_kb;
  u32 receive_kb;  // after power-on
  BufferAccess access = BufferAccess::kWindow;
};

enum class BootFlashKind { kNone, kParallel, kSerialOnPins, kSerial };

enum Feature : u32 {
  kIoWindow = 1 << 0,    // registers are also reached through two I/O ports
  kMdioPins = 1 << 1,    // software drives the PHY's management pins and its reset pin
  kResetAlias = 1 << 2,  // CTRL has a second address
  kMsiX = 1 << 3,
  kMailbox = 1 << 4,      // to virtual functions
  kReportsBank = 1 << 5,  // EECD says which flash bank is valid
  kMdicConfig = 1 << 6,   // the PHY's address has a register of its own
  kOneWindow = 1 << 7,    // the flash follows the registers in their window
};

struct Controller {
  std::string_view name;
  Family family;
  u32 causes;  // the interrupt causes that exist
  u32 queues;  // in each direction
  BufferSpec buffer;
  NvmSpec nvm;
  BootFlashKind boot_flash;
  u32 features;

  bool Has(Feature feature) const { return (features & feature) != 0; }
  bool IsExpress() const { return family >= Family::k82571; }
};

// Fibre includes a SerDes on a backplane. With SGMII a copper PHY sits behind the SerDes.
enum class Media { kCopper, kFibre, kSgmii };

struct Device {
  const Controller& controller;
  Media media;
  const PhySpec* phy;  // null without one
};

// The physical function with the adapter's IDs, if there is one. `media=fibre` changes a board of
// the 82575 family; elsewhere the ID decides, and a contradiction throws std::invalid_argument.
std::optional<Device> FindDevice(const AdapterConfig& config);

}  // namespace sim::gigabit
