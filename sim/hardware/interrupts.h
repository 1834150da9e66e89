// The interrupt causes, their mask, and the message that an unmasked cause sends.
#pragma once

#include <functional>

#include "sim/hardware/register_file.h"

namespace sim {

class Interrupts {
 public:
  // The registers' offsets. Reading the causes clears them; the mask is read at `mask_set`.
  struct Layout {
    u32 causes;
    u32 cause_set;
    u32 mask_set;
    u32 mask_clear;
  };

  Interrupts(RegisterFile& registers, const Layout& layout, u32 causes, std::function<void()> send_message);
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
  Layout layout_;
  u32 working_causes_;
  std::function<void()> send_message_;
};

}  // namespace sim
