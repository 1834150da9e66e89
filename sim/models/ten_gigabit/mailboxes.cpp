// Mailbox memory, locks and events.
#include "sim/models/ten_gigabit/mailboxes.h"

#include <algorithm>

namespace sim::ten_gigabit {
namespace {

// Plays the virtual functions' side of the mailboxes on top of plain registers. Send fills a
// function's mailbox memory and raises its event bit, and writing ones to an event register clears
// those bits. A control write with the sent bit runs Deliver, which keeps the message and may
// answer it.
constexpr u32 kFunctions = 64;
constexpr u32 kWords = 16;
constexpr u32 kMessageSent = 1 << 0;
constexpr u32 kLock = 1 << 3;
constexpr u32 kResetEvents[] = {0x600, 0x1C0};

// Sixteen functions share a register: function 20 uses 0x714, with bit 4 for a message and bit 20
// for an acknowledgement.
constexpr u32 Events(u32 vf) { return 0x710 + 4 * (vf / 16); }
constexpr u32 Control(u32 vf) { return 0x4B00 + 4 * vf; }
constexpr u32 Memory(u32 vf) { return 0x13000 + 4 * kWords * vf; }

}  // namespace

Mailboxes::Mailboxes(RegisterFile& registers) : registers_(registers), message_(kWords) {
  registers.Define({Memory(0), kAllBits, 0, kFunctions * kWords});
  registers.Define({Control(0), kLock, 0, kFunctions});
  for (u32 vf = 0; vf < kFunctions; ++vf) {
    registers.OnWrite(Control(vf), [this, vf](u32 written) {
      if (IsSet(written, kMessageSent)) Deliver(vf);
    });
    registers.OnWrite(Events(vf), [this, vf](u32 written) { registers_[Events(vf)] &= ~written; });
  }
  for (u32 half = 0; half < 2; ++half) {
    registers.OnWrite(0x700 + 4 * half,
                      [this, half](u32 written) { registers_[kResetEvents[half]] &= ~written; });
  }
}

void Mailboxes::Send(u32 vf, const std::vector<u32>& words) {
  // Takes at most 16 words; more would run into the next function's memory.
  std::ranges::copy(words, &registers_[Memory(vf)]);
  registers_[Events(vf)] |= 1U << vf % 16;
}

void Mailboxes::Reset(u32 vf) { registers_[kResetEvents[vf / 32]] |= 1U << vf % 32; }

void Mailboxes::HoldLock(u32 vf) { registers_.StickBits(Control(vf), kLock, 0); }

void Mailboxes::Deliver(u32 vf) {
  // Copied first, because the answer is written over the same mailbox memory.
  std::copy_n(&registers_[Memory(vf)], kWords, message_.begin());
  if (!answer_) return;
  registers_[Events(vf)] |= 0x10000U << vf % 16;
  Send(vf, *answer_);
}

}  // namespace sim::ten_gigabit
