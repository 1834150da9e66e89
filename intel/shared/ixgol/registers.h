// Registers of the ixgol controller.
#pragma once

#include "intel/src/naltypes.h"

namespace ixgol {

inline constexpr u32 kRegisterWindowSize = 0x1000;

// Byte offsets in the register window.
namespace reg {
inline constexpr u32 kFlush = 0x00;  // read to make earlier writes arrive
inline constexpr u32 kEepromControl = 0x20;
inline constexpr u32 kEepromData = 0x24;
inline constexpr u32 kFlashCommand = 0x28;
inline constexpr u32 kFlashData = 0x2C;
constexpr u32 IndexAddress(u32 window) { return 0x50 + 8 * window; }
constexpr u32 IndexData(u32 window) { return 0x54 + 8 * window; }
}  // namespace reg

// Numbers of the registers behind the index windows.
namespace indexed {
constexpr u32 ContextLow(u32 queue) { return 8 * queue; }
constexpr u32 ContextHigh(u32 queue) { return 8 * queue + 4; }
constexpr u32 QueueStatus(u32 queue) { return 8 * queue + 0x40; }
inline constexpr u32 kMdio = 0x2084;
}  // namespace indexed

// EEPROM control, above the word offset; each clears when it is done.
inline constexpr u32 kEepromStartRead = 1u << 16;
inline constexpr u32 kEepromStartWrite = 1u << 17;

// Flash command: the opcode above the byte offset when written, the busy bit when read.
inline constexpr u32 kFlashOpcodeShift = 24;
inline constexpr u32 kFlashBusy = 1u << 0;

namespace queue_status {
inline constexpr u32 kControlQueueReady = 1u << 8;
inline constexpr u32 kCompletionQueueReady = 1u << 9;
inline constexpr u32 kCeQueueReady = 1u << 11;
}  // namespace queue_status

}  // namespace ixgol
