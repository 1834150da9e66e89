// The family's MAC registers (byte offsets) and their bits.
#pragma once

#include "intel/src/nalbits.h"

namespace ixgbe {

inline constexpr u32 kAllBits = 0xFFFFFFFF;

namespace reg {

// Control
inline constexpr u32 CTRL = 0x0;
inline constexpr u32 STATUS = 0x8;
inline constexpr u32 CTRL_EXT = 0x18;
inline constexpr u32 kPins = 0x20;
inline constexpr u32 kI2cControl = 0x28;
inline constexpr u32 kFunctionSwap = 0x10150;
inline constexpr u32 kPcieControl = 0x11000;
inline constexpr u32 kSoftwareSemaphore = 0x10140;
inline constexpr u32 SW_FW_SYNC = 0x10160;

// Interrupts
inline constexpr u32 EICR = 0x800;
inline constexpr u32 kInterruptCauseSet = 0x808;
inline constexpr u32 kInterruptMaskSet = 0x880;
inline constexpr u32 kInterruptMaskClear = 0x888;

// EEPROM and flash
inline constexpr u32 EEC = 0x10010;
inline constexpr u32 EERD = 0x10014;
inline constexpr u32 EEWR = 0x10018;
inline constexpr u32 FLA = 0x1001C;
inline constexpr u32 FLOP = 0x1013C;
inline constexpr u32 kFlashSize = 0x110F4;

// MAC and link
inline constexpr u32 PCS1GLCTL = 0x4208;
inline constexpr u32 kPcsAdvertisement = 0x4218;
inline constexpr u32 kMacControl = 0x4240;
inline constexpr u32 kMdioCommand = 0x425C;
inline constexpr u32 kMdioData = 0x4260;
inline constexpr u32 MHADD = 0x4268;
inline constexpr u32 AUTOC = 0x42A0;
inline constexpr u32 LINKS = 0x42A4;
inline constexpr u32 AUTOC2 = 0x42A8;
inline constexpr u32 kAnalogWindow82598 = 0x4800;
inline constexpr u32 kAnalogWindow82599 = 0x14F00;

// Transmit and receive units
inline constexpr u32 kRxControl = 0x3000;
inline constexpr u32 kTxDmaControl = 0x4A80;
inline constexpr u32 kTxArbiter82598 = 0x7F40;
inline constexpr u32 kTxArbiter82599 = 0x4900;
inline constexpr u32 kTxBufferArbiter = 0xCD00;
inline constexpr u32 kTxQueueSelect = 0x4904;
inline constexpr u32 kTxRateLimit = 0x4984;
inline constexpr u32 kRxSecurityControl = 0x8D00;
inline constexpr u32 kRxSecurityStatus = 0x8D04;
constexpr u32 RxPacketBuffer(u32 n) { return 0x3C00 + 4 * n; }
constexpr u32 TxPacketBuffer(u32 n) { return 0xCC00 + 4 * n; }

// A queue's registers are a block; the offsets within it are the same in both directions.
constexpr u32 RxQueue(u32 q) { return (q < 64 ? 0x1000 : 0xC000) + 0x40 * q; }
constexpr u32 TxQueue(u32 q) { return 0x6000 + 0x40 * q; }
inline constexpr u32 kRingBaseLow = 0x00;
inline constexpr u32 kRingBaseHigh = 0x04;
inline constexpr u32 kRingLength = 0x08;
inline constexpr u32 kRingHead = 0x10;
inline constexpr u32 kRingTail = 0x18;
inline constexpr u32 kQueueControl = 0x28;
constexpr u32 TDWBAL(u32 q) { return TxQueue(q) + 0x38; }
constexpr u32 TDWBAH(u32 q) { return TxQueue(q) + 0x3C; }
constexpr u32 SRRCTL(u32 q) { return q < 16 ? 0x2100 + 4 * q : RxQueue(q) + 0x14; }
constexpr u32 VMOLR(u32 q) { return 0xF000 + 4 * q; }

// Receive filters
inline constexpr u32 kFilterControl = 0x5080;
inline constexpr u32 kMulticastControl = 0x5090;
inline constexpr u32 MTA = 0x5200;
inline constexpr u32 VFTA = 0xA000;
inline constexpr u32 UTA = 0xF400;
constexpr u32 AddressLow(u32 i) { return (i < 16 ? 0x5400 : 0xA200) + 8 * i; }
constexpr u32 AddressHigh(u32 i) { return AddressLow(i) + 4; }
constexpr u32 AddressPools(u32 i) { return 0xA600 + 8 * i; }  // 64 bits in two registers
constexpr u32 VLVF(u32 i) { return 0xF100 + 4 * i; }
constexpr u32 VlanPools(u32 i) { return 0xF200 + 8 * i; }  // 64 bits in two registers

}  // namespace reg

namespace ctrl {
inline constexpr u32 kMasterDisable = Bit(2);
inline constexpr u32 kLinkReset = Bit(3);
inline constexpr u32 kReset = Bit(26);
}  // namespace ctrl

namespace status {
inline constexpr u32 kLanIdShift = 2;
inline constexpr u32 kLanIdMask = 0x3 << kLanIdShift;
inline constexpr u32 kPort1 = Bit(2);
inline constexpr u32 kMasterRequestsPending = Bit(19);
}  // namespace status

namespace ctrl_ext {
inline constexpr u32 kResetDone = Bit(14);
inline constexpr u32 kNoSnoopDisable = Bit(16);
inline constexpr u32 kDriverLoaded = Bit(28);
}  // namespace ctrl_ext

namespace eec {
inline constexpr u32 kClock = Bit(0);
inline constexpr u32 kDeselect = Bit(1);  // the level of the active-low chip select
inline constexpr u32 kDataIn = Bit(2);    // towards the EEPROM
inline constexpr u32 kDataOut = Bit(3);
inline constexpr u32 kFlashWritesOff = Bit(4);
inline constexpr u32 kFlashWritesOn = Bit(5);
inline constexpr u32 kRequest = Bit(6);
inline constexpr u32 kGrant = Bit(7);
inline constexpr u32 kPresent = Bit(8);
inline constexpr u32 kWideAddress = Bit(10);
inline constexpr u32 kSizeShift = 11;
inline constexpr u32 kSizeMask = 0xF << kSizeShift;
inline constexpr u32 kFlashUpdate = Bit(23);
inline constexpr u32 kFlashUpdateDone = Bit(26);
}  // namespace eec

// EERD and EEWR
namespace eerw {
inline constexpr u32 kStart = Bit(0);
inline constexpr u32 kDone = Bit(1);
inline constexpr u32 kOffsetShift = 2;
inline constexpr u32 kDataShift = 16;
}  // namespace eerw

namespace flash_size {
inline constexpr u32 kExponentShift = 8;  // the window is 64 KB << exponent
inline constexpr u32 kExponentMask = 0x7 << kExponentShift;
inline constexpr u32 kWholeWindow = Bit(13);  // else the flash has 128 KB less of it
}  // namespace flash_size

namespace mac_control {
inline constexpr u32 kLoopback = Bit(15);
// Set as groups; the single bits are not documented.
inline constexpr u32 kTransmitDefaults = 0x404;
inline constexpr u32 kForSegmentation = 0x401;
inline constexpr u32 kForChecksums = 0x001;
}  // namespace mac_control

namespace autoc {
inline constexpr u32 kForceLinkUp = Bit(0);
inline constexpr u32 k1gPma = Bit(9);
inline constexpr u32 kRestart = Bit(12);
inline constexpr u32 kKr = Bit(16);
inline constexpr u32 kPause = Bit(28);
inline constexpr u32 kAsymmetricPause = Bit(29);
inline constexpr u32 kKx = Bit(30);
inline constexpr u32 kKx4 = Bit(31);

inline constexpr u32 kModeShift = 13;
inline constexpr u32 kModeMask = 0x7 << kModeShift;
inline constexpr u32 kMode1g = 0x0000;
inline constexpr u32 kMode10gParallel = 0x2000;
inline constexpr u32 kMode1gAutoneg = 0x4000;
inline constexpr u32 kMode10gSerial = 0x6000;
inline constexpr u32 kModeBackplane = 0x8000;
inline constexpr u32 kModeSgmii = 0xA000;
inline constexpr u32 kModeBackplaneAlternate = 0xC000;
inline constexpr u32 kModeBackplaneSgmii = 0xE000;
}  // namespace autoc

namespace links {
inline constexpr u32 kSpeedMask = 0x3 << 28;  // 82599 and X540
inline constexpr u32 kSpeedIs10G = 0x3 << 28;
inline constexpr u32 kSpeedIs1G = 0x2 << 28;
inline constexpr u32 kFast = Bit(29);  // 82598 and virtual function: 10 Gb/s, else 1 Gb/s
inline constexpr u32 kUp = Bit(30);
inline constexpr u32 kAutonegComplete = Bit(31);
}  // namespace links

namespace address_high {
inline constexpr u32 kPoolShift82598 = 18;
inline constexpr u32 kPoolMask82598 = 0xF << kPoolShift82598;
inline constexpr u32 kValid = Bit(31);
}  // namespace address_high

inline constexpr u32 kQueueEnable = Bit(25);  // reg::kQueueControl
inline constexpr u32 kUnitEnable = Bit(0);    // reg::kRxControl, reg::kTxDmaControl

// What software and firmware share through SW_FW_SYNC.
namespace resource {
inline constexpr u16 kEeprom = 0x1;
inline constexpr u16 kPhy0 = 0x2;
inline constexpr u16 kPhy1 = 0x4;
inline constexpr u16 kMacRegisters = 0x8;
}  // namespace resource

// The 82598's analog registers that power the transmit lanes down.
namespace analog82598 {
inline constexpr u32 kLoopback = 0x24;
inline constexpr u8 kTxPowerDown = 0x10;
inline constexpr u32 kLaneRegisters[] = {0x0B, 0x0C, 0x0D};
inline constexpr u8 kAllLanesDown = 0xF0;
}  // namespace analog82598

// Clause-45 devices and their registers.
namespace mmd {
inline constexpr u32 kPma = 1;
inline constexpr u32 kPcs = 3;
inline constexpr u32 kPhyXs = 4;
inline constexpr u32 kAutoneg = 7;

inline constexpr u32 kControl = 0;
inline constexpr u32 kStatus = 1;
inline constexpr u16 kReset = 0x8000;
}  // namespace mmd

}  // namespace ixgbe
