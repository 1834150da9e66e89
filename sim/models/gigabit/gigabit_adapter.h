// An Intel gigabit adapter: the controller's units on one register file, behind its PCI windows.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "sim/hardware/adapter.h"
#include "sim/models/gigabit/boot_flash.h"
#include "sim/models/gigabit/chipset_flash.h"
#include "sim/models/gigabit/data_path.h"
#include "sim/models/gigabit/mailbox.h"
#include "sim/models/gigabit/packet_buffer.h"
#include "sim/models/gigabit/port.h"
#include "sim/models/gigabit/semaphores.h"

namespace sim::gigabit {

// The standard faults: `stuck-register` holds bit 0 of FCTTV at 1, `stuck-fifo` a bit of one buffer
// word at 0, `no-interrupt` latches no cause, `eeprom-checksum` flips a bit of the NVM, and
// `no-link` empties the connector. With `plug=0` the cable goes to a partner.
class GigabitAdapter : public Adapter {
 public:
  enum class Via { kMemory, kIoPorts };
  // Sees each register write, at the offset that software used, before it takes effect.
  using Observer = std::function<void(u32 offset, u32 value, Via via)>;

  GigabitAdapter(const AdapterConfig& config, HostMemory& memory, const Device& device);

  const Controller& controller() const { return controller_; }

  // In the layout of the 82543 and later, on an 82542 too. Define() gives a register another reset value.
  RegisterFile& registers() { return registers_; }
  void set_observer(Observer observer) { observer_ = std::move(observer); }
  u64 reset_count() const { return reset_count_; }

  Interrupts& interrupts() { return interrupts_; }
  Semaphores& semaphores() { return semaphores_; }
  PacketBuffer& packet_buffer() { return packet_buffer_; }
  Port& port() { return port_; }
  PagedPhy& phy() { return port_.phy(); }
  DataPath& data_path() { return data_path_; }
  BootFlash& boot_flash() { return boot_flash_; }
  Nvm& nvm() { return *nvm_; }
  // These two throw on a controller that has none.
  ChipsetFlash& chipset_flash() { return dynamic_cast<ChipsetFlash&>(*nvm_); }
  Mailboxes& mailboxes() { return mailboxes_.value(); }

  NvmWords NvmImage() const final { return nvm_->Image(); }
  // Programs the NVM and lets the controller load it, as after a power cycle.
  void SetNvmImage(const NvmWords& words);
  // The same for one word, with the checksum made to suit.
  void SetNvmWord(u32 index, u16 value);

 private:
  u32 ReadBar(int bar, u32 offset, int width) override;
  void WriteBar(int bar, u32 offset, int width, u32 value) override;
  u32 ReadRegister(u32 offset, int width);
  void WriteRegister(u32 offset, int width, u32 value, Via via);
  u32 ReadFlash(u32 offset, int width);
  void WriteFlash(u32 offset, int width, u32 value);
  u32 ReadPort(u32 port, int width);
  void WritePort(u32 port, int width, u32 value);

  std::unique_ptr<Nvm> MakeNvm();
  void AddWindows();
  void DefineControl();
  void AddFaults();
  void OnControlWritten();
  void Reset();
  void LoadNvm();

  const Controller& controller_;
  RegisterFile registers_;
  Interrupts interrupts_;
  Semaphores semaphores_;
  PacketBuffer packet_buffer_;
  Port port_;
  DataPath data_path_;
  BootFlash boot_flash_;
  std::unique_ptr<Nvm> nvm_;
  std::optional<Mailboxes> mailboxes_;
  Observer observer_;
  u32 io_address_ = 0;
  u64 reset_count_ = 0;
};

// A GigabitAdapter or a VirtualFunction; null for the IDs of other families.
std::unique_ptr<Adapter> MakeGigabitAdapter(const AdapterConfig& config, HostMemory& memory);

}  // namespace sim::gigabit
