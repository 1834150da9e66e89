// The operations on an open adapter. Each checks the handle and calls the module's slot.
//
// Unless it says otherwise, an operation that returns a status gives InvalidHandle for an invalid
// handle, 1 for a null result pointer and NotImplemented for an empty slot; one that returns a value
// gives 0 or false for an invalid handle and for an empty slot.
#pragma once

#include "intel/src/nalflash.h"
#include "intel/src/nalrecords.h"

// Life cycle

NAL_STATUS NalStartAdapter(NAL_ADAPTER_HANDLE adapter);
NAL_STATUS NalStopAdapter(NAL_ADAPTER_HANDLE adapter);
// Ends with the reset delay, whatever the module answered.
NAL_STATUS NalResetAdapter(NAL_ADAPTER_HANDLE adapter);
// Sets the sleep after each reset of the adapter or its link; 1 for an invalid handle.
NAL_STATUS NalSetResetDelay(NAL_ADAPTER_HANDLE adapter, u32 milliseconds);
void NalSetAdapterAppContext(NAL_ADAPTER_HANDLE adapter, void* context);
NAL_MAC_TYPE NalGetMacType(NAL_ADAPTER_HANDLE adapter);

// MAC registers, by byte offset. The reads give 1 for an invalid handle.

// The mapped address; `physical` may be null.
u64 NalGetRegisterSetAddress(NAL_ADAPTER_HANDLE adapter, u64* physical);
NAL_STATUS NalReadMacRegister32(NAL_ADAPTER_HANDLE adapter, u32 offset, u32* value);
NAL_STATUS NalReadMacRegister16(NAL_ADAPTER_HANDLE adapter, u32 offset, u16* value);
NAL_STATUS NalReadMacRegister8(NAL_ADAPTER_HANDLE adapter, u32 offset, u8* value);
NAL_STATUS NalWriteMacRegister32(NAL_ADAPTER_HANDLE adapter, u32 offset, u32 value);
NAL_STATUS NalWriteMacRegister16(NAL_ADAPTER_HANDLE adapter, u32 offset, u16 value);
NAL_STATUS NalWriteMacRegister8(NAL_ADAPTER_HANDLE adapter, u32 offset, u8 value);
// The register's value, or 0 when the read fails.
u32 _NalReadMacReg(NAL_ADAPTER_HANDLE adapter, u32 offset);
// Reads the register, clears `clear`, sets `set` and writes it back. Writes nothing after a failed read.
NAL_STATUS NalModifyMacRegister32(NAL_ADAPTER_HANDLE adapter, u32 offset, u32 clear, u32 set);
inline NAL_STATUS NalSetMacRegisterBits(NAL_ADAPTER_HANDLE adapter, u32 offset, u32 bits) {
  return NalModifyMacRegister32(adapter, offset, 0, bits);
}
inline NAL_STATUS NalClearMacRegisterBits(NAL_ADAPTER_HANDLE adapter, u32 offset, u32 bits) {
  return NalModifyMacRegister32(adapter, offset, bits, 0);
}

// The adapter's own configuration space, by byte offset. A byte that cannot be read is 0.

u16 _NalReadPciExWord(NAL_ADAPTER_HANDLE adapter, u32 offset);
NAL_STATUS _NalWritePciExWord(NAL_ADAPTER_HANDLE adapter, u32 offset, u16 value);

// PHY

// 1 for an invalid handle.
NAL_STATUS NalGetPhyId(NAL_ADAPTER_HANDLE adapter, u32* id);
NAL_STATUS NalReadPhyRegister16(NAL_ADAPTER_HANDLE adapter, u32 reg, u16* value);
NAL_STATUS NalWritePhyRegister16(NAL_ADAPTER_HANDLE adapter, u32 reg, u16 value);
NAL_STATUS NalReadPhyRegister16Ex(NAL_ADAPTER_HANDLE adapter, u32 page, u32 reg, u16* value);
NAL_STATUS NalWritePhyRegister16Ex(NAL_ADAPTER_HANDLE adapter, u32 page, u32 reg, u16 value);

// Link

// Applies `settings`, or with null the adapter's own, and ends with the reset delay. The module may
// change `settings`; `state` may be null.
NAL_STATUS NalResetLink(NAL_ADAPTER_HANDLE adapter, NAL_LINK_SETTINGS* settings, NAL_LINK_STATE* state);
NAL_STATUS NalGetLinkState(NAL_ADAPTER_HANDLE adapter, NAL_LINK_STATE* state);
NAL_STATUS NalGetLinkSettings(NAL_ADAPTER_HANDLE adapter, NAL_LINK_SETTINGS* settings);
// InvalidHandle also for a null pointer.
NAL_STATUS NalGetLinkCapabilities(NAL_ADAPTER_HANDLE adapter, u32* speeds);
// Not 0 when it has changed; 3, the low byte of NotImplemented, when the module cannot tell.
u8 NalHasLinkChanged(NAL_ADAPTER_HANDLE adapter);
// NAL_MEDIA_UNKNOWN for an invalid handle or an empty slot.
u32 NalGetMediaType(NAL_ADAPTER_HANDLE adapter);
NAL_STATUS NalReadAdapterMacAddress(NAL_ADAPTER_HANDLE adapter, u8* address);

// Units and queues

NAL_STATUS NalSetTransmitUnit(NAL_ADAPTER_HANDLE adapter, bool enable);
NAL_STATUS NalSetReceiveUnit(NAL_ADAPTER_HANDLE adapter, bool enable);
NAL_STATUS NalSetInterrupts(NAL_ADAPTER_HANDLE adapter, bool enable);
// An adapter whose module does not count its queues has one, and selecting queue 0 succeeds.
u32 NalGetTxQueueCount(NAL_ADAPTER_HANDLE adapter);
u32 NalGetRxQueueCount(NAL_ADAPTER_HANDLE adapter);
NAL_STATUS NalSetCurrentTxQueue(NAL_ADAPTER_HANDLE adapter, u32 queue);
NAL_STATUS NalSetCurrentRxQueue(NAL_ADAPTER_HANDLE adapter, u32 queue);
u32 NalGetCurrentTxQueue(NAL_ADAPTER_HANDLE adapter);
u32 NalGetCurrentRxQueue(NAL_ADAPTER_HANDLE adapter);
NAL_STATUS NalEnableTxRoundRobinQueue(NAL_ADAPTER_HANDLE adapter);
bool NalIsQueueEnabled(NAL_ADAPTER_HANDLE adapter, u32 queue, bool transmit);
// 0 for an invalid handle.
NAL_STATUS NalSetTxDescriptorType(NAL_ADAPTER_HANDLE adapter, NAL_DESCRIPTOR_TYPE type);
NAL_STATUS NalSetRxDescriptorType(NAL_ADAPTER_HANDLE adapter, NAL_DESCRIPTOR_TYPE type);
NAL_DESCRIPTOR_TYPE NalGetRxDescriptorType(NAL_ADAPTER_HANDLE adapter);
// How the module counts free transmit descriptors, or received ones.
u32 NalGetCurrentResourceMethod(NAL_ADAPTER_HANDLE adapter, bool transmit);
NAL_STATUS NalGetMaxPacketSize(NAL_ADAPTER_HANDLE adapter, u32* bytes);

// Frames. A queue that the adapter lacks gives InvalidHandle; the forms without a queue use the
// current one. `flags` may be null. `timeout` is how often the module looks for the adapter's
// confirmation; 0 means NAL_DEFAULT_CONFIRM_TIMEOUT.

inline constexpr u32 NAL_DEFAULT_CONFIRM_TIMEOUT = 500;

NAL_STATUS NalTransmitData(NAL_ADAPTER_HANDLE adapter, const u8* data, u32 length, u32* flags);
NAL_STATUS NalTransmitDataAndConfirm(NAL_ADAPTER_HANDLE adapter, const u8* data, u32 length, u32 timeout,
                                     u32* flags);
NAL_STATUS NalTransmitDataOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, const u8* data, u32 length,
                                  u32* flags);
NAL_STATUS NalTransmitDataOnQueueAndConfirm(NAL_ADAPTER_HANDLE adapter, u32 queue, const u8* data, u32 length,
                                            u32 timeout, u32* flags);
NAL_STATUS NalTransmitDataAndDescriptorOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, const u8* data,
                                               u32 length, u32* flags,
                                               const NAL_GENERIC_DESCRIPTOR* descriptor);
NAL_STATUS NalTransmitDataAndDescOnQueueAndConfirm(NAL_ADAPTER_HANDLE adapter, u32 queue, const u8* data,
                                                   u32 length, u32 timeout, u32* flags,
                                                   const NAL_GENERIC_DESCRIPTOR* descriptor);
NAL_STATUS NalTransmitDescriptorOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue,
                                        const NAL_GENERIC_DESCRIPTOR* descriptor);
// `*length` is the room in `buffer` on entry and the frame's length on return.
NAL_STATUS NalReceiveData(NAL_ADAPTER_HANDLE adapter, u8* buffer, u32* length, u32* flags);
NAL_STATUS NalReceiveDataOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, u8* buffer, u32* length, u32* flags);
NAL_STATUS NalReceiveDataAndDescriptorOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, u8* buffer, u32* length,
                                              u32* flags, NAL_GENERIC_DESCRIPTOR* descriptor);
// The frames that a queue can still take, and that wait on it; 1 for an invalid handle or queue.
NAL_STATUS NalGetTransmitResourceCountOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, u32* count);
NAL_STATUS NalGetReceiveResourceCountOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, u32* count);

// EEPROM, by word index

NAL_STATUS NalGetEepromSize(NAL_ADAPTER_HANDLE adapter, u32* words);
// The adapter's own record, which the module is first asked to fill; null for an invalid handle.
NAL_EEPROM_INFO* NalGetEepromInfo(NAL_ADAPTER_HANDLE adapter);
NAL_STATUS NalReadEeprom16(NAL_ADAPTER_HANDLE adapter, u32 index, u16* value);
NAL_STATUS NalWriteEeprom16(NAL_ADAPTER_HANDLE adapter, u32 index, u16 value);
NAL_STATUS NalCalculateEepromChecksum(NAL_ADAPTER_HANDLE adapter, u16* checksum);
NAL_STATUS NalUpdateEepromChecksum(NAL_ADAPTER_HANDLE adapter);
NAL_STATUS NalCalculateEepromSizeWord(NAL_ADAPTER_HANDLE adapter, u16* sizeWord);
NAL_STATUS NalVerifyEepromSizeWord(NAL_ADAPTER_HANDLE adapter);
// Has the module find the EEPROM's kind and size anew, which may take trial writes that it undoes.
NAL_STATUS NalManuallyDetectEeprom(NAL_ADAPTER_HANDLE adapter);

// Flash, by byte offset

// Where the module has no answer these two report the adapter's NAL_FLASH_INFO; the status of the
// first is then that of looking its chip id up.
NAL_STATUS NalGetFlashSize(NAL_ADAPTER_HANDLE adapter, u32* bytes);
NAL_STATUS NalGetFlashInfoStructure(NAL_ADAPTER_HANDLE adapter, NAL_FLASH_INFO* info);
NAL_STATUS NalReadFlash8(NAL_ADAPTER_HANDLE adapter, u32 offset, u8* value);
NAL_STATUS NalWriteFlash8(NAL_ADAPTER_HANDLE adapter, u32 offset, u8 value);
NAL_STATUS NalFlashWriteEnable(NAL_ADAPTER_HANDLE adapter);
NAL_STATUS NalFlashWriteDisable(NAL_ADAPTER_HANDLE adapter);

// Statistics

NAL_STATUS NalGetAdapterStatistics(NAL_ADAPTER_HANDLE adapter, void* buffer, u32 size);
NAL_STATUS NalClearAdapterStatistics(NAL_ADAPTER_HANDLE adapter);
NAL_STATUS NalUpdateTxRxStatistics(NAL_ADAPTER_HANDLE adapter, bool transmit, bool receive);
u32 NalGetHwStatFailures(NAL_ADAPTER_HANDLE adapter);

// Packet buffer: its size in bytes, and access by dword index, with 1 for an invalid handle.

u32 NalGetFifoSize(NAL_ADAPTER_HANDLE adapter);
NAL_STATUS NalReadFifo32(NAL_ADAPTER_HANDLE adapter, u32 index, u32* value);
NAL_STATUS NalWriteFifo32(NAL_ADAPTER_HANDLE adapter, u32 index, u32 value);

// Filters

u32 NalGetFilterCount(NAL_ADAPTER_HANDLE adapter, u32 kind);
bool NalIsVlanIdEnabled(NAL_ADAPTER_HANDLE adapter, u32 vlanId);
bool NalCheckMacAdrForQueue(NAL_ADAPTER_HANDLE adapter, const u8* address, u32 queue);
u32 NalGetNumberOfRarEntries(NAL_ADAPTER_HANDLE adapter);
// `pools` and `valid` may be null; 1 for an invalid handle.
NAL_STATUS NalGetRarEntry(NAL_ADAPTER_HANDLE adapter, u32 index, u8* address, u64* pools, bool* valid);
// Each pointer may be null. The answers are 1, with status 0, unless the module knows better.
NAL_STATUS NalGetNoOfVmdqPoolsSupported(NAL_ADAPTER_HANDLE adapter, u32* pools, u32* queuesPerPool,
                                        bool* byQueueNumber);
u32 NalGetIpSecMaxSecurityAssociations(NAL_ADAPTER_HANDLE adapter);

// Message-signalled interrupts. NotImplemented comes with every result zeroed.

NAL_STATUS NalGetMsiCapabilities(NAL_ADAPTER_HANDLE adapter, u32* capabilityOffset, bool* supported);
// 1 for an invalid handle.
NAL_STATUS NalGetMsiXCapabilities(NAL_ADAPTER_HANDLE adapter, u32* vectorMask, u64* tableBar,
                                  u32* tableOffset, u32* capabilityOffset, bool* supported);
// The MSI-X vectors; for an empty slot the value of NotImplemented, which no module answers.
u32 NalGetAdapterMsiXInterruptMask(NAL_ADAPTER_HANDLE adapter);
