// The mailboxes between an 82576 and its virtual functions. A model of either side plays the other.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "sim/hardware/adapter.h"
#include "sim/hardware/register_file.h"

namespace sim::gigabit {

// All words of a mailbox; those beyond a message are what was there before.
using MailboxWords = std::array<u32, 16>;

// The physical function's side.
class Mailboxes {
 public:
  static constexpr u32 kCount = 8;
  struct Delivery {
    u32 function;
    MailboxWords words;
  };

  explicit Mailboxes(RegisterFile& registers);
  Mailboxes(const Mailboxes&) = delete;
  Mailboxes& operator=(const Mailboxes&) = delete;

  // What a virtual function does. While it holds the lock, software cannot get it.
  void Post(u32 function, const MailboxWords& words);
  void Acknowledge(u32 function);
  void AnnounceReset(u32 function);
  void HoldLock(u32 function, bool hold);

  // What software has sent and acknowledged.
  const std::vector<Delivery>& deliveries() const { return deliveries_; }
  u64 acknowledgements() const { return acknowledgements_; }

 private:
  void OnControl(u32 function, u32 written);

  RegisterFile& registers_;
  std::vector<Delivery> deliveries_;
  u64 acknowledgements_ = 0;
};

// Device 0x10CA: a reset bit, the link status and the virtual side of a mailbox.
class VirtualFunction : public Adapter {
 public:
  static constexpr u16 kDeviceId = 0x10CA;

  // Gets each request, which is then acknowledged, and returns the answer if there is one.
  using Peer = std::function<std::optional<MailboxWords>(const MailboxWords& request)>;

  // The first peer answers a reset with the adapter's address, and grants every other request.
  VirtualFunction(const AdapterConfig& config, HostMemory& memory);

  RegisterFile& registers() { return registers_; }

  // What the physical function does. Without a peer nothing is acknowledged or answered.
  void set_peer(Peer peer) { peer_ = std::move(peer); }
  void Post(const MailboxWords& words);
  void AnnounceReset();
  void HoldLock(bool hold);

  const std::vector<MailboxWords>& requests() const { return requests_; }

 private:
  u32 ReadBar(int bar, u32 offset, int width) override;
  void WriteBar(int bar, u32 offset, int width, u32 value) override;
  void OnControl(u32 written);

  RegisterFile registers_;
  Peer peer_;
  std::vector<MailboxWords> requests_;
};

}  // namespace sim::gigabit
