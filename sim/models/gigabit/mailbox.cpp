// Locks, notices and message memory of both sides.
#include "sim/models/gigabit/mailbox.h"

#include <utility>

#include "sim/models/gigabit/registers.h"

namespace sim::gigabit {
namespace {

// Of either side's control register.
constexpr u32 kSend = 1 << 0;
constexpr u32 kAcknowledge = 1 << 1;
constexpr u32 kVirtualLock = 1 << 2;
constexpr u32 kPhysicalLock = 1 << 3;
// Of the virtual side's; a read clears them.
constexpr u32 kMessageArrived = 1 << 4;
constexpr u32 kAcknowledged = 1 << 5;
constexpr u32 kResetDone = 1 << 7;

constexpr u32 kResetRequest = 0x00000001;
constexpr u32 kGranted = 1U << 31;
constexpr u32 kClearToSend = 1 << 29;

constexpr u32 kVirtualWindowSize = 0x4000;
constexpr u32 kWordCount = std::tuple_size_v<MailboxWords>;

// The functions' mailboxes follow one another, kWordCount dwords each. A virtual function sees
// only its own and uses number 0.
constexpr u32 WordOffset(u32 function, u32 index) {
  return reg::kMailboxMemory + 4 * (function * kWordCount + index);
}

MailboxWords Load(const RegisterFile& registers, u32 function) {
  MailboxWords words;
  for (u32 i = 0; i < kWordCount; ++i) words[i] = registers[WordOffset(function, i)];
  return words;
}

void Store(RegisterFile& registers, u32 function, const MailboxWords& words) {
  for (u32 i = 0; i < kWordCount; ++i) registers[WordOffset(function, i)] = words[i];
}

// Refuses the lock while the other side holds it, so the caller must read the register back to
// learn the outcome. With kVirtualLock set (0x4), a request for kPhysicalLock leaves 0x4.
// Releasing clears only the caller's own bit.
void SetLock(u32& control, u32 lock, bool hold) {
  const bool other_holds = (control & (kVirtualLock | kPhysicalLock) & ~lock) != 0;
  control = (control & ~lock) | BitsIf(hold && !other_holds, lock);
}

// The default answer of a physical function. A reset request gets the MAC address in the six bytes
// after word 0; for others word 0 comes back with two flags, so 0x00000002 becomes 0xA0000002.
MailboxWords Grant(const MailboxWords& request, const MacAddress& address) {
  if (request[0] != kResetRequest) return {request[0] | kGranted | kClearToSend};
  MailboxWords answer = {kResetRequest | kGranted};
  std::memcpy(&answer[1], address.data(), address.size());
  return answer;
}

}  // namespace

Mailboxes::Mailboxes(RegisterFile& registers) : registers_(registers) {
  registers.Define({reg::kMailboxMemory, kAllBits, 0, kCount * kWordCount});
  for (u32 function = 0; function < kCount; ++function) {
    registers.OnWrite(reg::kP2vMailbox + 4 * function,
                      [this, function](u32 written) { OnControl(function, written); });
  }
  for (const u32 notices : {reg::kMbvficr, reg::kVflre}) {
    // Software clears a notice by writing a one to it.
    registers.OnWrite(notices, [this, notices](u32 written) { registers_[notices] &= ~written; });
  }
}

// Every write states the lock anew, so kSend without kPhysicalLock also releases it. The message
// is copied at once, and later writes to the memory don't change the delivery.
void Mailboxes::OnControl(u32 function, u32 written) {
  SetLock(registers_[reg::kP2vMailbox + 4 * function], kPhysicalLock, IsSet(written, kPhysicalLock));
  if (IsSet(written, kSend)) deliveries_.push_back({function, Load(registers_, function)});
  if (IsSet(written, kAcknowledge)) ++acknowledgements_;
}

void Mailboxes::Post(u32 function, const MailboxWords& words) {
  Store(registers_, function, words);
  // Set after the words are stored, so whoever sees the notice finds the message.
  registers_[reg::kMbvficr] |= 1 << function;
}

// Messages use the low half of the register and acknowledgements the high half: bits 3 and 19 for
// function 3.
void Mailboxes::Acknowledge(u32 function) { registers_[reg::kMbvficr] |= 1 << (16 + function); }

void Mailboxes::AnnounceReset(u32 function) { registers_[reg::kVflre] |= 1 << function; }

void Mailboxes::HoldLock(u32 function, bool hold) {
  SetLock(registers_[reg::kP2vMailbox + 4 * function], kVirtualLock, hold);
}

VirtualFunction::VirtualFunction(const AdapterConfig& config, HostMemory& memory)
    : Adapter(config, memory),
      registers_(kVirtualWindowSize),
      peer_([address = config.mac](const MailboxWords& request) { return Grant(request, address); }) {
  AddBar(0, BarKind::kMemory32, kVirtualWindowSize);
  AddExpress(4);

  registers_.Define(
      {reg::kStatus, 0,
       status::kFullDuplex | status::kSpeed1000 | BitsIf(!Has(Fault::kNoLink), status::kLinkUp)});
  registers_.Define({reg::kMailboxMemory, kAllBits, 0, kWordCount});
  registers_.OnWrite(reg::kCtrl, [this](u32 written) {
    // The reset completes at once and leaves the mailbox memory alone.
    if (IsSet(written, ctrl::kReset)) AnnounceReset();
  });
  registers_.OnWrite(reg::kV2pMailbox, [this](u32 written) { OnControl(written); });
  registers_.OnRead(reg::kV2pMailbox, [this] {
    u32& control = registers_[reg::kV2pMailbox];
    // The reader gets the notices, and the register keeps only the other bits, the locks among
    // them.
    return std::exchange(control, control & ~(kMessageArrived | kAcknowledged | kResetDone));
  });
}

u32 VirtualFunction::ReadBar(int /*bar*/, u32 offset, int width) { return registers_.Read(offset, width); }

void VirtualFunction::WriteBar(int /*bar*/, u32 offset, int width, u32 value) {
  registers_.Write(offset, width, value);
}

void VirtualFunction::OnControl(u32 written) {
  SetLock(registers_[reg::kV2pMailbox], kVirtualLock, IsSet(written, kVirtualLock));
  if (!IsSet(written, kSend)) return;
  // Copied before the peer answers, because Post writes the answer into the same memory.
  requests_.push_back(Load(registers_, 0));
  // Without a peer the request is only recorded, and the driver sees no acknowledgement. A peer
  // that returns nothing acknowledges but sends no message.
  if (!peer_) return;
  registers_[reg::kV2pMailbox] |= kAcknowledged;
  if (const auto answer = peer_(requests_.back())) Post(*answer);
}

void VirtualFunction::Post(const MailboxWords& words) {
  Store(registers_, 0, words);
  registers_[reg::kV2pMailbox] |= kMessageArrived;
}

void VirtualFunction::AnnounceReset() { registers_[reg::kV2pMailbox] |= kResetDone; }

// Seen from the virtual function the other side is the physical one, hence the opposite bit to
// Mailboxes::HoldLock.
void VirtualFunction::HoldLock(bool hold) { SetLock(registers_[reg::kV2pMailbox], kPhysicalLock, hold); }

}  // namespace sim::gigabit
