// The registers of the 10/100 controllers and of their PHYs.
#pragma once

#include "intel/src/naltypes.h"

namespace i8255x {

inline constexpr u32 kRegisterWindowSize = 32;

// A control and status register: its byte offset, and its width as a type.
template <typename Width>
struct Csr {
  u32 offset;
};

namespace csr {
inline constexpr Csr<u8> kStatus{0x00};
inline constexpr Csr<u16> kStatusWord{0x00};
inline constexpr Csr<u8> kAcknowledge{0x01};  // pending interrupts; a 1 written clears one
inline constexpr Csr<u8> kCommand{0x02};      // reads 0 once the controller has accepted a command
inline constexpr Csr<u8> kInterruptControl{0x03};
inline constexpr Csr<u32> kGeneralPointer{0x04};
inline constexpr Csr<u32> kPort{0x08};
inline constexpr Csr<u8> kFlashControl{0x0C};
inline constexpr Csr<u8> kEepromControl{0x0E};
inline constexpr Csr<u32> kMdiControl{0x10};
inline constexpr Csr<u32> kLinkChange{0x18};
inline constexpr Csr<u8> kGeneralControl{0x1C};
}  // namespace csr

namespace unit_status {
inline constexpr u8 kCommandMask = 0xC0;
inline constexpr u8 kCommandIdle = 0x00;
inline constexpr u8 kReceiveMask = 0x3C;
inline constexpr u8 kReceiveIdle = 0x00;
inline constexpr u8 kReceiveNoResources = 0x08;
inline constexpr u8 kReceiveReady = 0x10;
}  // namespace unit_status

enum class Command : u8 {
  kReceiveStart = 0x01,
  kReceiveAbort = 0x04,
  kReceiveLoadBase = 0x06,
  kStart = 0x10,
  kResume = 0x20,
  kLoadStatisticsAddress = 0x40,
  kLoadBase = 0x60,
  kDumpAndResetStatistics = 0x70,
};

namespace port {
inline constexpr u32 kSoftwareReset = 0;
inline constexpr u32 kSelfTest = 1;  // with the address of the result
inline constexpr u32 kSelectiveReset = 2;
}  // namespace port

inline constexpr u8 kAllInterrupts = 0xFF;        // acknowledge
inline constexpr u8 kMaskInterrupts = 1 << 0;     // interrupt control
inline constexpr u8 kSoftwareInterrupt = 1 << 1;  // interrupt control
inline constexpr u8 kFlashWriteEnable = 1 << 0;   // flash control
inline constexpr u8 kFlashWriteDisable = 1 << 1;  // flash control
inline constexpr u32 kLinkChanged = 1u << 31;     // link change; a 1 written clears it
inline constexpr u8 kPulsePhy = 1 << 3;           // general control

namespace eeprom {
// Pins, in EEPROM control.
inline constexpr u8 kClock = 1 << 0;
inline constexpr u8 kChipSelect = 1 << 1;
inline constexpr u8 kToEeprom = 1 << 2;
inline constexpr u8 kFromEeprom = 1 << 3;

// Contents. Words 0 to 2 are the MAC address, and the last is the checksum.
inline constexpr u32 kOptionsWord = 3;
inline constexpr u16 kMdiXEnabled = 1 << 7;
inline constexpr u16 kLanOnMotherboard = 1 << 11;
}  // namespace eeprom

enum class MdiOperation : u32 { kWrite = 0x04000000, kRead = 0x08000000 };
inline constexpr u32 kMdiRegisterShift = 16;
inline constexpr u32 kMdiAddressShift = 21;
inline constexpr u32 kMdiReady = 1u << 28;

namespace phy {

inline constexpr u32 kRegisters = 32;

inline constexpr u32 kControl = 0;
inline constexpr u16 kFullDuplex = 1 << 8;
inline constexpr u16 kRestartAutoNeg = 1 << 9;
inline constexpr u16 kIsolate = 1 << 10;
inline constexpr u16 kPowerDown = 1 << 11;
inline constexpr u16 kAutoNegEnable = 1 << 12;
inline constexpr u16 kSpeed100 = 1 << 13;
inline constexpr u16 kLoopback = 1 << 14;
inline constexpr u16 kReset = 1 << 15;

inline constexpr u32 kStatus = 1;  // latches: the second of two reads is current
inline constexpr u16 kLinkUp = 1 << 2;
inline constexpr u16 kAutoNegComplete = 1 << 5;

inline constexpr u32 kIdHigh = 2;
inline constexpr u32 kIdLow = 3;

inline constexpr u32 kAdvertisement = 4;
inline constexpr u32 kAdvertisedSpeedShift = 5;  // four bits, in the order of NAL_SPEED_10_HALF onwards
inline constexpr u16 kAdvertisePause = 1 << 10;

inline constexpr u32 kLinkPartner = 5;
inline constexpr u16 kPartnerAcknowledged = 1 << 14;

// Both hold a two-bit speed code, which is the number of the NAL_SPEED_ bit.
inline constexpr u32 kSpeedStatus = 16;
inline constexpr u32 kQuickStatus = 17;
inline constexpr u16 kQuickLinkUp = 1 << 10;
inline constexpr u32 kQuickSpeedShift = 13;
inline constexpr u32 kSpeedCodeMask = 3;

inline constexpr u32 kFiberControl = 19;
inline constexpr u16 kFiberModeMask = 3 << 6;
inline constexpr u16 kFiberMode100 = 2 << 6;

inline constexpr u32 kVariant = 27;
inline constexpr u16 kEkron = 1 << 15;

inline constexpr u32 kMdiXControl = 28;
inline constexpr u16 kMdiXEnable = 1 << 7;

// The two PHYs that report their link in kQuickStatus, need a pulse to reset, and are tested with
// MAC loopback.
inline constexpr u32 kQuickStatusId1 = 0x00154061;
inline constexpr u32 kQuickStatusId2 = 0x004DD061;
constexpr bool HasQuickStatus(u32 id) { return id == kQuickStatusId1 || id == kQuickStatusId2; }

}  // namespace phy

}  // namespace i8255x
