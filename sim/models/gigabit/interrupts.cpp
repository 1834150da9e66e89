// ICR, ICS, IMS and IMC.
#include "sim/models/gigabit/interrupts.h"

#include <utility>

#include "sim/models/gigabit/registers.h"

namespace sim::gigabit {

// Latches causes in ICR and sends a message when a cause just raised is unmasked, or when a mask
// bit just set meets a cause already latched; reading ICR returns and clears it.
Interrupts::Interrupts(RegisterFile& registers, u32 causes, std::function<void()> send_message)
    : registers_(registers), working_causes_(causes), send_message_(std::move(send_message)) {
  registers.OnRead(reg::kIcr, [this] { return std::exchange(registers_[reg::kIcr], 0); });
  registers.OnWrite(reg::kIcr, [this](u32 written) { registers_[reg::kIcr] &= ~written; });
  registers.OnWrite(reg::kIcs, [this](u32 written) { Raise(written); });
  registers.OnWrite(reg::kImc, [this](u32 written) { registers_[reg::kIms] &= ~written; });
  registers.OnWrite(reg::kIms, [this, causes](u32 written) {
    registers_[reg::kIms] |= written & causes;
    Signal(written);
  });
}

void Interrupts::Raise(u32 causes) {
  registers_[reg::kIcr] |= causes & working_causes_;
  Signal(causes);
}

// Looks only at the bits just raised or unmasked, so an older cause still in ICR doesn't send
// another message.
void Interrupts::Signal(u32 fresh_bits) {
  if ((registers_[reg::kIcr] & registers_[reg::kIms] & fresh_bits) != 0 && send_message_) send_message_();
}

}  // namespace sim::gigabit
