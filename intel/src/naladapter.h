// The record of an open adapter, and opening and releasing one.
#pragma once

#include <memory>

#include "intel/src/naldispatch.h"
#include "intel/src/naloffload.h"
#include "intel/src/nalos.h"
#include "intel/src/naltransmit.h"

struct NAL_OS_CONTEXT;

// Called after the operation that it is named for has succeeded.
struct NAL_EVENT_CALLBACK {
  void (*Function)(void* context);
  void* Context;
};

// Made, zeroed, and freed by the access core; the module fills what describes the hardware.
struct NAL_ADAPTER_STRUCTURE {
  NAL_MAC_TYPE MacType;
  bool HardwareInitialized;
  bool AdapterStopped;
  u32 InitFlags;

  // The module maps and unmaps these windows.
  u64 RegisterSet;
  u64 RegisterSetPhysical;
  u64 MsixTable;
  u64 MsixTablePhysical;
  u16 IoBase;
  NAL_FLASH_INFO FlashInfo;

  // The module's own state, which its ReleaseAdapter frees.
  void* FamilyBlock;

  NAL_DEVICE_LOCATION DeviceLocation;
  u16 VendorId;
  u16 DeviceId;
  u16 SubsystemVendorId;
  u16 SubsystemId;
  u8 RevisionId;
  bool IsPciX;

  NAL_LINK_SETTINGS LinkSettings;
  NAL_OS_CONTEXT* OsContext;
  NAL_ADAPTER_DISPATCH_TABLE Dispatch;
  NAL_EEPROM_INFO EepromInfo;
  u32 ResetDelayMs;
  u32 SavedCtrlExt;  // what the 80003ES2LAN goes back to after a SerDes loopback
  NAL_EVENT_CALLBACK OnReset, OnStart, OnTransmitUnit, OnReceiveUnit;
  u32 MaxPacketSize;

  // The pool of naltransmit.h.
  std::unique_ptr<NAL_TRANSMIT_BUFFER[]> TransmitBuffers;
  u32 TransmitBufferCount;
  u32 NextTransmitBuffer;
  u32 TransmitBufferSize;
  NAL_SPIN_LOCK TransmitBufferLock;
  u32 TxResourceMethod;
  u32 RxResourceMethod;

  NAL_PACKET_CONTEXT PacketContext;
  u32 OffloadCapabilities;
  u32 OffloadMode;
  u32 TsoMaximumSegmentSize;
  NAL_MACSEC_PARAMETERS MacSecParameters;
  NAL_IPSEC_PARAMETERS IpSecParameters;
  std::unique_ptr<NAL_IPSEC_ASSOCIATION[]> IpSecAssociations;
  NAL_TUPLE_PARAMETERS TupleParameters;
  std::unique_ptr<NAL_TUPLE_FILTER[]> TupleFilters;
  u32 LastRssHash;
  NAL_TIMESYNC_PARAMETERS TimesyncParameters;

  bool IsVirtualFunction;     // opened through a virtual function's location
  NAL_ADAPTER_HANDLE Parent;  // of such a function; otherwise null
  void* AppContext;
};

// Opens the adapter at `location`: claims it and lets the first module that knows it initialise it.
// `device` is its NAL_DEVICE, its PCI_DEVICE or null. Whenever `*handle` comes back not null, also
// after a failure, the caller must release it. NotAValidPciSlot, NoMemoryResources, AdapterInitFailed
// (128 are open), AdapterInUse, IoctlFailed, DeviceNotSupported, or the module's status.
NAL_STATUS NalInitializeAdapter(const void* device, NAL_ADAPTER_HANDLE* handle, u32 initFlags,
                                NAL_DEVICE_LOCATION location);

// Gives the adapter back to the system. 0 for every valid handle. The module's ReleaseAdapter is
// called if its slot is filled, also after a failed open.
NAL_STATUS NalReleaseAdapter(NAL_ADAPTER_HANDLE adapter);

// True while `adapter` is open. Cheap enough for every register access. `file` and `line` may name
// the calling place; they are not used.
bool _NalIsHandleValidFunc(const NAL_ADAPTER_STRUCTURE* adapter, const char* file = nullptr, u32 line = 0);

// Makes every handle invalid without touching an adapter; for the start of the layer.
void _NalForgetAdapters();

// DMA memory for an adapter, as _NalAllocateMemoryNonPaged; 0 for a null adapter.
u64 _NalAllocateDeviceDmaMemory(NAL_ADAPTER_HANDLE adapter, u32 size, u32 alignment, u64* physicalAddress,
                                const char* file = nullptr, u32 line = 0);
void _NalFreeDeviceDmaMemory(NAL_ADAPTER_HANDLE adapter, u64 address, const char* file = nullptr,
                             u32 line = 0);
