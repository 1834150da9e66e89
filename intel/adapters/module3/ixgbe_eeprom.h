// The module's EEPROM operations, and finding a way to an EEPROM that the controller has not recognised.
#pragma once

#include "intel/src/nal.h"

// 0 words without NAL_INIT_EEPROM or when no EEPROM answers. Until the EEPROM is known this runs the
// detection. That only reads a part which the controller has recognised and whose checksum is good;
// on any other it writes single words and puts them back. It writes nothing to a part whose address
// width does not show in reads, and so does not detect a blank one.
NAL_STATUS _NalIxgbeGetEepromSize(NAL_ADAPTER_HANDLE adapter, u32* words);

// 1 for an index beyond that size; EepromReadFailed and EepromWriteFailure.
NAL_STATUS _NalIxgbeReadEeprom16(NAL_ADAPTER_HANDLE adapter, u32 index, u16* value);
NAL_STATUS _NalIxgbeWriteEeprom16(NAL_ADAPTER_HANDLE adapter, u32 index, u16 value);

NAL_STATUS _NalIxgbeUpdateEepromChecksum(NAL_ADAPTER_HANDLE adapter);
// EepromBadImage when the image cannot be read, or when the stored checksum is not the one returned.
NAL_STATUS _NalIxgbeCalculateEepromChecksum(NAL_ADAPTER_HANDLE adapter, u16* checksum);
bool _NalIxgbeVerifyEepromChecksum(NAL_ADAPTER_HANDLE adapter);

// Word 0 as it should be for the EEPROM's size: with `useImage` from `imageWord0`, unless that is
// null, else from the EEPROM's own.
NAL_STATUS _NalIxgbeCalculateEepromSizeWordEx(NAL_ADAPTER_HANDLE adapter, u16* sizeWord,
                                              const u16* imageWord0, bool useImage);
NAL_STATUS _NalIxgbeCalculateEepromSizeWord(NAL_ADAPTER_HANDLE adapter, u16* sizeWord);
// EepromSizeIncorrect when word 0 of an SPI EEPROM is not that.
NAL_STATUS _NalIxgbeVerifyEepromSizeWord(NAL_ADAPTER_HANDLE adapter);
