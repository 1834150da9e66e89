// The simulator's integer types and its way of ending a run that broke the hardware's rules.
#pragma once

#include <cstdint>

namespace sim {

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;

constexpr u32 kAllBits = 0xFFFFFFFF;
constexpr bool IsSet(u32 value, u32 bits) { return (value & bits) == bits; }
constexpr u32 BitsIf(bool condition, u32 bits) { return condition ? bits : 0; }

// The bits of an access that is `width` bytes wide (1, 2 or 4).
constexpr u32 WidthMask(int width) { return width >= 4 ? 0xFFFFFFFF : (1U << (8 * width)) - 1; }

// Prints the reason and aborts: for what would corrupt or hang a real machine.
[[noreturn]] void MachineCheck(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace sim
