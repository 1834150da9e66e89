// The bits and fields of the gigabit controllers' MAC registers, a namespace for each register.
#pragma once

#include "intel/src/nalbits.h"

namespace e1000 {

// ICR, ICS, IMS and IMC.
inline constexpr u32 kAllCauses = 0xFFFFFFFF;
namespace cause {
inline constexpr u32 kLinkChange = 1u << 2;
}  // namespace cause

namespace ctrl {
inline constexpr u32 kFullDuplex = 1u << 0;
inline constexpr u32 kMasterDisable = 1u << 2;  // PCI Express.
inline constexpr u32 kDmaFairness = 1u << 2;    // 82542 and 82543.
inline constexpr u32 kLinkReset = 1u << 3;
inline constexpr u32 kAutoSpeedDetect = 1u << 5;
inline constexpr u32 kSetLinkUp = 1u << 6;
inline constexpr u32 kInvertLossOfSignal = 1u << 7;
inline constexpr u32 kSpeed100 = 1u << 8;
inline constexpr u32 kSpeed1000 = 1u << 9;
inline constexpr u32 kSpeedMask = kSpeed100 | kSpeed1000;
inline constexpr u32 kForceSpeed = 1u << 11;
inline constexpr u32 kForceDuplex = 1u << 12;
inline constexpr u32 kSoftwarePin0 = 1u << 18;
inline constexpr u32 kSoftwarePin1 = 1u << 19;  // The optics' signal detect.
inline constexpr u32 kMdioData = 1u << 20;      // The four MDIO bits: 82543.
inline constexpr u32 kMdioClock = 1u << 21;
inline constexpr u32 kSoftwarePin0IsOutput = 1u << 22;
inline constexpr u32 kSoftwarePin1IsOutput = 1u << 23;
inline constexpr u32 kMdioDataIsOutput = 1u << 24;
inline constexpr u32 kMdioClockIsOutput = 1u << 25;
inline constexpr u32 kReset = 1u << 26;
inline constexpr u32 kReceiveFlowControl = 1u << 27;
inline constexpr u32 kTransmitFlowControl = 1u << 28;
inline constexpr u32 kPhyReset = 1u << 31;
}  // namespace ctrl

namespace status {
inline constexpr u32 kFullDuplex = 1u << 0;
inline constexpr u32 kLinkUp = 1u << 1;
inline constexpr u32 kFunctionMask = 0x0000000C;
inline constexpr u32 kSpeed100 = 1u << 6;
inline constexpr u32 kSpeed1000 = 1u << 7;
inline constexpr u32 kLanInitDone = 1u << 9;
inline constexpr u32 kPhyResetAsserted = 1u << 10;
inline constexpr u32 kPci66MHz = 1u << 11;
inline constexpr u32 kBus64Bit = 1u << 12;
inline constexpr u32 kPciXMode = 1u << 13;
inline constexpr u32 kPciXSpeedMask = 0x0000C000;
inline constexpr u32 kMasterEnabled = 1u << 19;
}  // namespace status

namespace strap {
inline constexpr u32 kSmbusAddressMask = 0x00FE0000;
}  // namespace strap

namespace eecd {
inline constexpr u32 kClock = 1u << 0;
inline constexpr u32 kChipSelect = 1u << 1;
inline constexpr u32 kDataIn = 1u << 2;   // To the EEPROM.
inline constexpr u32 kDataOut = 1u << 3;  // From the EEPROM.
inline constexpr u32 kFlashWritesDisabled = 1u << 4;
inline constexpr u32 kFlashWritesEnabled = 1u << 5;
inline constexpr u32 kRequest = 1u << 6;
inline constexpr u32 kGrant = 1u << 7;
inline constexpr u32 kPresent = 1u << 8;
inline constexpr u32 kAutoReadDone = 1u << 9;
inline constexpr u32 kLargeMicrowire = 1u << 9;  // 82540 family.
inline constexpr u32 kWideAddress = 1u << 10;
inline constexpr u32 kSizeMask = 0x00007800;
inline constexpr u32 kIsSpi = 1u << 13;          // 82541 family.
inline constexpr u32 kNvmKindMask = 0x00018000;  // 82573 and its kin: both bits mean flash.
inline constexpr u32 kSpi8BitAddress = 1u << 15;
inline constexpr u32 kSpi16BitAddress = 1u << 16;
inline constexpr u32 kFlashUpdate = 1u << 19;
inline constexpr u32 kAutonomousUpdate = 1u << 20;
inline constexpr u32 kSecondBankValid = 1u << 22;
inline constexpr u32 kFlashAccessible = 1u << 25;
}  // namespace eecd

// EERD and EEWR.
namespace eerw {
inline constexpr u32 kStart = 1u << 0;
inline constexpr u32 kDone = 1u << 1;
inline constexpr u32 kAddressMask = 0x0000FFFC;
inline constexpr u32 kDataMask = 0xFFFF0000;
}  // namespace eerw

namespace fla {
inline constexpr u32 kClock = 1u << 0;
inline constexpr u32 kChipSelect = 1u << 1;
inline constexpr u32 kDataIn = 1u << 2;   // To the flash.
inline constexpr u32 kDataOut = 1u << 3;  // From the flash.
inline constexpr u32 kRequest = 1u << 4;
inline constexpr u32 kGrant = 1u << 5;
}  // namespace fla

namespace flash_presence {
inline constexpr u32 kAnyFlash = 0x00002700;
}  // namespace flash_presence

namespace ctrl_ext {
inline constexpr u32 kSoftwarePin4 = 1u << 4;  // 82543: the PHY's reset, active low.
inline constexpr u32 kSoftwarePin3 = 1u << 7;  // 82575 family: switches the external PHY or optics off.
inline constexpr u32 kSoftwarePin4IsOutput = 1u << 8;
inline constexpr u32 kPinDirectionsMask = 0x00000F00;
inline constexpr u32 kEepromReload = 1u << 13;
inline constexpr u32 kSpeedBypass = 1u << 15;
inline constexpr u32 kRelaxedOrderingDisable = 1u << 17;
inline constexpr u32 kDmaClockGating = 1u << 19;
inline constexpr u32 kPhyPowerDownEnable = 1u << 20;
inline constexpr u32 kLinkModeMask = 0x00C00000;
inline constexpr u32 kLinkModeInternalPhy = 0;
inline constexpr u32 kLinkModeSgmii = 0x00800000;
inline constexpr u32 kI2cEnable = 1u << 25;
inline constexpr u32 kDriverLoaded = 1u << 28;
}  // namespace ctrl_ext

namespace mdic {
inline constexpr u32 kDataMask = 0x0000FFFF;
inline constexpr u32 kRegisterShift = 16;
inline constexpr u32 kAddressShift = 21;  // Also in MDICNFG.
inline constexpr u32 kWrite = 1u << 26;
inline constexpr u32 kRead = 1u << 27;
inline constexpr u32 kReady = 1u << 28;
inline constexpr u32 kError = 1u << 30;
}  // namespace mdic

namespace i2ccmd {
inline constexpr u32 kRegisterShift = 16;
inline constexpr u32 kAddressShift = 24;
inline constexpr u32 kRead = 1u << 27;
inline constexpr u32 kReady = 1u << 29;
inline constexpr u32 kError = 1u << 31;
}  // namespace i2ccmd

namespace kmrnctrlsta {
inline constexpr u32 kOffsetMask = 0x001F0000;
inline constexpr u32 kRead = 1u << 21;
}  // namespace kmrnctrlsta

namespace sctl {
inline constexpr u32 kLoopbackOff = 0x400;
inline constexpr u32 kLoopbackOn = 0x410;
}  // namespace sctl

namespace fextnvm {
inline constexpr u32 kSoftwareConfig = 1u << 0;
inline constexpr u32 kSoftwareConfigHigh = 1u << 27;  // The same, on the PCH and two ICH8 devices.
}  // namespace fextnvm

namespace extcnf_ctrl {
inline constexpr u32 kLcdWriteEnable = 1u << 0;
inline constexpr u32 kOemWriteEnable = 1u << 3;
inline constexpr u32 kSoftwareFlag = 1u << 5;  // Software owns the MDIO interface.
inline constexpr u32 kPointerMask = 0x0FFF0000;
}  // namespace extcnf_ctrl

namespace extcnf_size {
inline constexpr u32 kLengthMask = 0x00FF0000;
}  // namespace extcnf_size

// LPLU is low-power link-up.
namespace phy_ctrl {
inline constexpr u32 kD0Lplu = 1u << 1;
inline constexpr u32 kNonD0Lplu = 1u << 2;
inline constexpr u32 kNonD0GigabitDisable = 1u << 3;
inline constexpr u32 kGigabitDisable = 1u << 6;
}  // namespace phy_ctrl

namespace eemngctl {
inline constexpr u32 kPort0ConfigDone = 1u << 18;  // The other ports follow.
}  // namespace eemngctl

namespace flop {
inline constexpr u32 kDeviceEraseOpcodeMask = 0x000000FF;
inline constexpr u32 kOpcodeMask = 0x0000FF00;  // Erases a sector.
inline constexpr u32 kLargeSectors = 1u << 16;  // 4 KB, not 256 bytes.
inline constexpr u32 kNotSst = 1u << 18;
}  // namespace flop

namespace fcrtl {
inline constexpr u32 kSendXon = 1u << 31;
}  // namespace fcrtl

namespace txcw {
inline constexpr u32 kFullDuplex = 1u << 5;
inline constexpr u32 kPause = 1u << 7;
inline constexpr u32 kAsymmetricPause = 1u << 8;
inline constexpr u32 kAutoneg = 1u << 31;
}  // namespace txcw

namespace rxcw {
inline constexpr u32 kInvalidSymbol = 1u << 27;
inline constexpr u32 kConfigSets = 1u << 29;  // The partner sends /C/ ordered sets: it negotiates.
inline constexpr u32 kSynchronised = 1u << 30;
}  // namespace rxcw

namespace pcs_cfg0 {
inline constexpr u32 kEnable = 1u << 3;
}  // namespace pcs_cfg0

namespace pcs_lctl {
inline constexpr u32 kForcedLinkUp = 1u << 0;
inline constexpr u32 kSpeed100 = 1u << 1;
inline constexpr u32 kSpeed1000 = 1u << 2;
inline constexpr u32 kFullDuplex = 1u << 3;
inline constexpr u32 kForceSpeed = 1u << 4;
inline constexpr u32 kForceLink = 1u << 5;
inline constexpr u32 kForceFlowControl = 1u << 7;
inline constexpr u32 kAutoneg = 1u << 16;
inline constexpr u32 kRestartAutoneg = 1u << 17;
inline constexpr u32 kAutonegTimeout = 1u << 18;
}  // namespace pcs_lctl

namespace pcs_lstat {
inline constexpr u32 kLinkUp = 1u << 0;
inline constexpr u32 kSpeed100 = 1u << 1;
inline constexpr u32 kSpeed1000 = 1u << 2;
inline constexpr u32 kFullDuplex = 1u << 3;
inline constexpr u32 kSynchronised = 1u << 4;
}  // namespace pcs_lstat

namespace pba_ecc {
inline constexpr u32 kCorrectionEnable = 1u << 0;
}  // namespace pba_ecc

// The two shares of the packet buffer, in KB.
namespace pba {
inline constexpr u32 kReceiveMask = 0x0000FFFF;
inline constexpr u32 kTransmitMask = 0xFFFF0000;
}  // namespace pba

namespace ert {
inline constexpr u32 kThresholdMask = 0x00001FFF;  // 0 switches early receive off.
}  // namespace ert

namespace pb_access {
inline constexpr u32 kRegionMask = 0x00180000;
inline constexpr u32 kRead = 1u << 30;
inline constexpr u32 kWrite = 1u << 31;
}  // namespace pb_access

namespace rctl {
inline constexpr u32 kReset = 1u << 0;  // 82542.
inline constexpr u32 kEnable = 1u << 1;
inline constexpr u32 kStoreBadPackets = 1u << 2;
inline constexpr u32 kAllUnicast = 1u << 3;
inline constexpr u32 kAllMulticast = 1u << 4;
inline constexpr u32 kLongPackets = 1u << 5;
inline constexpr u32 kLoopbackMask = 0x000000C0;
inline constexpr u32 kLoopbackMac = 0x00000040;
inline constexpr u32 kLoopbackTransceiver = 0x000000C0;
inline constexpr u32 kDescriptorTypeMask = 0x00000C00;
inline constexpr u32 kBroadcast = 1u << 15;
inline constexpr u32 kBufferSizeMask = 0x00030000;
inline constexpr u32 kLargeBuffers = 1u << 25;  // Sixteen times the size that the field names.
inline constexpr u32 kStripCrc = 1u << 26;
}  // namespace rctl

namespace rfctl {
inline constexpr u32 kExtendedStatus = 1u << 15;
}  // namespace rfctl

namespace srrctl {
inline constexpr u32 kBufferKilobytesMask = 0x0000007F;  // 0 leaves the size to RCTL.
inline constexpr u32 kHeaderSizeMask = 0x00003F00;
inline constexpr u32 kDescriptorTypeMask = 0x06000000;
inline constexpr u32 kDropWhenFull = 1u << 31;
}  // namespace srrctl

namespace rxdctl {
inline constexpr u32 kEnable = 1u << 25;
}  // namespace rxdctl

namespace rxcsum {
inline constexpr u32 kIpV4 = 1u << 8;
inline constexpr u32 kTcpUdp = 1u << 9;
}  // namespace rxcsum

namespace mrqc {
inline constexpr u32 kModeMask = 0x00000003;
inline constexpr u32 kModeVmdq = 0x00000003;
}  // namespace mrqc

namespace rah {
inline constexpr u32 kPoolMask = 0x03FC0000;
inline constexpr u32 kAddressValid = 1u << 31;
}  // namespace rah

namespace tctl {
inline constexpr u32 kEnable = 1u << 1;
inline constexpr u32 kPadShortPackets = 1u << 3;
inline constexpr u32 kCollisionDistanceMask = 0x003FF000;
inline constexpr u32 kRetransmitOnLateCollision = 1u << 24;
inline constexpr u32 kMultipleRequests = 1u << 28;
}  // namespace tctl

namespace tctl_ext {
inline constexpr u32 kCarryExtendMask = 0x000FFC00;
}  // namespace tctl_ext

namespace tipg {
inline constexpr u32 kBackToBackMask = 0x000003FF;
}  // namespace tipg

namespace txdctl {
inline constexpr u32 kPrefetchThresholdMask = 0x0000003F;
inline constexpr u32 kWriteBackThresholdMask = 0x003F0000;
inline constexpr u32 kFullWriteBack = 0x01010000;  // Every descriptor is written back at once.
inline constexpr u32 kRequiredBit = 1u << 22;      // PCI Express controllers before the 82575 need it set.
inline constexpr u32 kEnable = 1u << 25;           // 82575 family.
}  // namespace txdctl

namespace tarc {
inline constexpr u32 kEnable = 1u << 10;
}  // namespace tarc

namespace tdwbal {
inline constexpr u32 kEnable = 1u << 0;
}  // namespace tdwbal

namespace v2pmailbox {
inline constexpr u32 kRequest = 1u << 0;
inline constexpr u32 kAcknowledge = 1u << 1;
inline constexpr u32 kVfOwnsBuffer = 1u << 2;
inline constexpr u32 kPfSent = 1u << 4;
inline constexpr u32 kPfAcknowledged = 1u << 5;
inline constexpr u32 kResetInProgress = 1u << 6;
inline constexpr u32 kResetDone = 1u << 7;
inline constexpr u32 kClearedByRead = kPfSent | kPfAcknowledged | kResetDone;
}  // namespace v2pmailbox

namespace p2vmailbox {
inline constexpr u32 kSent = 1u << 0;
inline constexpr u32 kAcknowledge = 1u << 1;
inline constexpr u32 kPfOwnsBuffer = 1u << 3;
}  // namespace p2vmailbox

namespace mbvficr {
inline constexpr u32 kVf0Sent = 1u << 0;  // The other functions follow.
inline constexpr u32 kVf0Acknowledged = 1u << 16;
}  // namespace mbvficr

namespace manc {
inline constexpr u32 kSmbusEnabled = 1u << 0;
inline constexpr u32 kAsfEnabled = 1u << 1;
inline constexpr u32 kArpResponse = 1u << 13;
inline constexpr u32 kReceiveTco = 1u << 17;
inline constexpr u32 kBlockPhyReset = 1u << 18;
inline constexpr u32 kAddressFiltering = 1u << 20;
inline constexpr u32 kDriverLoaded = 1u << 27;  // 82541 and 82547.
}  // namespace manc

namespace gcr {
inline constexpr u32 kNoSnoopMask = 0x0000003F;
inline constexpr u32 kCompletionTimeoutMask = 0x0000F000;
inline constexpr u32 kCompletionTimeoutResend = 1u << 16;
inline constexpr u32 kCapabilityVersion2 = 1u << 18;
}  // namespace gcr

namespace factps {
inline constexpr u32 kManagementClockGated = 1u << 29;
}  // namespace factps

namespace swsm {
inline constexpr u32 kPortSemaphore = 1u << 0;      // SMBI: between the ports. Reading it clear takes it.
inline constexpr u32 kFirmwareSemaphore = 1u << 1;  // SWESMBI: between software and firmware.
inline constexpr u32 kDriverLoaded = 1u << 3;       // 82573 and its kin.
}  // namespace swsm

namespace swsm2 {
inline constexpr u32 kPortLock = 1u << 1;
}  // namespace swsm2

namespace fwsm {
inline constexpr u32 kModeMask = 0x0000000E;
inline constexpr u32 kModePassThrough = 2 << 1;
inline constexpr u32 kModeChipsetManaged = 2 << 1;
inline constexpr u32 kModeHostInterface = 3 << 1;
inline constexpr u32 kPhyResetAllowed = 1u << 6;
}  // namespace fwsm

// Software's bit for each resource; the firmware's is 16 places higher.
namespace sw_fw_sync {
inline constexpr u16 kNvm = 0x01;
inline constexpr u16 kPhy0 = 0x02;
inline constexpr u16 kPhy1 = 0x04;
inline constexpr u16 kMacCsr = 0x08;
inline constexpr u16 kPhy2 = 0x20;
inline constexpr u16 kPhy3 = 0x40;
}  // namespace sw_fw_sync

namespace hicr {
inline constexpr u32 kEnabled = 1u << 0;
inline constexpr u32 kCommandPending = 1u << 1;
}  // namespace hicr

}  // namespace e1000
