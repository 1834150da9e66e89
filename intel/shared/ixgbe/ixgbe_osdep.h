// How the family code reaches the hardware: registers, configuration space and traces, all
// through the access core. No access reports a failure.
#pragma once

#include "intel/shared/ixgbe/ixgbe_regs.h"
#include "intel/shared/ixgbe/ixgbe_type.h"
#include "intel/src/nal.h"

// The format's first conversion takes the name of the calling function.
#define IXGBE_TRACE(format, ...) \
  NalMaskedDebugPrint(NAL_DBG_SHARED_CODE, format, __func__ __VA_OPT__(, ) __VA_ARGS__)

namespace ixgbe {

inline u32 Read(ixgbe_hw* hw, u32 offset) { return _NalReadMacReg(hw->back, offset); }
inline void Write(ixgbe_hw* hw, u32 offset, u32 value) { NalWriteMacRegister32(hw->back, offset, value); }

// Makes posted writes reach the controller.
inline void Flush(ixgbe_hw* hw) { Read(hw, reg::STATUS); }

inline bool AnySet(ixgbe_hw* hw, u32 offset, u32 bits) { return (Read(hw, offset) & bits) != 0; }

inline void Modify(ixgbe_hw* hw, u32 offset, u32 clear, u32 set) {
  Write(hw, offset, (Read(hw, offset) & ~clear) | set);
}
inline void SetBits(ixgbe_hw* hw, u32 offset, u32 bits) { Modify(hw, offset, 0, bits); }
inline void ClearBits(ixgbe_hw* hw, u32 offset, u32 bits) { Modify(hw, offset, bits, 0); }

// Writes nothing when none of the bits is set.
inline void ClearBitsIfSet(ixgbe_hw* hw, u32 offset, u32 bits) {
  if (const u32 value = Read(hw, offset); value & bits) Write(hw, offset, value & ~bits);
}

inline void ZeroTable(ixgbe_hw* hw, u32 first, u32 words) {
  for (u32 i = 0; i < words; ++i) Write(hw, first + 4 * i, 0);
}

inline u16 ReadConfigWord(ixgbe_hw* hw, u32 offset) { return _NalReadPciExWord(hw->back, offset); }
inline void WriteConfigWord(ixgbe_hw* hw, u32 offset, u16 value) {
  _NalWritePciExWord(hw->back, offset, value);
}

}  // namespace ixgbe
