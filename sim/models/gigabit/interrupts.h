// The interrupt causes, their mask, and the message that an unmasked cause sends.
#pragma once

#include <functional>

#include "sim/hardware/register_file.h"

namespace sim::gigabit {

class Interrupts {
 public:
  Interrupts(RegisterFile& registers, u32 causes, std::function<void()> send_message);
  Interrupts(const Interrupts&) = delete;
  Interrupts& operator=(const Interrupts&) = delete;

  void Raise(u32 causes);

  // These causes never latch from now on.
  void BreakCauses(u32 causes) { working_causes_ &= ~causes; }
  // Causes still latch, but no message leaves.
  void BreakMessages() { send_message_ = nullptr; }

 private:
  void Signal(u32 fresh_bits);

  RegisterFile& registers_;
  u32 working_causes_;
  std::function<void()> send_message_;
};

}  // namespace sim::gigabit
