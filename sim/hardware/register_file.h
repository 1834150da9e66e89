// A window of 32-bit registers with writable masks, reset values, side effects and stuck bits.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "sim/hardware/zeroed_array.h"
#include "sim/types.h"

namespace sim {

class RegisterFile {
 public:
  // One register, or an array of `count` registers `stride` bytes apart.
  struct Row {
    u32 offset;
    u32 writable;
    u32 reset = 0;
    u32 count = 1;
    u32 stride = 4;
  };
  using Reader = std::function<u32()>;
  using Writer = std::function<void(u32 written)>;

  // Registers that no row defines read 0 and keep the `undefined_writable` bits of a write.
  explicit RegisterFile(u32 bytes, u32 undefined_writable = 0);

  // A later row replaces an earlier one. The registers take their reset values at once.
  void Define(const Row& row);
  void Define(std::span<const Row> rows);

  // The reader answers in place of the stored value.
  void OnRead(u32 offset, Reader reader);
  // A read gives the stored value and then clears it: a counter, or latched events.
  void ClearOnRead(u32 offset);
  // A read gives the stored value and then sets the bits: a semaphore that reading takes.
  void SetOnRead(u32 offset, u32 bits);
  // The writer runs after the writable bits were stored. It gets all bits written, in their place
  // in the dword, with zero in the bytes that a narrow access left out.
  void OnWrite(u32 offset, Writer writer);

  // From now on software reads the masked bits as they are in `value`, across resets.
  void StickBits(u32 offset, u32 mask, u32 value);

  void Reset() { values_ = resets_; }

  // Software's side. Beyond the window a read gives 0 and a write is lost.
  u32 Read(u32 offset, int width = 4);
  void Write(u32 offset, int width, u32 value);

  // The hardware's side: the stored value, without masks or side effects.
  u32& operator[](u32 offset) { return values_[offset / 4]; }
  u32 operator[](u32 offset) const { return values_[offset / 4]; }

 private:
  struct Behaviour {
    Reader reader;
    Writer writer;
    u32 stuck_mask = 0;
    u32 stuck_value = 0;
  };
  Behaviour& BehaviourAt(u32 offset);

  // The storage is zero until written, so that a large window of mostly undefined registers costs
  // only the pages that hold defined ones.
  u32 undefined_writable_;
  ZeroedArray<u32> values_;
  ZeroedArray<u32> resets_;
  ZeroedArray<u32> writable_;         // the writable bits that differ from `undefined_writable_`
  ZeroedArray<u16> behaviour_index_;  // 0 for a plain register
  std::vector<Behaviour> behaviours_{1};
};

}  // namespace sim
