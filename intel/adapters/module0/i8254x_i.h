// An open gigabit adapter: its state, the groups of controllers, and its life from opening to release.
//
// Throughout this module an operation that fills a slot of the dispatch table keeps the contract of
// its entry point in nalapi.h. One whose name starts with "Nal" also checks its handle; the others
// rely on their callers for that.
#pragma once

#include <array>
#include <memory>

#include "intel/adapters/module0/i8254x_queues.h"
#include "intel/shared/e1000/access.h"
#include "intel/shared/e1000/api.h"
#include "intel/shared/e1000/device_ids.h"
#include "intel/src/nal.h"

inline constexpr u32 NAL_I8254X_COUNTER_COUNT = 80;

// The adapter's FamilyBlock.
struct NAL_I8254X_ADAPTER_STRUCTURE {
  e1000_hw hw;
  u32 TxQueueCount;  // Each count is 0 unless its records exist.
  u32 RxQueueCount;
  u32 CurrentTxQueue;
  u32 CurrentRxQueue;
  std::unique_ptr<NAL_I8254X_TX_QUEUE[]> TxQueues;
  std::unique_ptr<NAL_I8254X_RX_QUEUE[]> RxQueues;
  u32 LoopbackMode;  // The last one that was set up.
  std::array<u64, NAL_I8254X_COUNTER_COUNT> Statistics;
};

namespace i8254x {

inline constexpr u32 kRegisterSetBytes = 0x20000;

inline NAL_I8254X_ADAPTER_STRUCTURE& Family(NAL_ADAPTER_HANDLE adapter) {
  return *static_cast<NAL_I8254X_ADAPTER_STRUCTURE*>(adapter->FamilyBlock);
}
inline e1000_hw* Hw(NAL_ADAPTER_HANDLE adapter) { return &Family(adapter).hw; }

inline bool IsCopper(NAL_ADAPTER_HANDLE adapter) { return NalGetMediaType(adapter) == NAL_MEDIA_COPPER; }

constexpr bool IsExpress(NAL_MAC_TYPE type) { return type >= NAL_MAC_82571; }
constexpr bool Is82573Family(NAL_MAC_TYPE type) { return type == NAL_MAC_82573 || type == NAL_MAC_82574; }
constexpr bool IsChipsetLan(NAL_MAC_TYPE type) { return type >= NAL_MAC_ICH8 && type <= NAL_MAC_PCH; }
constexpr bool Is82575Family(NAL_MAC_TYPE type) { return type >= NAL_MAC_82575; }
constexpr bool HasMsiX(NAL_MAC_TYPE type) { return type == NAL_MAC_82574 || Is82575Family(type); }

}  // namespace i8254x

// Opening and release (i8254x_open.cpp)

// Leaves the adapter stopped and its hardware not yet initialised. 1 for a null pointer,
// AllocationFailed, or AdapterInitFailed for an unknown device or registers that cannot be mapped.
NAL_STATUS NalI8254xInitializeAdapter(NAL_DEVICE* device, NAL_ADAPTER_HANDLE* handle, u32 initFlags,
                                      NAL_DEVICE_LOCATION location);
// Resets an adapter that was opened for use, then frees all that the module holds for it.
NAL_STATUS NalI8254xReleaseAdapter(NAL_ADAPTER_HANDLE adapter);

// The mapped register window, and with `physical` its bus address; 0 for an invalid handle.
u64 NalI8254xGetRegisterSetAddress(NAL_ADAPTER_HANDLE adapter, u64* physical);

// Fills the dispatch table. Of `flags`, NAL_INIT_IO_REGISTERS and NAL_INIT_IO_FLASH count.
void _NalI8254xInitAdapterFunctions(NAL_ADAPTER_HANDLE adapter, u32 flags);

// Start, stop and reset (i8254x_i.cpp)

// Does nothing to a running adapter. After a failed allocation the adapter stays stopped.
NAL_STATUS NalI8254xStartAdapter(NAL_ADAPTER_HANDLE adapter);
// Takes half a second.
NAL_STATUS NalI8254xStopAdapter(NAL_ADAPTER_HANDLE adapter);
// Goes back to the default link settings, queues and offload mode, and starts the adapter afresh.
NAL_STATUS NalI8254xResetAdapter(NAL_ADAPTER_HANDLE adapter);
NAL_STATUS NalI8254xSetInterrupts(NAL_ADAPTER_HANDLE adapter, bool enable);

// Looks for the PHY unless one is known already.
void _NalI8254xDetectPhy(NAL_ADAPTER_HANDLE adapter);
void _NalI8254xGetBusInfo(NAL_ADAPTER_HANDLE adapter);
// Reloads the EEPROM when forced or while HardwareInitialized is clear; on the 82575 never.
void _NalI8254xPerformHardwareReset(NAL_ADAPTER_HANDLE adapter, bool forceEepromReload);
// Tells the management firmware whether software is in charge, on controllers that have a way to.
void _NalI8254xSetDriverLoadedBit(NAL_ADAPTER_HANDLE adapter, bool on);
