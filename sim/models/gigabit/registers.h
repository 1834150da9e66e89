// The registers of the gigabit controllers and their bits, in the layout of the 82543 and later.
#pragma once

#include "sim/types.h"

namespace sim::gigabit {

namespace reg {
constexpr u32 kCtrl = 0x0000;
constexpr u32 kCtrlDup = 0x0004;
constexpr u32 kStatus = 0x0008;
constexpr u32 kEecd = 0x0010;
constexpr u32 kEerd = 0x0014;
constexpr u32 kCtrlExt = 0x0018;
constexpr u32 kFla = 0x001C;
constexpr u32 kMdic = 0x0020;
constexpr u32 kSctl = 0x0024;
constexpr u32 kFcal = 0x0028;
constexpr u32 kFextnvm = 0x0028;  // chipset controllers
constexpr u32 kFcah = 0x002C;
constexpr u32 kFct = 0x0030;
constexpr u32 kKumeran = 0x0034;
constexpr u32 kConnsw = 0x0034;  // 82575 family
constexpr u32 kVet = 0x0038;
constexpr u32 kIcr = 0x00C0;
constexpr u32 kIcs = 0x00C8;
constexpr u32 kIms = 0x00D0;
constexpr u32 kImc = 0x00D8;
constexpr u32 kRctl = 0x0100;
constexpr u32 kFcttv = 0x0170;
constexpr u32 kTxcw = 0x0178;
constexpr u32 kRxcw = 0x0180;
constexpr u32 kTctl = 0x0400;
constexpr u32 kTctlExt = 0x0404;
constexpr u32 kTqsal = 0x0408;  // 82542
constexpr u32 kTqsah = 0x040C;  // 82542
constexpr u32 kTipg = 0x0410;
constexpr u32 kMailboxMemory = 0x0800;
constexpr u32 kP2vMailbox = 0x0C00;
constexpr u32 kV2pMailbox = 0x0C40;
constexpr u32 kMbvficr = 0x0C80;
constexpr u32 kVflre = 0x0C88;
constexpr u32 kLedctl = 0x0E00;
constexpr u32 kMdicnfg = 0x0E04;
constexpr u32 kExtcnfCtrl = 0x0F00;
constexpr u32 kExtcnfSize = 0x0F08;
constexpr u32 kPhyCtrl = 0x0F10;
constexpr u32 kPba = 0x1000;
constexpr u32 kPbs = 0x1008;
constexpr u32 kEemngctl = 0x1010;
constexpr u32 kI2ccmd = 0x1028;
constexpr u32 kEewr = 0x102C;
constexpr u32 kFlop = 0x103C;
constexpr u32 kPbaEcc = 0x1100;
constexpr u32 kErt = 0x2008;
constexpr u32 kFcrtl = 0x2160;
constexpr u32 kFcrth = 0x2168;
constexpr u32 kRxpbs = 0x2404;
constexpr u32 kRdtr = 0x2820;
constexpr u32 kKabgtxd = 0x3004;  // chipset controllers
constexpr u32 kSwpbs = 0x3004;    // 82576
constexpr u32 kBufferControl = 0x3100;
constexpr u32 kBufferData = 0x3110;
constexpr u32 kBufferPage = 0x3400;
constexpr u32 kTxpbs = 0x3404;
constexpr u32 kTidv = 0x3820;
constexpr u32 kCounters = 0x4000;
constexpr u32 kCrcErrors = 0x4000;
constexpr u32 kMissedPackets = 0x4010;
constexpr u32 kGoodPacketsReceived = 0x4074;
constexpr u32 kGoodPacketsSent = 0x4080;
constexpr u32 kGoodOctetsReceived = 0x4088;
constexpr u32 kGoodOctetsSent = 0x4090;
constexpr u32 kReceivedOversize = 0x40AC;
constexpr u32 kTotalPacketsReceived = 0x40D0;
constexpr u32 kTotalPacketsSent = 0x40D4;
constexpr u32 kCountersEnd = 0x4140;
constexpr u32 kPcsCfg = 0x4200;
constexpr u32 kPcsLctl = 0x4208;
constexpr u32 kPcsLstat = 0x420C;
constexpr u32 kRxcsum = 0x5000;
constexpr u32 kRfctl = 0x5008;
constexpr u32 kMta = 0x5200;
constexpr u32 kRal = 0x5400;
constexpr u32 kRah = 0x5404;
constexpr u32 kRalFrom16 = 0x54E0;
constexpr u32 kVfta = 0x5600;
constexpr u32 kWuc = 0x5800;
constexpr u32 kMrqc = 0x5818;
constexpr u32 kManc = 0x5820;
constexpr u32 kVmolr = 0x5AD0;
constexpr u32 kGcr = 0x5B00;
constexpr u32 kAnalogControls = 0x5B44;  // three 8-bit indirect registers
constexpr u32 kSwsm = 0x5B50;
constexpr u32 kFwsm = 0x5B54;
constexpr u32 kSwsm2 = 0x5B58;
constexpr u32 kSwFwSync = 0x5B5C;
constexpr u32 kGcr2 = 0x5B64;
constexpr u32 kBarControl = 0x5BBC;
constexpr u32 kFflt = 0x5F00;
constexpr u32 kCrcOffset = 0x5F50;
constexpr u32 kHicr = 0x8F00;
constexpr u32 kUta = 0xA000;
constexpr u32 kBufferWindow = 0x10000;
constexpr u32 kEnd = 0x20000;

// Each queue has a block of registers.
constexpr u32 RxQueue(u32 queue) { return queue < 4 ? 0x2800 + 0x100 * queue : 0xC000 + 0x40 * queue; }
constexpr u32 TxQueue(u32 queue) { return queue < 4 ? 0x3800 + 0x100 * queue : 0xE000 + 0x40 * queue; }
}  // namespace reg

// Offsets within a queue's block.
namespace queue {
constexpr u32 kBase = 0x00;
constexpr u32 kBaseHigh = 0x04;
constexpr u32 kLength = 0x08;
constexpr u32 kSrrctl = 0x0C;
constexpr u32 kHead = 0x10;
constexpr u32 kTail = 0x18;
constexpr u32 kControl = 0x28;
constexpr u32 kWriteBack = 0x38;
constexpr u32 kWriteBackHigh = 0x3C;
constexpr u32 kTarc = 0x40;

constexpr u32 kControlEnable = 1 << 25;
constexpr u32 kTarcEnable = 1 << 10;
}  // namespace queue

namespace ctrl {
constexpr u32 kFullDuplex = 1 << 0;
constexpr u32 kMasterDisable = 1 << 2;
constexpr u32 kLinkReset = 1 << 3;
constexpr u32 kSetLinkUp = 1 << 6;
constexpr u32 kSpeed100 = 1 << 8;
constexpr u32 kSpeed1000 = 1 << 9;
constexpr u32 kForceSpeed = 1 << 11;
constexpr u32 kForceDuplex = 1 << 12;
constexpr u32 kPin0 = 1 << 18;
constexpr u32 kPin1 = 1 << 19;
constexpr u32 kMdioData = 1 << 20;
constexpr u32 kMdioClock = 1 << 21;
constexpr u32 kMdioDataIsOutput = 1 << 24;
constexpr u32 kReset = 1 << 26;
constexpr u32 kPhyReset = 1U << 31;
}  // namespace ctrl

namespace ctrl_ext {
constexpr u32 kPin4 = 1 << 4;
constexpr u32 kPin6 = 1 << 6;
constexpr u32 kPin7 = 1 << 7;
constexpr u32 kPin4IsOutput = 1 << 8;
constexpr u32 kPins6And7AreOutputs = 3 << 10;
constexpr u32 kReloadNvm = 1 << 13;
constexpr u32 kLinkModeSgmii = 2 << 22;
constexpr u32 kLinkModeSerdes = 3 << 22;
constexpr u32 kI2cEnable = 1 << 25;
}  // namespace ctrl_ext

namespace status {
constexpr u32 kFullDuplex = 1 << 0;
constexpr u32 kLinkUp = 1 << 1;
constexpr u32 kFunctionShift = 2;
constexpr u32 kSpeed100 = 1 << 6;
constexpr u32 kSpeed1000 = 1 << 7;
constexpr u32 kLanInitDone = 1 << 9;
constexpr u32 kPhyResetAsserted = 1 << 10;
constexpr u32 kPci66MHz64Bit = 3 << 11;
constexpr u32 kMasterEnabled = 1 << 19;
}  // namespace status

namespace eecd {
constexpr u32 kClock = 1 << 0;
constexpr u32 kChipSelect = 1 << 1;
constexpr u32 kDataIn = 1 << 2;
constexpr u32 kDataOut = 1 << 3;
constexpr u32 kFlashWrites = 3 << 4;
constexpr u32 kFlashWritesDisabled = 1 << 4;
constexpr u32 kFlashWritesEnabled = 2 << 4;
constexpr u32 kRequest = 1 << 6;
constexpr u32 kGrant = 1 << 7;
constexpr u32 kPresent = 1 << 8;
constexpr u32 kLargeMicrowire = 1 << 9;  // 82540 family
constexpr u32 kAutoReadDone = 1 << 9;    // PCI Express controllers
constexpr u32 kWideAddress = 1 << 10;
constexpr u32 kSizeShift = 11;
constexpr u32 kIsSpi = 1 << 13;  // 82541 family
constexpr u32 kKindSpi8 = 1 << 15;
constexpr u32 kKindSpi16 = 2 << 15;
constexpr u32 kKindFlash = 3 << 15;
constexpr u32 kCommit = 1 << 19;
constexpr u32 kAutoUpdate = 1 << 20;
constexpr u32 kSecondBankValid = 1 << 22;
constexpr u32 kFlashAccessible = 1 << 25;
}  // namespace eecd

namespace rctl {
constexpr u32 kEnable = 1 << 1;
constexpr u32 kStoreBad = 1 << 2;
constexpr u32 kAllUnicast = 1 << 3;
constexpr u32 kAllMulticast = 1 << 4;
constexpr u32 kLongFrames = 1 << 5;
constexpr u32 kLoopback = 3 << 6;
constexpr u32 kLoopbackMac = 1 << 6;
constexpr u32 kLoopbackTransceiver = 3 << 6;
constexpr u32 kBroadcast = 1 << 15;
constexpr u32 kSizeShift = 16;
constexpr u32 kSizeTimes16 = 1 << 25;
constexpr u32 kStripCrc = 1 << 26;
}  // namespace rctl

namespace tctl {
constexpr u32 kEnable = 1 << 1;
constexpr u32 kPadShortFrames = 1 << 3;
}  // namespace tctl

namespace cause {
constexpr u32 kTransmitWrittenBack = 1 << 0;
constexpr u32 kLinkChange = 1 << 2;
constexpr u32 kReceiveOverrun = 1 << 6;
constexpr u32 kReceiveTimer = 1 << 7;
}  // namespace cause

constexpr u32 kAddressValid = 1U << 31;  // of RAH

}  // namespace sim::gigabit
