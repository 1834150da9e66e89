// The EEPROM of a gigabit adapter, or the flash that stands in for one.
#pragma once

#include "intel/src/nal.h"

// Words and checksum (i8254x_eeprom.cpp)

// Detects the EEPROM at the first call. The size is 0 for an adapter opened without NAL_INIT_EEPROM.
NAL_STATUS NalI8254xGetEepromSize(NAL_ADAPTER_HANDLE adapter, u32* words);
// EepromBadIndex beyond the size. A failed read is the controller code's own number, a failed write
// EepromWriteFailure. In a flash NVM a write lasts only once the checksum has been updated.
NAL_STATUS NalI8254xReadEeprom16(NAL_ADAPTER_HANDLE adapter, u32 index, u16* value);
NAL_STATUS NalI8254xWriteEeprom16(NAL_ADAPTER_HANDLE adapter, u32 index, u16 value);

// What the checksum word ought to be, or the status of the read that failed.
NAL_STATUS NalI8254xCalculateEepromChecksum(NAL_ADAPTER_HANDLE adapter, u16* checksum);
// Mends the words that a flash NVM needs, then writes the checksum and commits. Stops at the first
// failure; that of the commit is EepromWriteFailure.
NAL_STATUS NalI8254xUpdateEepromChecksum(NAL_ADAPTER_HANDLE adapter);
// False also when a word cannot be read.
bool _NalI8254xVerifyEepromChecksum(NAL_ADAPTER_HANDLE adapter);

// The size word as it ought to be; left alone unless the EEPROM is an SPI part. Forces a detection.
// The other bits come from `image` if that has the word, else from the EEPROM.
NAL_STATUS _NalI8254xCalculateEepromSizeWord(NAL_ADAPTER_HANDLE adapter, u16* word, const u16* image,
                                             u32 imageWords);
NAL_STATUS NalI8254xCalculateEepromSizeWord(NAL_ADAPTER_HANDLE adapter, u16* word);
// EepromSizeIncorrect when the stored word differs from what MeasureSpiEeprom finds, or the failure of that.
NAL_STATUS NalI8254xVerifyEepromSizeWord(NAL_ADAPTER_HANDLE adapter);
// For the controllers whose size word is not checked: these do nothing and succeed.
NAL_STATUS _NalI8254xGenericCalculateEepromSizeWord(NAL_ADAPTER_HANDLE adapter, u16* word);
NAL_STATUS _NalI8254xGenericVerifyEepromSizeWord(NAL_ADAPTER_HANDLE adapter);

// Detection (i8254x_eeprom_detect.cpp)

// Has the controller code describe the NVM afresh.
void _NalI8254xInitNvmParams(NAL_ADAPTER_HANDLE adapter);
// Detects anew, and may write to find a serial EEPROM's kind and size. What it overwrites it writes back;
// the only failure is that of the write which should restore a word after the size was measured.
NAL_STATUS _NalI8254xManuallyDetectEeprom(NAL_ADAPTER_HANDLE adapter);
// Makes the controller address the EEPROM with the width that was detected, if any was.
void _NalI8254xUpdateEepromRegister(NAL_ADAPTER_HANDLE adapter);

namespace i8254x {

// Fills EepromInfo unless that is done or not wanted. Never writes to a serial EEPROM.
void DetectEepromOnce(NAL_ADAPTER_HANDLE adapter);

// Finds the size under the addressing in force, which may take writing one word and restoring it.
// EepromBadImage, and no write, unless the checksum is good; else fails only when the restoring does.
NAL_STATUS MeasureSpiEeprom(NAL_ADAPTER_HANDLE adapter);

}  // namespace i8254x
