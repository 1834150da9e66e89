// The flash of a gigabit adapter: finding it, identifying it, and byte access to it.
#pragma once

#include <optional>

#include "intel/src/nal.h"

// Identification (i8254x_flash.cpp)

// Sets FlashBarAddress; FlashDoesNotExist when there is no such BAR.
NAL_STATUS _NalI8254xDetectFlash(NAL_ADAPTER_HANDLE adapter, const NAL_DEVICE* device);
// Fills FlashInfo and maps the flash, unless it is mapped already. Without a chip the size stays 0.
void _NalI8254xMapAndIdFlash(NAL_ADAPTER_HANDLE adapter);
// Both identify first, and answer with the status of looking the chip's id up.
NAL_STATUS _NalI8254xGetFlashSize(NAL_ADAPTER_HANDLE adapter, u32* bytes);
NAL_STATUS _NalI8254xGetFlashInfoStructure(NAL_ADAPTER_HANDLE adapter, NAL_FLASH_INFO* info);

// Access (i8254x_flash_access.cpp)

// Tells the core which register bits are the pins of a serial chip.
void _NalI8254xSerialFlashDetectRegisters(NAL_ADAPTER_HANDLE adapter);
NAL_STATUS _NalI8254xEnableFlashWrites(NAL_ADAPTER_HANDLE adapter);
NAL_STATUS _NalI8254xDisableFlashWrites(NAL_ADAPTER_HANDLE adapter);
// Through the I/O BAR: IoFailure without one, 1 beyond the 512 KB that it can show.
NAL_STATUS NalI8254xReadFlashIo8(NAL_ADAPTER_HANDLE adapter, u32 offset, u8* value);
NAL_STATUS NalI8254xWriteFlashIo8(NAL_ADAPTER_HANDLE adapter, u32 offset, u8 value);
// Through the chipset's own sequencer, from the start of the NVM's region: FlashAccessFailed, or 1 for an
// invalid handle or a null pointer.
NAL_STATUS _NalIch8ReadFlash8(NAL_ADAPTER_HANDLE adapter, u32 offset, u8* value);
NAL_STATUS _NalIch8WriteFlash8(NAL_ADAPTER_HANDLE adapter, u32 offset, u8 value);

// A flash that also holds the NVM, on the 82573 and its kin (i8254x_flash_nvm.cpp)

bool _NalI8254xIsTekoaOnboardNvmFlash(NAL_ADAPTER_HANDLE adapter);
bool _NalI8254xIsEepromValid(NAL_ADAPTER_HANDLE adapter);
// Tells a controller that erases the flash itself how to erase the chip in FlashInfo.
void _NalI8254xSetFlashOpcodesInRegisterSet(NAL_ADAPTER_HANDLE adapter);

namespace i8254x {

// The high byte of a chip's id.
inline constexpr u8 kMacronixMaker = 0xC2;
inline constexpr u8 kSstMaker = 0xBF;
inline constexpr u8 kWinbondMaker = 0xEF;

// How the NVM's size word names sectors of that size, if it can.
std::optional<u16> SectorSizeCode(u32 sectorBytes);

struct FlashIdentity {
  u16 id;
  u32 bytes;
};

// For a chip that keeps its id to itself: goes by what the controller knows of it. Only on a blank NVM
// does it write, to find which erase opcodes work; a damaged NVM gives the id 0xFFFF and no size.
FlashIdentity IdentifyProtectedNvmFlash(NAL_ADAPTER_HANDLE adapter);

void UnmapFlash(NAL_ADAPTER_HANDLE adapter);

}  // namespace i8254x
