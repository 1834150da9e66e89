// The model of an 82598, 82599 or X540 adapter.
#pragma once

#include <memory>
#include <optional>

#include "sim/hardware/interrupts.h"
#include "sim/models/ten_gigabit/data_path.h"
#include "sim/models/ten_gigabit/mailboxes.h"
#include "sim/models/ten_gigabit/nvm.h"
#include "sim/models/ten_gigabit/packet_buffer.h"

namespace sim::ten_gigabit {

// Revision 1 unless the description says otherwise; the PCI function number is the port's.
class TenGigabitAdapter : public Adapter {
 public:
  // The register that `stuck-register` breaks.
  static constexpr u32 kStuckRegister = reg::RxQueue(37) + 4;

  TenGigabitAdapter(const AdapterConfig& config, HostMemory& memory, const Board& board);

  std::vector<u16> NvmImage() const override { return nvm_.Image(); }
  u32 LinkSpeed() const override { return 10000; }

  RegisterFile& registers() { return registers_; }
  Interrupts& interrupts() { return interrupts_; }
  Nvm& nvm() { return nvm_; }
  Port& port() { return port_; }
  PacketBuffer& receive_buffer() { return receive_buffer_; }
  PacketBuffer& transmit_buffer() { return transmit_buffer_; }
  DataPath& data_path() { return data_path_; }
  // Throws std::bad_optional_access unless this is an 82599.
  Mailboxes& mailboxes() { return mailboxes_.value(); }

  // Whether software holds a semaphore or a resource.
  bool HoldsSemaphore() const { return (registers_[reg::kSemaphore] | registers_[reg::kResources]) != 0; }

 private:
  u32 ReadBar(int bar, u32 offset, int width) override;
  void WriteBar(int bar, u32 offset, int width, u32 value) override;
  // The flash address that an access means, if it means one.
  std::optional<u32> FlashAddress(int bar, u32 offset) const;
  void AddWindows();
  void WriteControl(u32 written);

  const Board& board_;
  RegisterFile registers_;
  Interrupts interrupts_;
  Nvm nvm_;
  Port port_;
  PacketBuffer receive_buffer_;
  PacketBuffer transmit_buffer_;
  DataPath data_path_;
  std::optional<Mailboxes> mailboxes_;
};

// Also knows the 82599's virtual function, which has a link and hardly anything else.
std::unique_ptr<Adapter> MakeTenGigabitAdapter(const AdapterConfig& config, HostMemory& memory);

}  // namespace sim::ten_gigabit
