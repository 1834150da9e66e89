// The four interrupt registers.
#include "sim/hardware/interrupts.h"

#include <utility>

namespace sim {

// Latches causes in a register and sends a message when a fresh one is unmasked. Raise and writes
// to the set registers meet in Signal. The register handlers capture `this`, so the object must
// outlive their use.
Interrupts::Interrupts(RegisterFile& registers, const Layout& layout, u32 causes,
                       std::function<void()> send_message)
    : registers_(registers),
      layout_(layout),
      working_causes_(causes),
      send_message_(std::move(send_message)) {
  registers.ClearOnRead(layout_.causes);
  registers.OnWrite(layout_.causes, [this](u32 written) { registers_[layout_.causes] &= ~written; });
  registers.OnWrite(layout_.cause_set, [this](u32 written) { Raise(written); });
  registers.OnWrite(layout_.mask_clear, [this](u32 written) { registers_[layout_.mask_set] &= ~written; });
  registers.OnWrite(layout_.mask_set, [this, causes](u32 written) {
    registers_[layout_.mask_set] |= written & causes;
    // Unmasking a cause that is already latched sends its message now.
    Signal(written);
  });
}

void Interrupts::Raise(u32 causes) {
  registers_[layout_.causes] |= causes & working_causes_;
  Signal(causes);
}

void Interrupts::Signal(u32 fresh_bits) {
  // Tests only the bits just raised or unmasked, so an older pending cause does not trigger
  // another message.
  if ((registers_[layout_.causes] & registers_[layout_.mask_set] & fresh_bits) != 0 && send_message_)
    send_message_();
}

}  // namespace sim
