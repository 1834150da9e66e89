// The words of a gigabit controller's NVM, and the registers of the chipset's flash controller.
#pragma once

#include "intel/src/naltypes.h"

namespace e1000 {

// Word addresses are in capitals, each followed by its bits.
namespace nvm {
inline constexpr u16 LED_SETTINGS = 0x04;
inline constexpr u16 SERDES_AMPLITUDE = 0x06;

inline constexpr u16 PHY_CLASS = 0x07;
inline constexpr u16 kClassA = 1 << 15;

inline constexpr u16 INIT_CONTROL_1 = 0x0A;

inline constexpr u16 INIT_CONTROL_2 = 0x0F;
inline constexpr u16 kPinDirectionsMask = 0x00F0;
inline constexpr u16 kPauseMask = 0x3000;
inline constexpr u16 kAsymmetricPause = 1 << 13;
inline constexpr u16 kManagementModeMask = 0x6000;  // 82574 and 82583.
inline constexpr u16 kFlashSizeMask = 0x0700;       // 64 KB << this.
inline constexpr u16 kOldFlashSizeMask = 0x0600;    // Before the 82571.
inline constexpr u16 k82573SizeMask = 0x0F00;
inline constexpr u16 k82580WholeFlash = 1 << 13;

inline constexpr u16 NVM_CONFIG_0 = 0x10;
inline constexpr u16 kAmtImage = 0x000C;
inline constexpr u16 kNeedsNoChecksumFix = 1 << 4;  // This and CHECKSUM_FIX: 82573 and its kin, on flash.

inline constexpr u16 FLASH_OPCODES = 0x11;
inline constexpr u16 kSectorEraseOpcodeMask = 0xFF00;

inline constexpr u16 SIZE = 0x12;
inline constexpr u16 k82541SizeMask = 0x1C00;
inline constexpr u16 k82541WideAddress = 1 << 9;
inline constexpr u16 kSizeMask = 0x3C00;  // 64 words << this.
inline constexpr u16 kProtectedSizeMask = 0x000F;
inline constexpr u16 kSectorSizeMask = 0x000C;  // This and the next three: 82573 and its kin.
inline constexpr u16 kLargeSectors = 0x0004;
inline constexpr u16 kOpcodesFromNvm = 1 << 7;
inline constexpr u16 k82573Signature = 0x7E00;

// Of SIZE and INIT_CONTROL_1, under kSignatureMask.
inline constexpr u16 kConfigured = 0x4000;

// In the chipset flash: 11 while the bank is being written, 10 when valid, 00 when superseded.
inline constexpr u16 BANK_SIGNATURE = 0x13;
inline constexpr u16 kSignatureMask = 0xC000;
inline constexpr u16 kSignatureValid = 0x8000;

inline constexpr u16 NVM_CONFIG_1 = 0x15;
inline constexpr u16 kHardwareNvmId = 1 << 7;

inline constexpr u16 CHIPSET_IMAGE_FLAGS = 0x19;
inline constexpr u16 kChecksumIsValid = 1 << 6;

inline constexpr u16 K1_CONFIG = 0x1B;
inline constexpr u16 kK1Enable = 1 << 0;

inline constexpr u16 CHECKSUM_FIX = 0x23;
inline constexpr u16 kChecksumFixed = 1 << 15;

inline constexpr u16 PXE_CONFIG = 0x30;

inline constexpr u16 ALTERNATE_ADDRESS_POINTER = 0x37;

// The words up to and including this one add up to NAL_EEPROM_SUM.
inline constexpr u16 CHECKSUM = 0x3F;

inline constexpr u16 MORE_FLASH_OPCODES = 0x4A;
inline constexpr u16 kNotSst = 1 << 5;
inline constexpr u16 kDeviceEraseOpcodeMask = 0xFF00;

inline constexpr u16 kErased = 0xFFFF;
}  // namespace nvm

// Offsets in the window at e1000_hw::flash_address.
namespace ich_flash {
inline constexpr u32 GFPREG = 0x00;  // 32 bits.
inline constexpr u32 kFirstSectorMask = 0x00001FFF;
inline constexpr u32 kLastSectorMask = 0x1FFF0000;
inline constexpr u32 kSectorBytes = 4096;

inline constexpr u32 HSFSTS = 0x04;  // 16 bits; a 1 written clears the first three.
inline constexpr u16 kDone = 1 << 0;
inline constexpr u16 kError = 1 << 1;
inline constexpr u16 kAccessError = 1 << 2;
inline constexpr u16 kEraseSizeMask = 0x0018;
inline constexpr u16 kInProgress = 1 << 5;
inline constexpr u16 kDescriptorValid = 1 << 14;

inline constexpr u32 HSFCTL = 0x06;  // 16 bits.
inline constexpr u16 kGo = 1 << 0;
inline constexpr u16 kCycleMask = 0x0006;
inline constexpr u16 kCycleRead = 0x0000;
inline constexpr u16 kCycleWrite = 0x0004;
inline constexpr u16 kCycleErase = 0x0006;
inline constexpr u16 kByteCountMask = 0x0300;  // The count less one.

inline constexpr u32 FADDR = 0x08;  // 32 bits.
inline constexpr u32 kAddressMask = 0x00FFFFFF;

inline constexpr u32 FDATA0 = 0x10;  // 32 bits.

// Software sequencing, whose bits are in ich_sequencer.
inline constexpr u32 SSFSTS = 0x90;  // 8 bits; the control word is the other 24 of this dword.
inline constexpr u32 PREOP = 0x94;   // 16 bits.
inline constexpr u32 OPTYPE = 0x96;  // 16 bits.
inline constexpr u32 OPMENU = 0x98;  // Two dwords.

inline constexpr u32 kWindowBytes = 0xA0;
}  // namespace ich_flash

namespace ich_sequencer {
inline constexpr u8 kInProgress = 1 << 0;
inline constexpr u8 kDone = 1 << 2;  // A 1 written clears this and the next.
inline constexpr u8 kError = 1 << 3;

inline constexpr u32 kControlShift = 8;
inline constexpr u32 kGo = 1 << 1;
inline constexpr u32 kAtomic = 1 << 2;  // A prefix opcode is sent first.
inline constexpr u32 kSecondPrefix = 1 << 3;
inline constexpr u32 kOpcodeIndexMask = 0x0070;
inline constexpr u32 kByteCountMask = 0x3F00;  // The count less one.
inline constexpr u32 kDataPhase = 1 << 14;
}  // namespace ich_sequencer

}  // namespace e1000
