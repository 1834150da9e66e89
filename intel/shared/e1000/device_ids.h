// The PCI device IDs that get treatment of their own. The full list is in api.cpp.
#pragma once

#include "intel/src/naltypes.h"

namespace e1000::device {

// Validation boards.
inline constexpr u16 k82575Fpga = 0xF0E0;
inline constexpr u16 k82576Fpga = 0xF0E1;
inline constexpr u16 k82580Fpga = 0xF0E2;
inline constexpr u16 k82574Fpga = 0xF0F3;
inline constexpr u16 kIch10FpgaA = 0xF0FC;
inline constexpr u16 kIch10FpgaB = 0xF0FD;

// An ICH10 whose PHY needs the tuning writes of the PCH's PHYs.
inline constexpr u16 kIch10WithPchPhy = 0xF0FE;

// The ICH8s that keep their software-configuration bit where the PCH does.
inline constexpr u16 kIch8WithHighConfigBitA = 0x1049;
inline constexpr u16 kIch8WithHighConfigBitB = 0x104D;

inline constexpr u16 k82573WithAmt = 0x108C;

inline constexpr u16 k82543Fiber = 0x1001;
inline constexpr u16 k82544Fiber = 0x1009;
inline constexpr u16 k80003es2lanSerdes = 0x1098;

}  // namespace e1000::device
