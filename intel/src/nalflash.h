// The flash chip beside a controller: its record, its identification, and byte access to it.
#pragma once

#include "intel/src/nalrecords.h"

// One kind of serial chip. An opcode of 0 is a command that the chip lacks.
struct NAL_FLASH_CHIP {
  u16 Id;  // manufacturer << 8 | device
  const char* Name;
  u32 Size;  // in bytes; 0 for a family whose members report their own
  u32 SectorSize;
  u32 BlockSize;
  bool UsesWriteStatusEnable;  // a status write is preceded by that command, not by write enable
  u8 DeviceEraseOpcode;
  u8 SectorEraseOpcode;
  u8 BlockEraseOpcode;
  u8 ReadOpcode;
  u8 ProgramOpcode;
  u8 WriteEnableOpcode;
  u8 WriteStatusEnableOpcode;
  bool UnprotectRequired;
};

struct NAL_FLASH_INFO {
  u16 FlashId;            // manufacturer << 8 | device; 0 when no chip is known
  u32 FlashSize;          // bytes mapped
  u32 FlashPhysicalSize;  // bytes that the chip has
  u64 FlashBarAddress;
  u64 FlashMappedAddress;  // 0 when not mapped
  u32 FlashMappedSpare;    // cleared by the modules' identification; nothing reads it

  // Where the pins of a serial chip are among the MAC registers; the module fills this.
  u32 SerialControlRegister;
  u32 SerialClockMask;
  u32 SerialChipSelectMask;
  u32 SerialDataRegister;
  u32 SerialDataInMask;
  u32 SerialDataOutMask;
  u32 SerialDataOutShift;
  // Hand the pins to software and back; either may be null.
  void (*EnableBitInterface)(NAL_ADAPTER_HANDLE adapter);
  void (*DisableBitInterface)(NAL_ADAPTER_HANDLE adapter);

  // From the chip's NAL_FLASH_CHIP.
  u16 ChipTableId;
  u32 FlashTableSize;
  u32 SectorSize;
  u32 BlockSize;
  const char* PartName;
  bool UsesWriteStatusEnable;
  u8 DeviceEraseOpcode;
  u8 SectorEraseOpcode;
  u8 BlockEraseOpcode;
  u8 ReadOpcode;
  u8 ProgramOpcode;
  u16 PrefixOpcodes;  // write enable | write-status enable << 8
  bool UnprotectRequired;
  bool SectorEraseSupported;  // set once the fields above are filled

  // The 10/100 family reaches some flash chips only with the expansion ROM on.
  bool ExpansionRomEnabled;
  u32 SavedExpansionRomBar;
};

// The chip tables

// 0 and the name (unless `name` is null), FlashDoesNotExist for an id that means that no chip
// answered, or FlashIdUnknown.
NAL_STATUS _NalLookupFlashChipIdAndStatus(u16 id, const char** name);
// The first serial chip with that id.
bool _NalGetFlashChipInformationById(u16 id, const NAL_FLASH_CHIP** chip);
// The size of a parallel chip in bytes, or 0.
u32 _NalGetFlashSizeById(u16 id);

// Parallel and memory-mapped chips

// Asks the chip through the adapter's flash byte operations; 1 for a null pointer.
NAL_STATUS _NalGetFlashIdAndSize(NAL_ADAPTER_HANDLE adapter, u32* size, u16* id);
// For a module's ReadFlash8 and WriteFlash8; 1 without a mapped window or beyond NalGetFlashSize.
NAL_STATUS NalMemReadFlash8(NAL_ADAPTER_HANDLE adapter, u32 offset, u8* value);
NAL_STATUS NalMemWriteFlash8(NAL_ADAPTER_HANDLE adapter, u32 offset, u8 value);

// Serial chips, through the pins that the adapter's NAL_FLASH_INFO describes

// Identifies the chip and fills NAL_FLASH_INFO. FlashDoesNotExist when the chip table lacks it; an
// id that looks real is kept all the same.
NAL_STATUS _NalSerialGetFlashInformation(NAL_ADAPTER_HANDLE adapter);
// The two ways of asking: true when the id is in the chip table. Otherwise only `id` is written.
bool _NalSerialGetFlashIdAndSizeJedec(NAL_ADAPTER_HANDLE adapter, u32* size, u16* id,
                                      const NAL_FLASH_CHIP** chip);
bool _NalSerialGetFlashIdAndSizeLegacy(NAL_ADAPTER_HANDLE adapter, u32* size, u16* id,
                                       const NAL_FLASH_CHIP** chip);
// Fills NAL_FLASH_INFO from `chip` and unprotects the chip if it needs that; 1 for a null pointer.
NAL_STATUS _NalSerialPopulateFlashInformation(NAL_ADAPTER_HANDLE adapter, const NAL_FLASH_CHIP* chip,
                                              u32 size);
// Clears the block protection of a chip with UnprotectRequired.
void NalUnprotectFlash(NAL_ADAPTER_HANDLE adapter);
// Clears or sets every block-protect bit. The pins must be software's already.
NAL_STATUS _NalSerialFlashWriteStatusRegister(NAL_ADAPTER_HANDLE adapter, bool unprotect);
// One program command. The caller enables writing before it and waits after it.
NAL_STATUS NalSerialWriteFlash8(NAL_ADAPTER_HANDLE adapter, u32 offset, u8 value);

// The pins. Chip select is active low; each clock edge is followed by a wait of 1 microsecond.
void _NalSerialFlashSetCS(NAL_ADAPTER_HANDLE adapter, bool level);
void _NalSerialFlashSetSI(NAL_ADAPTER_HANDLE adapter, bool level);
bool _NalSerialFlashGetSO(NAL_ADAPTER_HANDLE adapter);
void _NalSerialFlashRaiseClock(NAL_ADAPTER_HANDLE adapter);
void _NalSerialFlashLowerClock(NAL_ADAPTER_HANDLE adapter);
void _NalSerialFlashClockOutBit(NAL_ADAPTER_HANDLE adapter, bool bit);
// Most significant bit first.
void _NalSerialFlashClockOutCommand(NAL_ADAPTER_HANDLE adapter, u8 command);
bool _NalSerialFlashClockInBit(NAL_ADAPTER_HANDLE adapter);
