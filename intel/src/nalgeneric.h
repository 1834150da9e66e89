// Operations that are the same for several families, for their modules to put into their slots.
#pragma once

#include "intel/src/nalrecords.h"

// The adapter's RegisterSet and RegisterSetPhysical; both 0 for an invalid handle.
u64 _NalGenericGetRegisterSetAddress(NAL_ADAPTER_HANDLE adapter, u64* physical);

// A copy of the adapter's LinkSettings.
NAL_STATUS _NalGenericGetLinkSettings(NAL_ADAPTER_HANDLE adapter, NAL_LINK_SETTINGS* settings);

// Paged access as plain access to register page * 32 + reg.
NAL_STATUS _NalGenericReadPhyRegister16Ex(NAL_ADAPTER_HANDLE adapter, u32 page, u32 reg, u16* value);
NAL_STATUS _NalGenericWritePhyRegister16Ex(NAL_ADAPTER_HANDLE adapter, u32 page, u32 reg, u16 value);

// From the capability list in configuration space; always 0. `tableBar` includes the BAR's flag bits.
NAL_STATUS _NalGenericGetMsiCapabilities(NAL_ADAPTER_HANDLE adapter, u32* capabilityOffset, bool* supported);
NAL_STATUS _NalGenericGetMsiXCapabilities(NAL_ADAPTER_HANDLE adapter, u32* vectorMask, u64* tableBar,
                                          u32* tableOffset, u32* capabilityOffset, bool* supported);

// Finds the EEPROM's size from where its addresses wrap, by writing one word and restoring it. The
// size goes to `words` and to the adapter's EepromInfo; it is 256 when no write takes. The status is
// that of a restore that failed, else 0.
NAL_STATUS _NalGenericDetectEepromSize(NAL_ADAPTER_HANDLE adapter, u32* words);
