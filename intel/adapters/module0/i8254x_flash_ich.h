// Software sequencing: having the chipset's flash controller send one SPI command at a time.
//
// Every function gives InvalidHandle for an invalid handle, and FlashBadImage for an adapter whose
// flash controller is not mapped. A command gives HardwareFailure when the controller reports an
// error and TimeoutError when it does not end; neither is retried.
#pragma once

#include "intel/src/nal.h"

// The sequencer's registers.
NAL_STATUS NalIchFlashControlSSReadCtrl(NAL_ADAPTER_HANDLE adapter, u32* control);
NAL_STATUS NalIchFlashControlSSWriteCtrl(NAL_ADAPTER_HANDLE adapter, u32 control);
NAL_STATUS NalIchFlashControlSSReadStatus(NAL_ADAPTER_HANDLE adapter, u8* state);
NAL_STATUS NalIchFlashControlSSWriteStatus(NAL_ADAPTER_HANDLE adapter, u8 state);
NAL_STATUS NalIchFlashControlSSWriteOpcodeTypes(NAL_ADAPTER_HANDLE adapter, u16 types);
NAL_STATUS NalIchFlashControlSSWriteOpcodeMenu(NAL_ADAPTER_HANDLE adapter, const u32 menu[2]);

// Waits for another user's cycle to end, and clears the outcome of the last one.
NAL_STATUS NalIchFlashControlSSInitCycle(NAL_ADAPTER_HANDLE adapter);
// Starts the cycle that the control word describes, and looks for its end up to `polls` times.
NAL_STATUS NalIchFlashControlSSCycle(NAL_ADAPTER_HANDLE adapter, u32 polls);

// Programs the opcode menu that the commands below choose from, and fills FlashInfo from the chip
// table. FlashBadImage when the chip is not known.
NAL_STATUS NalIchFlashControlInitSwSeq(NAL_ADAPTER_HANDLE adapter);

NAL_STATUS NalIchFlashControlSSReadData(NAL_ADAPTER_HANDLE adapter, u32 address, u8* value);
NAL_STATUS NalIchFlashControlSSWriteData(NAL_ADAPTER_HANDLE adapter, u32 address, u8 value);
// Only an SST chip needs this; for the others the prefix of each write is enough.
NAL_STATUS NalIchFlashControlWriteEnable(NAL_ADAPTER_HANDLE adapter);
NAL_STATUS NalIchFlashSSTWriteEnable(NAL_ADAPTER_HANDLE adapter);
NAL_STATUS NalIchFlashControlWriteDisable(NAL_ADAPTER_HANDLE adapter);
// A failure leaves `id` alone.
NAL_STATUS _NalIchFlashControlGetFlashId(NAL_ADAPTER_HANDLE adapter, u16* id);

// Takes the chip's size from the flash descriptor; FlashBadImage when the flash does not begin with
// one. Where the controller has found no descriptor either, software sequencing takes over for good.
NAL_STATUS NalIchDetectFlashComponents(NAL_ADAPTER_HANDLE adapter);
// Puts the commands above into the adapter's flash slots.
NAL_STATUS NalIchSetSoftwareSequencing(NAL_ADAPTER_HANDLE adapter);
