// What an adapter of the simulated machine is: the parsed form of "VVVV:DDDD[,key=value]...".
#pragma once

#include <array>
#include <compare>
#include <optional>
#include <string>

#include "sim/types.h"

namespace sim {

enum class Fault {
  kStuckRegister,
  kStuckFifo,
  kNoInterrupt,
  kEepromChecksum,
  kUnwritableNvm,
  kCorruptFrames,
  kDropFrames,
  kNoLink,
  kDead,
  kVendorTest,
};

struct PciAddress {
  u8 bus = 0;
  u8 device = 0;
  u8 function = 0;

  std::string Text() const;  // "0000:01:00.0"
  bool operator==(const PciAddress&) const = default;
};

using MacAddress = std::array<u8, 6>;

struct AdapterConfig {
  u16 vendor = 0;
  u16 device = 0;
  std::optional<u8> revision;  // rev=; the model chooses when absent
  u16 subsystem_vendor = 0;    // subsystem=VVVV:DDDD
  u16 subsystem_device = 0;
  PciAddress address;       // pci=BB:DD.F; by default a bus of its own, from 1 up
  std::optional<int> slot;  // slot=; none for an adapter on the system board
  MacAddress mac{};         // mac=
  std::string ip;           // ip=, in a /24 whose .1 is the peer's; ip=none leaves it empty
  std::string name;         // name=, of the interface
  bool has_driver = true;   // driver=0: a PCI function without an interface
  bool fibre = false;       // media=fibre
  bool plug = true;         // plug=0: no loopback plug
  u32 faults = 0;           // fault=, may be repeated

  bool Has(Fault fault) const { return (faults >> static_cast<int>(fault) & 1) != 0; }
  bool FailsVendorTests() const { return Has(Fault::kVendorTest) || Has(Fault::kDead); }
  std::string MacText() const;  // "02:00:5e:10:20:30"
  std::string PeerIp() const;   // address .1 of the adapter's /24
};

// Parses the description of the machine's index-th adapter; throws std::invalid_argument.
AdapterConfig ParseAdapter(const std::string& text, int index);

}  // namespace sim
