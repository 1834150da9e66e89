// The adapter node, which is the diagnostics' record of one PCI function, and the list of nodes.
#pragma once

#include <memory>

#include "intel/src/cudlfunctions.h"
#include "intel/src/cudlpacket.h"
#include "intel/src/cudlregisters.h"
#include "intel/src/nalpci.h"
#include "intel/src/nalstatus.h"
#include "intel/src/nalutil.h"

// The counters of the transfer tests, cleared as a block. The others belong to tests that this
// component does not run, and stay 0.
struct CUDL_VUDUZ_STATS {
  u64 Unused1[14];
  u64 PacketsReceived;
  u64 Unused2[2];
  u64 PacketsSent;
  u64 Unused3[3];
  u64 VerificationErrors;
  u64 VerificationSuccess;
  u64 Unused4[4];
};
static_assert(sizeof(CUDL_VUDUZ_STATS) == 27 * sizeof(u64));

// The frame that failed the last compare.
struct CUDL_CORRUPTED_PACKET_DATA {
  bool Stored;
  u8 RxPacket[CUDL_MAX_FRAME_SIZE];
  u8 TxPacket[CUDL_MAX_FRAME_SIZE];
  u32 BadOffset;
  u32 CompareSize;
};

// Called now and then during a transfer.
struct CUDL_TX_RX_CALLBACK {
  u32 IntervalMs;
  void (*Function)(void* context);
  u64 LastTimeStamp;
  void* Context;

  bool IsRegistered() const { return IntervalMs != 0 && Function != nullptr; }
};

struct CUDL_MSIX_VECTOR {
  u64 MessagePhysicalAddress;
  u64 MessageAddress;
  u32 InvertedBit;
  u32 Bit;
};

struct CUDL_RX_QUEUE_INFO {
  u64 PacketsReceived;
  u64 Unused;  // for receive tests over several queues
};

enum class CUDL_TEST_STATUS : u32 { kIdle = 0, kRunning = 1, kTransferring = 7 };

// Made zeroed. What it owns is freed by CudlReleaseAdapter.
struct _ADAPTER_LIST {
  NAL_ADAPTER_HANDLE AdapterHandle;  // null while the node is not open
  u8 PermanentNetAddress[NAL_MAC_ADDRESS_LENGTH];
  CUDL_FUNC_POINTERS FunctionPointers;
  CUDL_VUDUZ_STATS VuduzStats;
  NAL_DEVICE_LOCATION DeviceLocation;
  PCI_DEVICE DeviceInfo;
  NAL_DEVICE NalDevice;
  std::unique_ptr<u64[]> HardwareStats;  // the family's counters; see _CudlAllocateHardwareStats
  u32 HardwareStatsSize;                 // in bytes
  CUDL_REGISTER_SCRIPT RegisterScript;
  u32 NalInitFlags;
  CUDL_TX_RX_CALLBACK TxRxCallback;
  CUDL_TEST_STATUS CurrentTestStatus;
  CUDL_CORRUPTED_PACKET_DATA CorruptedPacketData;

  // See CudlSetExtendedInterruptCapabilities. A capability offset of 0 means none.
  u32 MsiXVectorCount;
  std::unique_ptr<CUDL_MSIX_VECTOR[]> MsiXVectors;
  NalDmaBlock MsiXMessagePage;
  u64 MsiXTableAddress;
  u32 MsiXTableOffset;
  u32 MsiXCapabilityOffset;
  NalDmaBlock MsiMessagePage;
  u64 MsiMessagePagePhysical;  // the bus address of MsiMessagePage, 0 without it
  u32 MsiCapabilityOffset;

  NAL_LINK_STATE CachedLinkState;
  u8 RandomTable[256];
  CUDL_RANDOM_WALK RandomWalk;  // RandomTable laid out for the random payloads
  CUDL_PACKET_INFO PacketInfo;
  void* ThreadContexts;  // for transfer tests on several threads, which this component does not run
  std::unique_ptr<CUDL_RX_QUEUE_INFO[]> RxQueueInfo;  // one for each receive queue
  u32 RxQueueInfoCount;
  u32 PreferredLoopbackMode;
  _ADAPTER_LIST* Next;
};

// Which functions enter the list.
inline constexpr u32 CUDL_SCAN_ALL = 1;
inline constexpr u32 CUDL_SCAN_NETWORK = 2;
inline constexpr u32 CUDL_SCAN_SUPPORTED = 3;

// Scans the bus and replaces the list at `*head`, which the caller frees with CudlFreeAdapterList
// before NalExitOs. With `initialize` each node is opened with InitFlags 0. AdapterListNotGenerated
// when the list is empty.
NAL_STATUS CudlGenerateAdapterList(u32 mode, bool initialize, _ADAPTER_LIST** head);
// Releases and frees every node, and sets `*head` to null.
void CudlFreeAdapterList(_ADAPTER_LIST** head);
u32 CudlGetNumberOfAdaptersInList(const _ADAPTER_LIST* head);
// Counted from 0; null when the list is shorter.
_ADAPTER_LIST* CudlGetNthAdapter(_ADAPTER_LIST* head, u32 n);

// Opens a listed node, closing it first if it is open. When the access core refuses, that is the
// status, and the node is closed with nothing held.
NAL_STATUS CudlInitializeAdapter(u32 initFlags, _ADAPTER_LIST* node);
// Stores the location and `device` (a NAL_DEVICE, a PCI_DEVICE, or null to keep the stored one) in the
// node, and opens it if asked.
NAL_STATUS CudlInitializeAdapterNode(const void* device, bool initialize, u32 initFlags, _ADAPTER_LIST* node,
                                     NAL_DEVICE_LOCATION location);
// Closes the node; 1 when it is null or was not open.
NAL_STATUS CudlReleaseAdapter(_ADAPTER_LIST* node);

// CallbackNotRegistered when there was none.
NAL_STATUS CudlUnregisterTxRxCallback(_ADAPTER_LIST* node);

// Null for a null node.
NAL_ADAPTER_HANDLE CudlGetAdapterHandle(_ADAPTER_LIST* node);
CUDL_VUDUZ_STATS* CudlGetVuduzStatsStruct(_ADAPTER_LIST* node);
NAL_DEVICE_LOCATION* CudlGetDeviceLocationStruct(_ADAPTER_LIST* node);

// Calls one of the node's slots; NotImplemented when it is empty.
template <typename Slot, typename... Arguments>
NAL_STATUS _CudlCallSlot(Slot CUDL_FUNC_POINTERS::*slot, _ADAPTER_LIST* node, Arguments... arguments) {
  const Slot operation = node->FunctionPointers.*slot;
  return operation != nullptr ? operation(node, arguments...) : NotImplemented();
}

// For a family's CudlFuncAllocateHwStats: `bytes` zeroed bytes, or none. 1 for a null node, else 0.
NAL_STATUS _CudlAllocateHardwareStats(_ADAPTER_LIST* node, u32 bytes);

// A running test stops early once its caller has set the cancel word to 1, from any thread. A null
// pointer never cancels.
inline bool CudlIsCancelled(const u32* cancel) {
  return cancel != nullptr && __atomic_load_n(cancel, __ATOMIC_RELAXED) == 1;
}
