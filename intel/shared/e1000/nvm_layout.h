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

inline constexpr u16 INIT_CONTROL_2 = 0x0F;
inline constexpr u16 kPinDirectionsMask = 0x00F0;
inline constexpr u16 kPauseMask = 0x3000;
inline constexpr u16 kAsymmetricPause = 1 << 13;
inline constexpr u16 kManagementModeMask = 0x6000;  // 82574 and 82583.

inline constexpr u16 SIZE = 0x12;
inline constexpr u16 k82541SizeMask = 0x1C00;

// In the chipset flash: 11 while the bank is being written, 10 when valid, 00 when superseded.
inline constexpr u16 BANK_SIGNATURE = 0x13;
inline constexpr u16 kSignatureMask = 0xC000;
inline constexpr u16 kSignatureValid = 0x8000;

inline constexpr u16 CHIPSET_IMAGE_FLAGS = 0x19;
inline constexpr u16 kChecksumIsValid = 1 << 6;

inline constexpr u16 K1_CONFIG = 0x1B;
inline constexpr u16 kK1Enable = 1 << 0;

inline constexpr u16 ALTERNATE_ADDRESS_POINTER = 0x37;

// The words up to and including this one add up to kChecksumTotal.
inline constexpr u16 CHECKSUM = 0x3F;
inline constexpr u16 kChecksumTotal = 0xBABA;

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
}  // namespace ich_flash

}  // namespace e1000
