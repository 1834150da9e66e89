// The serial flash behind the controller.
#pragma once

#include "intel/src/nal.h"

// Tells the access core where the chip's pins are.
void _NalIxgbeSetFlashDetectRegisters(NAL_ADAPTER_HANDLE adapter);
// Identifies the chip and maps as much of it as the controller decodes; the release unmaps it.
// Does nothing when that is done. FlashDoesNotExist when the adapter has no flash window.
NAL_STATUS _NalIxgbeMapAndIdFlash(NAL_ADAPTER_HANDLE adapter);

// Both map the flash first, and return the status of looking its chip id up.
NAL_STATUS _NalIxgbeGetFlashSize(NAL_ADAPTER_HANDLE adapter, u32* bytes);
NAL_STATUS _NalIxgbeGetFlashInfoStructure(NAL_ADAPTER_HANDLE adapter, NAL_FLASH_INFO* info);

NAL_STATUS _NalIxgbeEnableFlashWrites(NAL_ADAPTER_HANDLE adapter);
NAL_STATUS _NalIxgbeDisableFlashWrites(NAL_ADAPTER_HANDLE adapter);
