// The patterns that the controller code's sequences are made of: fail early, wait, poll, hold a lock.
// For this folder's sources only.
#pragma once

#include <algorithm>
#include <initializer_list>

#include "intel/shared/e1000/access.h"
#include "intel/src/nal.h"

// Leaves the calling function with the result of a step that failed.
#define E1000_TRY(step)                                     \
  do {                                                      \
    if (const s32 step_result = (step)) return step_result; \
  } while (false)

// The format's first conversion is %s, for the calling function's name.
#define E1000_DEBUG(format, ...) \
  NalMaskedDebugPrint(NAL_DBG_SHARED_CODE, format, __func__ __VA_OPT__(, ) __VA_ARGS__)

// The trace that a function has been entered.
#define E1000_TRACE_ENTRY() NalMaskedDebugPrint(NAL_DBG_ENTRY, "Entering %s\n", __func__)

// `result`, after a debug message if it is a failure.
#define E1000_EXPLAIN(result, format) e1000::Explain(result, format, __func__)

namespace e1000 {

inline s32 Explain(s32 result, const char* format, const char* function) {
  if (result != E1000_SUCCESS) NalMaskedDebugPrint(NAL_DBG_SHARED_CODE, format, function);
  return result;
}

// For a clean-up whose own failure counts, but must not hide an earlier one.
constexpr s32 FirstFailure(s32 earlier, s32 later) { return earlier != E1000_SUCCESS ? earlier : later; }

template <typename T>
constexpr bool IsOneOf(T value, std::initializer_list<std::type_identity_t<T>> values) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

inline bool IsCopper(const e1000_hw* hw) { return hw->phy.media_type == e1000_media_copper; }

// `word` with `bits` set or cleared.
template <typename Word>
constexpr Word WithBits(Word word, std::type_identity_t<Word> bits, bool set) {
  return set ? word | bits : word & ~bits;
}

constexpr Milliseconds operator""_ms(unsigned long long count) { return {static_cast<u32>(count)}; }
constexpr Microseconds operator""_us(unsigned long long count) { return {static_cast<u32>(count)}; }

template <typename Interval>
void Wait(Interval interval) {
  interval.Wait();
}

// False when the tries ran out.
template <typename Interval>
bool PollUntilSet(e1000_hw* hw, u32 offset, u32 bit, u32 tries, Interval interval) {
  return NalPoll(tries, interval, [&] { return AnySet(hw, offset, bit); });
}

template <typename Interval>
bool PollUntilClear(e1000_hw* hw, u32 offset, u32 bit, u32 tries, Interval interval) {
  return NalPoll(tries, interval, [&] { return !AnySet(hw, offset, bit); });
}

// For a command just given: waits before each read, and returns the last value read.
template <typename Interval>
u32 AwaitBit(e1000_hw* hw, u32 offset, u32 bit, u32 tries, Interval interval) {
  u32 value = 0;
  NalWaitAndPoll(tries, interval, [&] { return (value = E1000_READ_REG(hw, offset)) & bit; });
  return value;
}

// Tries to take a resource that is shared with firmware, and gives it back only if it was obtained.
class Claim {
 public:
  Claim(e1000_hw* hw, s32 (*acquire)(e1000_hw*), void (*release)(e1000_hw*))
      : hw_(hw), release_(release), result_(acquire(hw)) {}
  Claim(const Claim&) = delete;
  Claim& operator=(const Claim&) = delete;
  ~Claim() {
    if (result_ == E1000_SUCCESS) release_(hw_);
  }

  s32 result() const { return result_; }

 private:
  e1000_hw* hw_;
  void (*release_)(e1000_hw*);
  s32 result_;
};

// Runs `work` while holding the PHY, or returns why it cannot be had. A caller that holds it already
// says `locked`.
template <typename Work>
s32 WithPhy(e1000_hw* hw, Work work, bool locked = false) {
  if (locked) return work();
  if (!hw->phy.ops.acquire_phy) return E1000_SUCCESS;  // There is no PHY to work on.
  const Claim claim(hw, hw->phy.ops.acquire_phy, hw->phy.ops.release_phy);
  E1000_TRY(claim.result());
  return work();
}

template <typename Work>
s32 WithNvm(e1000_hw* hw, Work work) {
  const Claim claim(hw, hw->nvm.ops.acquire_nvm, hw->nvm.ops.release_nvm);
  E1000_TRY(claim.result());
  return work();
}

}  // namespace e1000
