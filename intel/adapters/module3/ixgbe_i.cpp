// Opening, starting, stopping, resetting and releasing an adapter, and access to its registers.
#include "intel/adapters/module3/ixgbe_i.h"

#include "intel/adapters/module3/ixgbe_fifo.h"
#include "intel/adapters/module3/ixgbe_flash.h"
#include "intel/adapters/module3/ixgbe_link.h"
#include "intel/adapters/module3/ixgbe_offload.h"
#include "intel/adapters/module3/ixgbe_queues.h"
#include "intel/shared/ixgbe/ixgbe_mbx.h"
#include "intel/src/nalwindow.h"

using namespace ixgbe;

namespace {

constexpr u32 kRegisterSetSize = 0x20000;
constexpr u32 kMsixTableSize = 0x4000;

bool OwnsHardware(NAL_ADAPTER_HANDLE adapter) { return adapter->InitFlags & NAL_INIT_HARDWARE; }

constexpr auto _NalIxgbeGetMemoryAddress = NalMapRegisterWindow;

// On the 82598 a flash, if there is one, takes the second memory window.
u64 _NalIxgbeGetMsixAddress(NAL_ADAPTER_HANDLE adapter, const NAL_DEVICE* device) {
  const u64 third = Is82598(adapter) ? NalGetMemoryResource(device, 2, NAL_RESOURCE_MEMORY) : 0;
  return third != 0 ? third : NalGetMemoryResource(device, 1, NAL_RESOURCE_MEMORY);
}

u16 _NalIxgbeGetIoAddress(const NAL_DEVICE* device) {
  return static_cast<u16>(NalGetMemoryResource(device, 0, NAL_RESOURCE_IO));
}

void _NalIxgbeStoreFlashAddress(NAL_ADAPTER_HANDLE adapter, const NAL_DEVICE* device) {
  adapter->FlashInfo = {};
  if (Is82598(adapter)) {
    adapter->FlashInfo.FlashBarAddress = NalGetMemoryResource(device, 1, NAL_RESOURCE_MEMORY);
  } else if (AnySet(Hw(adapter), reg::kFlashSize, flash_size::kExponentMask | flash_size::kWholeWindow)) {
    adapter->FlashInfo.FlashBarAddress = adapter->RegisterSetPhysical + kRegisterSetSize;
  }
}

bool MapWindows(NAL_ADAPTER_HANDLE adapter, const NAL_DEVICE* device) {
  if (!_NalIxgbeGetMemoryAddress(adapter, device, kRegisterSetSize)) return false;
  adapter->MsixTablePhysical = _NalIxgbeGetMsixAddress(adapter, device);
  adapter->MsixTable = NalMapWindow(adapter->MsixTablePhysical, kMsixTableSize);
  adapter->IoBase = _NalIxgbeGetIoAddress(device);
  return true;
}

void InitializeFamilyCode(NAL_ADAPTER_HANDLE adapter) {
  ixgbe_hw* hw = Hw(adapter);
  hw->hw_addr = adapter->RegisterSet;
  hw->back = adapter;
  hw->adapter_stopped = true;
  hw->device_id = adapter->DeviceId;
  hw->vendor_id = adapter->VendorId;
  hw->subsystem_device_id = adapter->SubsystemId;
  hw->subsystem_vendor_id = adapter->SubsystemVendorId;
  hw->revision_id = adapter->RevisionId;
  hw->fc.disable_fc_autoneg = true;
  hw->phy.smart_speed = SmartSpeed::kOff;
  ixgbe_init_shared_code(hw);  // It has classified this device once already.
  ixgbe_init_mbx_params_pf(hw);
  hw->eeprom.semaphore_delay = 0;
}

// One receive and one transmit packet buffer. After a reset this holds for the 82598 too.
void SetDefaultPacketBuffers(NAL_IXGBE_ADAPTER_STRUCTURE& block) {
  block.RxPacketBufferMode = 0;
  block.RxFifoSize = 512 * 1024;
  block.TxPacketBufferMode = 0;
  block.TxFifoSize = 160 * 1024;
}

void DescribeMemories(NAL_ADAPTER_HANDLE adapter) {
  NAL_IXGBE_ADAPTER_STRUCTURE& block = Block(adapter);
  SetDefaultPacketBuffers(block);
  if (Is82598(adapter)) {
    block.TxPacketBufferMode = 2;
    block.TxFifoSize = 320 * 1024;
    block.TxDescriptorCacheSize = block.TxQueueCount * 1024;
    block.RxDescriptorCacheSize = block.RxQueueCount * 1024;
  } else {
    block.TxDescriptorCacheSize = 0x14000;
    block.RxDescriptorCacheSize = 2160;
  }
  adapter->MaxPacketSize = kBufferSize;
}

bool AllocateQueueRecords(NAL_IXGBE_ADAPTER_STRUCTURE& block) {
  const u32 transmit = ixgbe_get_num_of_tx_queues(&block.hw);
  const u32 receive = ixgbe_get_num_of_rx_queues(&block.hw);
  block.TxQueues = NalNewArray<NAL_IXGBE_TX_QUEUE>(transmit);
  block.RxQueues = NalNewArray<NAL_IXGBE_RX_QUEUE>(receive);
  if (!block.TxQueues || !block.RxQueues) return false;
  block.TxQueueCount = transmit;
  block.RxQueueCount = receive;
  return true;
}

// Tells the firmware whether software is in charge of the port.
void _NalIxgbeSetDriverLoadedBit(NAL_ADAPTER_HANDLE adapter, bool on) {
  Modify(Hw(adapter), reg::CTRL_EXT, ctrl_ext::kDriverLoaded, on ? ctrl_ext::kDriverLoaded : 0);
}

NAL_STATUS PrepareDataPath(NAL_ADAPTER_HANDLE adapter) {
  if (const NAL_STATUS error = _NalIxgbeAllocateTransmitResources(adapter, 0)) return error;
  if (const NAL_STATUS error = _NalIxgbeAllocateReceiveResources(adapter, 0)) return error;
  if (const NAL_STATUS error = _NalIxgbeSetupTxRxResources(adapter)) return error;

  // The stored modes are ones that these functions have accepted.
  const NAL_IXGBE_ADAPTER_STRUCTURE& block = Block(adapter);
  if (Is82598(adapter)) {
    _NalIxgbe82598SetNumberOfTxPB(adapter, block.TxPacketBufferMode);
    _NalIxgbe82598SetNumberOfRxPB(adapter, block.RxPacketBufferMode);
  } else {
    _NalIxgbe82599SetNumberOfTxPB(adapter, block.TxPacketBufferMode);
    _NalIxgbe82599SetNumberOfRxPB(adapter, block.RxPacketBufferMode);
  }
  _NalIxgbeSetupTxDefaults(adapter);
  _NalIxgbeSetupRxDefaults(adapter);
  return NAL_SUCCESS;
}

void ResetLinkLogic(ixgbe_hw* hw) {
  SetBits(hw, reg::CTRL, ctrl::kLinkReset);
  NalDelayMilliseconds(1);
  NalWaitAndPoll(10, Microseconds{1}, [&] { return !AnySet(hw, reg::CTRL, ctrl::kLinkReset); });
  NalDelayMilliseconds(50);
}

}  // namespace

NAL_STATUS _NalIxgbeInitializeAdapter(NAL_DEVICE* device, NAL_ADAPTER_HANDLE* handle, u32 initFlags,
                                      NAL_DEVICE_LOCATION /*location*/) {
  if (device == nullptr || handle == nullptr) return NAL_INVALID_PARAMETER;
  NAL_ADAPTER_HANDLE adapter = *handle;
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();

  adapter->FamilyBlock = NalNew<NAL_IXGBE_ADAPTER_STRUCTURE>().release();
  if (adapter->FamilyBlock == nullptr) return AllocationFailed();
  adapter->Dispatch.ReleaseAdapter = _NalIxgbeReleaseAdapter;

  if (!_NalIxgbeSetMacTypeFromPci(adapter)) return AdapterInitFailed();
  if (initFlags & NAL_INIT_PCI_COMMAND) NalSetUpCommandRegister(&adapter->DeviceLocation, true);
  if (!MapWindows(adapter, device)) return AdapterInitFailed();
  _NalIxgbeInitAdapterFunctions(adapter, initFlags);
  InitializeFamilyCode(adapter);
  _NalIxgbeSetupDefaultLinkSettings(adapter, &adapter->LinkSettings);

  _NalIxgbeStoreFlashAddress(adapter, device);
  if (initFlags & NAL_INIT_FLASH) {
    _NalIxgbeSetFlashDetectRegisters(adapter);
    _NalIxgbeMapAndIdFlash(adapter);  // An adapter needs no flash.
  }

  if (!AllocateQueueRecords(Block(adapter))) return AllocationFailed();
  DescribeMemories(adapter);
  _NalIxgbeInitializeOffloadCapabilities(adapter);
  if (initFlags & NAL_INIT_HARDWARE) {
    _NalIxgbeSetDriverLoadedBit(adapter, true);
    _NalIxgbeInitOffloadDefaults(adapter);
  }
  return NAL_SUCCESS;
}

NAL_STATUS _NalIxgbeStartAdapter(NAL_ADAPTER_HANDLE adapter) {
  ixgbe_hw* hw = Hw(adapter);
  if (!hw->adapter_stopped) return NAL_SUCCESS;
  ixgbe_start_hw(hw);  // No controller's start can fail.
  const NAL_STATUS result = OwnsHardware(adapter) ? PrepareDataPath(adapter) : NAL_SUCCESS;
  if (result != NAL_SUCCESS) hw->adapter_stopped = true;
  return result;
}

NAL_STATUS _NalIxgbeStopAdapter(NAL_ADAPTER_HANDLE adapter) {
  ixgbe_stop_adapter(Hw(adapter));
  return NAL_SUCCESS;
}

NAL_STATUS _NalIxgbeResetAdapter(NAL_ADAPTER_HANDLE adapter) {
  NAL_IXGBE_ADAPTER_STRUCTURE& block = Block(adapter);
  // These report failures of healthy ports too (an empty cage, a virtual function), so what is
  // really wrong is left for the tests to find.
  ResetLinkLogic(&block.hw);
  _NalIxgbeDetectPhy(adapter);
  ixgbe_reset_hw(&block.hw);
  if (IsPrototypeX540(adapter)) NalDelayMilliseconds(1000);

  _NalIxgbeResetAllTransmitBuffers(adapter);
  adapter->OffloadMode = NAL_OFFLOAD_RX_IPV4_CHECKSUM | NAL_OFFLOAD_RX_TCP_CHECKSUM;
  NalSetCurrentTxQueue(adapter, 0);  // A ring that cannot be allocated fails the start below.
  NalSetCurrentRxQueue(adapter, 0);
  if (OwnsHardware(adapter)) _NalIxgbeSetDriverLoadedBit(adapter, true);
  SetDefaultPacketBuffers(block);
  adapter->HardwareInitialized = false;

  const NAL_STATUS result = NalStartAdapter(adapter);
  _NalIxgbeSetupDefaultLinkSettings(adapter, &adapter->LinkSettings);
  return result;
}

NAL_STATUS _NalIxgbeReleaseAdapter(NAL_ADAPTER_HANDLE adapter) {
  const std::unique_ptr<NAL_IXGBE_ADAPTER_STRUCTURE> block(&Block(adapter));
  const bool fully_opened = block->TxQueueCount != 0;
  if (fully_opened && OwnsHardware(adapter)) {
    _NalIxgbeStopAdapter(adapter);
    NalDelayMilliseconds(10);
    NalResetAdapter(adapter);  // Even one that fails leaves the units off, so the rings can go.
    _NalIxgbeSetDriverLoadedBit(adapter, false);
  }
  _NalIxgbeFreeTransmitResources(adapter);
  _NalIxgbeFreeReceiveResources(adapter);

  NalUnmapWindows(adapter, kRegisterSetSize);
  NalUnmapWindow(&adapter->MsixTable, adapter->MsixTablePhysical, kMsixTableSize);
  adapter->FamilyBlock = nullptr;
  return NAL_SUCCESS;
}

NAL_STATUS _NalIxgbeReadMacRegister32(NAL_ADAPTER_HANDLE adapter, u32 offset, u32* value) {
  return NalReadRegisterWindow(adapter, kRegisterSetSize, offset, value);
}

NAL_STATUS _NalIxgbeWriteMacRegister32(NAL_ADAPTER_HANDLE adapter, u32 offset, u32 value) {
  return NalWriteRegisterWindow(adapter, kRegisterSetSize, offset, value);
}
