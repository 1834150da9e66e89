// Bits, fields and bytes of a register's value, for every family.
#pragma once

#include "intel/src/naltypes.h"

// Also stands for itself where a bit must be set or cleared and its meaning is not documented.
constexpr u32 Bit(u32 number) { return 1u << number; }

// The value of the field that `mask` covers, and the reverse.
constexpr u32 Field(u32 word, u32 mask) { return (word & mask) / (mask & -mask); }
constexpr u32 InField(u32 value, u32 mask) { return value * (mask & -mask) & mask; }

constexpr u16 SwapBytes(u16 word) { return static_cast<u16>(word << 8 | word >> 8); }

constexpr u32 NalLow32(u64 value) { return static_cast<u32>(value); }
constexpr u32 NalHigh32(u64 value) { return static_cast<u32>(value >> 32); }
