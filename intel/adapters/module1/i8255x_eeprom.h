// The 3-wire EEPROM of a 10/100 adapter. Words beyond the size that was measured at opening, and so
// all words of an adapter opened without that, give EepromBadIndex.
#pragma once

#include "intel/src/nalrecords.h"

// Asks the chip: 64 or 256 words.
NAL_STATUS NalI8255xGetEepromSize(NAL_ADAPTER_HANDLE adapter, u32* words);
NAL_STATUS NalI8255xReadEeprom16(NAL_ADAPTER_HANDLE adapter, u32 index, u16* word);
// A write that never completes is not reported.
NAL_STATUS NalI8255xWriteEeprom16(NAL_ADAPTER_HANDLE adapter, u32 index, u16 word);
// What the last word has to be, given the others.
NAL_STATUS NalI8255xCalculateEepromChecksum(NAL_ADAPTER_HANDLE adapter, u16* checksum);
NAL_STATUS NalI8255xUpdateEepromChecksum(NAL_ADAPTER_HANDLE adapter);
NAL_STATUS NalI8255xReadAdapterMacAddress(NAL_ADAPTER_HANDLE adapter, u8* address);
