// The registers that more than one part of the model, or a test, has to name.
#pragma once

#include "sim/adapter_config.h"
#include "sim/hardware/register_file.h"
#include "sim/models/ten_gigabit/boards.h"

namespace sim::ten_gigabit {

// Holds the register offsets, bit masks and offset formulas shared by the model's parts. Offsets
// in reg are bytes from the start of the register window, whose size is kRegisterBytes.
// DefineRegisters sets up the plain registers, while parts such as Port add the hooks for
// registers whose accesses have effects of their own.
inline constexpr u32 kRegisterBytes = 0x20000;

namespace reg {
inline constexpr u32 kControl = 0x0;
inline constexpr u32 kStatus = 0x8;
inline constexpr u32 kExtendedControl = 0x18;
inline constexpr u32 kPins = 0x20;
inline constexpr u32 kI2c = 0x28;
inline constexpr u32 kReceiveControl = 0x3000;
inline constexpr u32 kCrcErrors = 0x4000;
inline constexpr u32 kGoodPacketsReceived = 0x4074;
inline constexpr u32 kGoodPacketsSent = 0x4080;
inline constexpr u32 kPacketsReceived = 0x40D0;
inline constexpr u32 kPacketsSent = 0x40D4;
inline constexpr u32 kMacControl = 0x4240;
inline constexpr u32 kMdioCommand = 0x425C;
inline constexpr u32 kMdioData = 0x4260;
inline constexpr u32 kLongestFrame = 0x4268;
inline constexpr u32 kAutoc = 0x42A0;
inline constexpr u32 kLinks = 0x42A4;
inline constexpr u32 kAutoc2 = 0x42A8;
inline constexpr u32 kTransmitControl = 0x4A80;
inline constexpr u32 kFilterControl = 0x5080;
inline constexpr u32 kSecurityControl = 0x8D00;
inline constexpr u32 kEec = 0x10010;
inline constexpr u32 kEerd = 0x10014;
inline constexpr u32 kEewr = 0x10018;
inline constexpr u32 kFlashOpcodes = 0x1013C;
inline constexpr u32 kSemaphore = 0x10140;
inline constexpr u32 kResources = 0x10160;
inline constexpr u32 kFlashSize = 0x110F4;

constexpr u32 TxQueue(u32 n) { return 0x6000 + 0x40 * n; }
// Queues above 63 live in a second range: queue 63 is at 0x1FC0 and queue 64 at 0xD000.
constexpr u32 RxQueue(u32 n) { return n < 64 ? 0x1000 + 0x40 * n : 0xD000 + 0x40 * (n - 64); }
inline constexpr u32 kQueueControl = 0x28;
inline constexpr u32 kHeadWriteBack = 0x38;
inline constexpr u32 kFirstQueueSplitControl = 0x2100;
// The index is not rebased for the second range, so entry 15 is at 0x5478 and entry 16 at 0xA280.
constexpr u32 Address(u32 n) { return (n < 16 ? 0x5400 : 0xA200) + 8 * n; }
}  // namespace reg

namespace control {
inline constexpr u32 kMasterDisable = 1 << 2;
inline constexpr u32 kLinkReset = 1 << 3;
inline constexpr u32 kReset = 1 << 26;
}  // namespace control

namespace autoc {
inline constexpr u32 kRestart = 1 << 12;
inline constexpr u32 kModeMask = 7 << 13;
// The modes are values of a three-bit field, not flags, and this one is zero, so compare after
// masking with kModeMask.
inline constexpr u32 kMode1g = 0 << 13;
inline constexpr u32 kMode10gParallel = 1 << 13;
inline constexpr u32 kMode1gAutoneg = 2 << 13;
inline constexpr u32 kMode10gSerial = 3 << 13;
inline constexpr u32 kModeBackplane = 4 << 13;
inline constexpr u32 kModeSgmii = 5 << 13;
// SerdesSpeed looks at this offer and the two below only in modes it does not name, such as
// kModeBackplane.
inline constexpr u32 kKr = 1 << 16;
inline constexpr u32 kKx = 1 << 30;
inline constexpr u32 kKx4 = 1U << 31;
}  // namespace autoc

inline constexpr u32 kAddressValid = 1U << 31;

// The window with its plain registers, its counters and its two semaphores.
void DefineRegisters(RegisterFile& registers, const Board& board, const AdapterConfig& config);

}  // namespace sim::ten_gigabit
