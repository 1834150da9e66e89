// One PCI function: its configuration space, base address registers and capabilities.
#pragma once

#include <array>
#include <span>

#include "sim/adapter_config.h"
#include "sim/types.h"

namespace sim {

class PciFunction {
 public:
  static constexpr int kRomBar = 6;  // the expansion ROM counts as a seventh window
  static constexpr int kBarCount = 7;
  enum class BarKind { kNone, kIo, kMemory32, kMemory64 };

  struct Identity {
    u16 vendor;
    u16 device;
    u8 revision;
    u32 class_code;  // class, subclass and programming interface
    u16 subsystem_vendor;
    u16 subsystem_device;
  };
  struct Bar {
    BarKind kind = BarKind::kNone;
    u32 size = 0;
  };

  PciFunction(PciAddress address, const Identity& identity);
  virtual ~PciFunction() = default;
  PciFunction(const PciFunction&) = delete;
  PciFunction& operator=(const PciFunction&) = delete;

  PciAddress address() const { return address_; }

  // Configuration cycles of 1, 2 or 4 bytes; a write changes writable bits only.
  u32 ReadConfig(u32 offset, int width) const;
  virtual void WriteConfig(u32 offset, int width, u32 value);
  std::span<const u8> config_space() const { return config_; }

  // Sets configuration bytes from the hardware's side, and which of their bits software may write.
  void DefineConfig(u32 offset, int width, u32 value, u32 writable = 0);

  // A window of `size` bytes (a power of two). The bus assigns its address.
  void AddBar(int index, BarKind kind, u32 size);
  void AddMsi();  // the 64-bit layout
  void AddMsiX(int vectors, int table_bar);
  enum class ExpressPort { kEndpoint = 0, kRootPort = 4 };
  void AddExpress(int lanes, int generation = 1, ExpressPort port = ExpressPort::kEndpoint);
  // Links any other capability of `size` bytes into the list and returns its offset.
  u32 AddCapability(u8 id, u32 size);

  const Bar& bar(int index) const { return bars_[index]; }
  u64 BarAddress(int index) const;
  void SetBarAddress(int index, u32 address);
  // Whether the command register (and for the ROM its enable bit) lets the window answer.
  bool Decodes(int index) const;
  bool IsBusMaster() const;

  // An access of 1, 2 or 4 bytes that the bus decoded to one of the windows.
  virtual u32 BusRead(int bar, u32 offset, int width);
  virtual void BusWrite(int bar, u32 offset, int width, u32 value);

 protected:
  struct Message {
    u64 address;
    u16 data;
  };
  // The message that software has set up; none while MSI is absent or off.
  std::optional<Message> MsiMessage() const;

 private:
  PciAddress address_;
  std::array<u8, 4096> config_{};
  std::array<u8, 4096> writable_{};
  std::array<Bar, kBarCount> bars_{};
  u32 next_capability_ = 0x50;
  u32 last_link_;
  u32 msi_ = 0;
};

}  // namespace sim
