// Registers of the 8259x controllers: byte offsets in the register window, and their bits.
#pragma once

#include <array>

#include "intel/src/naltypes.h"

namespace ixgb {

inline constexpr u32 kRegisterWindowSize = 0x20000;

namespace reg {

inline constexpr u32 kDeviceControl0 = 0x0000;
inline constexpr u32 kDeviceControl1 = 0x0008;
inline constexpr u32 kDeviceStatus = 0x0010;
inline constexpr u32 kEepromControl = 0x0018;   // also holds the flash write gate
inline constexpr u32 kInterruptCause = 0x0080;  // reading clears
inline constexpr u32 kInterruptCauseSet = 0x0088;
inline constexpr u32 kInterruptMaskSet = 0x0090;
inline constexpr u32 kInterruptMaskClear = 0x0098;
inline constexpr u32 kReceiveControl = 0x0100;
inline constexpr u32 kFlowControlLowWater = 0x0108;
inline constexpr u32 kFlowControlHighWater = 0x0110;
inline constexpr u32 kMulticastTable = 0x0200;
inline constexpr u32 kVlanFilterTable = 0x0400;
inline constexpr u32 kTransmitControl = 0x0600;
inline constexpr u32 kPauseTime = 0x0640;
inline constexpr u32 kLaneStatus = 0x0720;
inline constexpr u32 kMdioCommand = 0x0758;
inline constexpr u32 kMdioData = 0x0760;
inline constexpr u32 kLoopbackControl = 0x4050;
inline constexpr u32 kReceiveMemoryPage = 0x4058;
inline constexpr u32 kTransmitMemoryPage = 0x4060;
inline constexpr u32 kReceiveMemoryWindow = 0x5000;
inline constexpr u32 kTransmitMemoryWindow = 0x6000;

constexpr u32 ReceiveAddressLow(u32 index) { return 0x0180 + 8 * index; }
constexpr u32 ReceiveAddressHigh(u32 index) { return 0x0184 + 8 * index; }

// The registers that describe one descriptor ring.
struct Ring {
  u32 base_low, base_high, length, head, tail;
};
inline constexpr Ring kReceiveRing = {0x0118, 0x011C, 0x0120, 0x0128, 0x0130};
inline constexpr Ring kTransmitRing = {0x0608, 0x060C, 0x0610, 0x0618, 0x0620};

// Statistics; reading clears.
inline constexpr u32 kGoodFramesReceived = 0x2000;
inline constexpr u32 kHardwareErrors = 0x2068;
inline constexpr u32 kGoodFramesTransmitted = 0x2100;

}  // namespace reg

inline constexpr u32 kReceiveAddresses = 3;
inline constexpr u32 kFilterTableDwords = 128;  // of the multicast table, and of the VLAN filter table

// A run of statistics counters, 8 bytes apart. A wide counter has its high half in the next register.
struct CounterRun {
  u32 first, last;
  bool wide;
};
inline constexpr CounterRun kCounterRuns[] = {
    {0x2000, 0x2040, true},  {0x2048, 0x2080, false}, {0x2100, 0x2140, true},
    {0x2148, 0x2150, false}, {0x2170, 0x21D8, false},
};

struct Counter {
  u32 offset;
  bool wide;
  u32 register_index;  // of its first register among all the statistics registers
};
inline constexpr u32 kStatisticsRegisters = 60;
inline constexpr auto kCounters = [] {
  std::array<Counter, 42> counters{};
  u32 index = 0, register_index = 0;
  for (const CounterRun& run : kCounterRuns) {
    for (u32 offset = run.first; offset <= run.last; offset += 8) {
      counters[index++] = {offset, run.wide, register_index};
      register_index += run.wide ? 2 : 1;
    }
  }
  return counters;
}();
static_assert(kCounters.back().register_index == kStatisticsRegisters - 1);

// The place in kCounters of the counter at a register offset.
consteval u32 CounterIndex(u32 offset) {
  u32 index = 0;
  while (kCounters[index].offset != offset) ++index;
  return index;
}

namespace control0 {
inline constexpr u32 kLinkReset = 1u << 3;
inline constexpr u32 kMacLoopback = 1u << 5;
inline constexpr u32 kFlowControlOff = 1u << 7;
inline constexpr u32 kReceivePause = 1u << 27;
inline constexpr u32 kTransmitPause = 1u << 28;
inline constexpr u32 kResetValue = 0x07F40000;  // writing it resets the MAC
}  // namespace control0

namespace control1 {
inline constexpr u32 kReloadEeprom = 0x2000;
}

namespace device_status {
inline constexpr u32 kLinkUp = 1u << 1;
inline constexpr u32 kFastPci = 1u << 11;
inline constexpr u32 kWideBus = 1u << 12;
inline constexpr u32 kPciX = 1u << 13;
constexpr u32 PciXSpeed(u32 status) { return (status >> 14) & 3; }
}  // namespace device_status

namespace eeprom_control {
inline constexpr u32 kClock = 1u << 0;
inline constexpr u32 kChipSelect = 1u << 1;
inline constexpr u32 kToEeprom = 1u << 2;
inline constexpr u32 kFromEeprom = 1u << 3;
inline constexpr u32 kFlashWriteDisable = 0x10;
inline constexpr u32 kFlashWriteEnable = 0x20;
}  // namespace eeprom_control

inline constexpr u32 kAllCauses = 0xFFFFFFFF;
inline constexpr u32 kLinkChangeCause = 1u << 2;
inline constexpr u32 kUnitEnable = 1u << 1;         // receive control and transmit control
inline constexpr u32 kSendXon = 1u << 31;           // flow-control low water
inline constexpr u32 kAddressValid = 1u << 31;      // receive address, high
inline constexpr u32 kLanesAligned = 1u << 12;      // lane status
inline constexpr u32 kLoopbackDataPath = 1u << 10;  // loopback control

}  // namespace ixgb
