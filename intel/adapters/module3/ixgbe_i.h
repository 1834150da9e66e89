// The module's record of an open adapter, and the adapter's life cycle.
//
// Throughout the module, a function that fills a dispatch slot has the contract of its entry point
// in nalapi.h, which has checked the handle, the queue number and the required pointers.
#pragma once

#include <algorithm>
#include <array>
#include <memory>

#include "intel/shared/ixgbe/ixgbe_api.h"
#include "intel/shared/ixgbe/ixgbe_osdep.h"
#include "intel/src/nal.h"

struct NAL_IXGBE_TX_QUEUE {
  NalDmaBlock Ring;  // empty until the queue is allocated
  u32 DescriptorCount;
  u32 NextToUse;
  u32 FreeCount;  // as found before the last transmit
  u32 HeadRegister;
  u32 TailRegister;
  NalDmaBlock HeadWriteBack;
  NAL_DESCRIPTOR_TYPE DescriptorType;
  std::unique_ptr<u32[]> BufferIndex;  // the pool buffer of each descriptor, or NAL_NO_TRANSMIT_BUFFER

  // The bus addresses that the controller is given.
  u64 RingPhysical() const { return Ring.PhysicalAddress(); }
  u64 HeadWriteBackPhysical() const { return HeadWriteBack.PhysicalAddress(); }
};

struct NAL_IXGBE_RX_QUEUE {
  NalDmaBlock Ring;                                    // empty until the queue is allocated
  std::unique_ptr<NAL_GENERIC_DESCRIPTOR[]> RingCopy;  // as the controller last returned them
  u32 DescriptorCount;
  u32 NextToClean;
  u32 ResourceCount;                      // frames found waiting by the last count
  std::unique_ptr<NalDmaBlock[]> Buffer;  // one for each descriptor
  u32 BufferCount;                        // DescriptorCount once the buffers are there
  u32 HeadRegister;
  u32 TailRegister;
  NAL_DESCRIPTOR_TYPE DescriptorType;

  // The bus addresses that the controller is given.
  u64 RingPhysical() const { return Ring.PhysicalAddress(); }
  u64 BufferPhysical(u32 index) const { return Buffer[index].PhysicalAddress(); }
};

inline constexpr u32 NAL_IXGBE_COUNTERS = 216;

struct NAL_IXGBE_ADAPTER_STRUCTURE {
  ixgbe_hw hw;
  u32 TxQueueCount;
  u32 RxQueueCount;
  u32 CurrentTxQueue;
  u32 CurrentRxQueue;
  u32 TxPacketBufferMode;
  u32 RxPacketBufferMode;
  u32 TxFifoSize;  // in bytes, as are the next three
  u32 RxFifoSize;
  u32 TxDescriptorCacheSize;
  u32 RxDescriptorCacheSize;
  std::unique_ptr<NAL_IXGBE_TX_QUEUE[]> TxQueues;
  std::unique_ptr<NAL_IXGBE_RX_QUEUE[]> RxQueues;
  u32 LoopbackMode;
  std::array<u64, NAL_IXGBE_COUNTERS> Statistics;  // see ixgbe_stats.h
};

namespace ixgbe {

// Of every transmit and receive buffer, and so of the longest frame.
inline constexpr u32 kBufferSize = std::min<u32>(4096, NalGetMaximumContiguousAllocationSize());

inline NAL_IXGBE_ADAPTER_STRUCTURE& Block(NAL_ADAPTER_HANDLE adapter) {
  return *static_cast<NAL_IXGBE_ADAPTER_STRUCTURE*>(adapter->FamilyBlock);
}
inline ixgbe_hw* Hw(NAL_ADAPTER_HANDLE adapter) { return &Block(adapter).hw; }

inline bool Is82598(NAL_ADAPTER_HANDLE adapter) { return adapter->MacType == NAL_MAC_82598; }
inline bool Is82598Revision0(NAL_ADAPTER_HANDLE adapter) {
  return Is82598(adapter) && adapter->RevisionId == 0;
}
inline bool IsVirtualFunction(NAL_ADAPTER_HANDLE adapter) { return adapter->MacType == NAL_MAC_82599_VF; }
inline bool IsPhysical82599OrX540(NAL_ADAPTER_HANDLE adapter) {
  return adapter->MacType == NAL_MAC_82599 || adapter->MacType == NAL_MAC_X540;
}
inline bool IsPrototype82599(NAL_ADAPTER_HANDLE adapter) {
  return adapter->MacType == NAL_MAC_82599 && Hw(adapter)->mac.reduced_device;
}
inline bool IsPrototypeX540(NAL_ADAPTER_HANDLE adapter) {
  return adapter->MacType == NAL_MAC_X540 && Hw(adapter)->mac.reduced_device;
}

}  // namespace ixgbe

// Sets the adapter's MacType from its PCI IDs; false when they are not this module's.
bool _NalIxgbeSetMacTypeFromPci(NAL_ADAPTER_HANDLE adapter);
// Fills the dispatch table for the adapter's MacType and revision.
void _NalIxgbeInitAdapterFunctions(NAL_ADAPTER_HANDLE adapter, u32 initFlags);

// Whatever a failed open has made is freed by the release.
NAL_STATUS _NalIxgbeInitializeAdapter(NAL_DEVICE* device, NAL_ADAPTER_HANDLE* handle, u32 initFlags,
                                      NAL_DEVICE_LOCATION location);
NAL_STATUS _NalIxgbeReleaseAdapter(NAL_ADAPTER_HANDLE adapter);
// Does nothing on an adapter that is running. After a failure the adapter counts as stopped.
NAL_STATUS _NalIxgbeStartAdapter(NAL_ADAPTER_HANDLE adapter);
NAL_STATUS _NalIxgbeStopAdapter(NAL_ADAPTER_HANDLE adapter);
// Ends in a start, whose status it returns.
NAL_STATUS _NalIxgbeResetAdapter(NAL_ADAPTER_HANDLE adapter);

// InvalidMacRegister beyond the register window.
NAL_STATUS _NalIxgbeReadMacRegister32(NAL_ADAPTER_HANDLE adapter, u32 offset, u32* value);
NAL_STATUS _NalIxgbeWriteMacRegister32(NAL_ADAPTER_HANDLE adapter, u32 offset, u32 value);
