// An open 8259x adapter, and the operations that module 2 puts into its dispatch table. Where
// nothing is said, the contract is that of the entry point in nalapi.h.
#pragma once

#include <algorithm>
#include <array>

#include "intel/shared/ixgb/hw.h"

// A descriptor ring with one buffer for each descriptor; all empty until it is allocated. The record
// owns its DMA blocks: the host reaches them at RingAddress() and BufferAddresses(i), the controller at
// RingPhysicalAddress() and BufferPhysicalAddresses(i).
struct NAL_I8259X_QUEUE {
  NalDmaBlock Ring;
  u32 DescriptorCount;
  u32 NextToClean;  // receive: the next descriptor to read
  u32 NextToUse;    // transmit: the next descriptor to fill; receive: the frames that the last count found
  u32 FreeCount;    // transmit: the free descriptors that the last send found
  std::unique_ptr<NalDmaBlock[]> Buffers;

  u64 RingPhysicalAddress() const { return Ring.PhysicalAddress(); }
  u64 RingAddress() const { return Ring.Address(); }
  u32 BufferCount() const { return Buffers ? DescriptorCount : 0; }
  // `index` is below BufferCount().
  u64 BufferPhysicalAddresses(u32 index) const { return Buffers[index].PhysicalAddress(); }
  u64 BufferAddresses(u32 index) const { return Buffers[index].Address(); }
};

// The two views of the statistics: register by register, and with each pair of registers as one
// counter, in the order of ixgb::kCounters.
using NAL_I8259X_REGISTER_STATISTICS = std::array<u64, ixgb::kStatisticsRegisters>;
using NAL_I8259X_COUNTER_STATISTICS = std::array<u64, ixgb::kCounters.size()>;

struct NAL_I8259X_ADAPTER_STRUCTURE {
  ixgb_hw Hw;
  NAL_I8259X_QUEUE TxQueue;
  NAL_I8259X_QUEUE RxQueue;
  NAL_I8259X_REGISTER_STATISTICS RegisterStatistics;
  NAL_I8259X_COUNTER_STATISTICS CounterStatistics;
};

namespace ixgb {

// The longest frame, which is the size of every ring buffer.
inline constexpr u32 kBufferSize = std::min(16384u, NalGetMaximumContiguousAllocationSize());

inline NAL_I8259X_ADAPTER_STRUCTURE& Family(NAL_ADAPTER_HANDLE adapter) {
  return *static_cast<NAL_I8259X_ADAPTER_STRUCTURE*>(adapter->FamilyBlock);
}
inline ixgb_hw* Hw(NAL_ADAPTER_HANDLE adapter) { return &Family(adapter).Hw; }

}  // namespace ixgb

bool NalIsPro10GbeDevice(const PCI_DEVICE* header);
// The rings are made by the first start, and only with NAL_INIT_HARDWARE. A start succeeds even when
// an invalid EEPROM keeps the controller from being initialised.
NAL_STATUS _NalI8259xInitializeAdapter(NAL_DEVICE* device, NAL_ADAPTER_HANDLE* handle, u32 initFlags,
                                       NAL_DEVICE_LOCATION location);

// Rings and frames. There is one queue each way, so `queue` is ignored.

// `count` is rounded up to a multiple of 8. A ring that exists is kept.
NAL_STATUS NalI8259xAllocateTransmitResources(NAL_ADAPTER_HANDLE adapter, u32 count);
NAL_STATUS NalI8259xAllocateReceiveResources(NAL_ADAPTER_HANDLE adapter, u32 count);
NAL_STATUS NalI8259xFreeTransmitResources(NAL_ADAPTER_HANDLE adapter);
NAL_STATUS NalI8259xFreeReceiveResources(NAL_ADAPTER_HANDLE adapter);
// Empties both rings, which must exist, and gives them to the controller. Always 0.
NAL_STATUS _NalI8259xSetupTxRxResources(NAL_ADAPTER_HANDLE adapter);
// The control registers' working values; both units are left off.
void _Nal8259xSetupTxRxDefaults(NAL_ADAPTER_HANDLE adapter);

NAL_STATUS NalI8259xSetTransmitUnit(NAL_ADAPTER_HANDLE adapter, bool enable);
NAL_STATUS NalI8259xSetReceiveUnit(NAL_ADAPTER_HANDLE adapter, bool enable);
NAL_STATUS NalI8259xSetInterrupts(NAL_ADAPTER_HANDLE adapter, bool enable);

// Nothing is sent of a frame above kBufferSize (PacketTooLarge), or with fewer than three free
// descriptors (ResourceUnavailable).
NAL_STATUS _NalI8259xTransmitDataAndDescriptorOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, const u8* data,
                                                      u32 length, u32* flags,
                                                      const NAL_GENERIC_DESCRIPTOR* descriptor);
NAL_STATUS _NalI8259xTransmitDataOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, const u8* data, u32 length,
                                         u32* flags);
NAL_STATUS _NalI8259xTransmitDescriptorOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue,
                                               const NAL_GENERIC_DESCRIPTOR* descriptor);
NAL_STATUS _NalI8259xTransmitDataOnQueueAndConfirm(NAL_ADAPTER_HANDLE adapter, u32 queue, const u8* data,
                                                   u32 length, u32 tries, u32* flags);
// ResourceUnavailable when no frame waits. What does not fit into `buffer` is lost.
NAL_STATUS _NalI8259xReceiveDataAndDescriptorOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, u8* buffer,
                                                     u32* length, u32* flags,
                                                     NAL_GENERIC_DESCRIPTOR* descriptor);
NAL_STATUS _NalI8259xReceiveDataOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, u8* buffer, u32* length,
                                        u32* flags);
NAL_STATUS _NalI8259xGetTransmitResourceCountOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, u32* count);
NAL_STATUS _NalI8259xGetReceiveResourceCountOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, u32* count);

// Link and PHY

void _NalI8259xSetDefaultLinkSettings(NAL_LINK_SETTINGS* settings);
void _NalI8259xMapLinkSettingsToShared(const NAL_LINK_SETTINGS* settings, ixgb_hw* hw);
// NoLink without a link, even in loopback; otherwise 1 for any loopback but the MAC's.
NAL_STATUS NalI8259xResetLink(NAL_ADAPTER_HANDLE adapter, NAL_LINK_SETTINGS* settings, NAL_LINK_STATE* state);
// Resets the link when it finds it down.
NAL_STATUS NalI8259xGetLinkState(NAL_ADAPTER_HANDLE adapter, NAL_LINK_STATE* state);
// Leaves ForcedSpeedDuplex and AutoNegWaitToComplete as the caller had them.
NAL_STATUS NalI8259xGetLinkSettings(NAL_ADAPTER_HANDLE adapter, NAL_LINK_SETTINGS* settings);
// Clears every pending interrupt cause.
bool NalI8259xHasLinkChanged(NAL_ADAPTER_HANDLE adapter);
NAL_STATUS _NalI8259xGetLinkCapabilities(NAL_ADAPTER_HANDLE adapter, u32* speeds);
u32 _NalI8259xGetMediaType(NAL_ADAPTER_HANDLE adapter);
// Always 0: the optics are known by the board.
NAL_STATUS NalI8259xGetPhyId(NAL_ADAPTER_HANDLE adapter, u32* id);
NAL_STATUS NalI8259xReadPhyRegister16(NAL_ADAPTER_HANDLE adapter, u32 number, u16* value);
NAL_STATUS NalI8259xWritePhyRegister16(NAL_ADAPTER_HANDLE adapter, u32 number, u16 value);

// EEPROM and flash

// EepromBadImage when the image's checksum or signature is wrong.
NAL_STATUS NalI8259xReadAdapterMacAddress(NAL_ADAPTER_HANDLE adapter, u8* address);
NAL_STATUS NalI8259xGetEepromSize(NAL_ADAPTER_HANDLE adapter, u32* words);
NAL_STATUS NalI8259xReadEeprom16(NAL_ADAPTER_HANDLE adapter, u32 index, u16* word);
NAL_STATUS NalI8259xWriteEeprom16(NAL_ADAPTER_HANDLE adapter, u32 index, u16 word);
NAL_STATUS NalI8259xUpdateEepromChecksum(NAL_ADAPTER_HANDLE adapter);
NAL_STATUS NalI8259xCalculateEepromChecksum(NAL_ADAPTER_HANDLE adapter, u16* checksum);
NAL_STATUS _NalI8259xEnableFlashWrites(NAL_ADAPTER_HANDLE adapter);
NAL_STATUS _NalI8259xDisableFlashWrites(NAL_ADAPTER_HANDLE adapter);
// Finds the flash's address; FlashDoesNotExist when there is none.
NAL_STATUS _NalI8259xDetectFlash(NAL_ADAPTER_HANDLE adapter, const NAL_DEVICE* device);
// Maps as much of the flash as the EEPROM says that the controller decodes.
NAL_STATUS _NalI8259xMapAndIdFlash(NAL_ADAPTER_HANDLE adapter);

// Statistics

// `size` chooses the view; NotEnoughSpace for any size that is not exactly a view's.
NAL_STATUS NalI8259xGetAdapterStatistics(NAL_ADAPTER_HANDLE adapter, void* buffer, u32 size);
NAL_STATUS NalI8259xClearAdapterStatistics(NAL_ADAPTER_HANDLE adapter);
NAL_STATUS NalI8259xUpdateTxRxStatistics(NAL_ADAPTER_HANDLE adapter, bool transmit, bool receive);
u32 _NalI8259xGetHwStatFailures(NAL_ADAPTER_HANDLE adapter);
