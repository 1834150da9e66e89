// An open ixgol adapter, and what the files of module 4 share.
#pragma once

#include "intel/shared/ixgol/hw.h"
#include "intel/shared/ixgol/registers.h"

struct NAL_IXGOL_RING {
  NalDmaBlock Memory;
  u32 Entries;
};

struct NAL_IXGOL_COMPLETION_QUEUE {
  NAL_IXGOL_RING* CeQueue;
  NAL_IXGOL_RING Ring;
};

struct NAL_IXGOL_QUEUE_PAIR {
  struct {
    NAL_IXGOL_RING Ring;
    NAL_IXGOL_COMPLETION_QUEUE* CompletionQueue;
    u32 Function;
  } Send, Receive;
};

// Everything that a start makes.
struct NAL_IXGOL_QUEUES {
  static constexpr u32 kRecords = 2;
  NAL_IXGOL_QUEUE_PAIR queue_pair_records[kRecords];
  NAL_IXGOL_COMPLETION_QUEUE completion_queue_records[kRecords];
  NAL_IXGOL_RING ce_queue_records[kRecords];
  NalDmaBlock completion_queue_context;
  NalDmaBlock ce_queue_context;
  NalDmaBlock queue_pair_context;
  NalDmaBlock control_queue_context;
  NalDmaBlock control_queue_ring;  // where requests are written
};

struct NAL_IXGOL_ADAPTER_STRUCTURE {
  ixgol_hw hw;
  // Lives from the first start to the release, since nothing makes the controller forget an address.
  std::unique_ptr<NAL_IXGOL_QUEUES> queues;
  bool started;
};

namespace ixgol {
inline NAL_IXGOL_ADAPTER_STRUCTURE& Family(NAL_ADAPTER_HANDLE adapter) {
  return *static_cast<NAL_IXGOL_ADAPTER_STRUCTURE*>(adapter->FamilyBlock);
}
}  // namespace ixgol

bool _NalIsProIxgolDevice(const PCI_DEVICE* header);
NAL_STATUS _NalIxgolInitializeAdapter(NAL_DEVICE* device, NAL_ADAPTER_HANDLE* handle, u32 initFlags,
                                      NAL_DEVICE_LOCATION location);

// Creates the control queue and one queue of each other kind, once. AllocationFailed, or
// TimeoutError for the first that the controller does not report ready.
NAL_STATUS _NalIxgolStartAdapter(NAL_ADAPTER_HANDLE adapter);

// The flash is always the same chip: this describes it without asking. Always 0.
NAL_STATUS _NalIxgolMapAndIdFlash(NAL_ADAPTER_HANDLE adapter);
// 0 bytes until the flash has been described.
NAL_STATUS _NalIxgolGetFlashSize(NAL_ADAPTER_HANDLE adapter, u32* size);
// 1 for an offset outside the flash; HardwareFailure when the controller stays busy for 15 seconds.
NAL_STATUS _NalIxgolReadFlash32(NAL_ADAPTER_HANDLE adapter, u32 offset, u32* value);
NAL_STATUS _NalIxgolReadFlash8(NAL_ADAPTER_HANDLE adapter, u32 offset, u8* value);
