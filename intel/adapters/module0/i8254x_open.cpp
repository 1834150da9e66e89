// Opening a gigabit adapter, and releasing it.
#include "intel/adapters/module0/i8254x_eeprom.h"
#include "intel/adapters/module0/i8254x_fifo.h"
#include "intel/adapters/module0/i8254x_flash.h"
#include "intel/adapters/module0/i8254x_i.h"
#include "intel/adapters/module0/i8254x_link.h"
#include "intel/adapters/module0/i8254x_offload.h"
#include "intel/adapters/module0/module0.h"
#include "intel/shared/e1000/ich8lan.h"
#include "intel/shared/e1000/phy.h"
#include "intel/shared/e1000/phy_m88.h"
#include "intel/src/nalwindow.h"

using namespace e1000;
using namespace i8254x;

namespace {

constexpr u32 kMsixTableBytes = 16384;

void _NalI8254xGetMemoryAddress(NAL_ADAPTER_HANDLE adapter, const NAL_DEVICE* device) {
  if (adapter->RegisterSet == 0) NalMapRegisterWindow(adapter, device, kRegisterSetBytes);
}

void _NalI8254xGetIoAddress(NAL_ADAPTER_HANDLE adapter, const NAL_DEVICE* device) {
  adapter->IoBase = static_cast<u16>(NalGetMemoryResource(device, 0, NAL_RESOURCE_IO));
}

// The table's BAR follows the flash's, where the adapter has one.
void _NalI8254xGetMsixAddress(NAL_ADAPTER_HANDLE adapter, const NAL_DEVICE* device) {
  if (!HasMsiX(adapter->MacType)) return;
  const u64 third = NalGetMemoryResource(device, 2, NAL_RESOURCE_MEMORY);
  adapter->MsixTablePhysical = third != 0 ? third : NalGetMemoryResource(device, 1, NAL_RESOURCE_MEMORY);
  adapter->MsixTable = NalMapWindow(adapter->MsixTablePhysical, kMsixTableBytes);
}

// The 82574's validation board has no semaphore for its PHY, which may be of another kind.
void InitializeFpgaPhy(e1000_hw* hw) {
  e1000_init_phy_params(hw);
  hw->phy.ops.acquire_phy = e1000_null_ops_generic;
  hw->phy.ops.release_phy = e1000_null_phy_generic;
  e1000_get_phy_id(hw);
  if (hw->phy.id == phy_id::kM88OfFpga) hw->phy.ops.check_polarity = e1000_check_polarity_m88;
}

// Failures are dropped on purpose: an adapter with a broken PHY or NVM must still open for its tests.
void _NalI8254xInitializeSharedCode(NAL_ADAPTER_HANDLE adapter, u32 initFlags) {
  e1000_hw* hw = Hw(adapter);
  const bool forUse = initFlags & NAL_INIT_HARDWARE;
  if (forUse && hw->device_id != device::k82574Fpga) {
    e1000_setup_init_funcs(hw, true);
  } else {
    e1000_setup_init_funcs(hw, false);
    e1000_init_mac_params(hw);
    if (initFlags & NAL_INIT_EEPROM) _NalI8254xInitNvmParams(adapter);
    if (forUse) InitializeFpgaPhy(hw);
  }
  if (IsChipsetLan(adapter->MacType)) hw->phy.ops.acquire_phy = e1000_acquire_swflag_ich8lan_qv;
}

void FreeWindowsAndFamilyBlock(NAL_ADAPTER_HANDLE adapter) {
  NalUnmapWindow(&adapter->MsixTable, adapter->MsixTablePhysical, kMsixTableBytes);
  NalUnmapWindow(&adapter->RegisterSet, adapter->RegisterSetPhysical, kRegisterSetBytes);
  UnmapFlash(adapter);
  delete &Family(adapter);
  adapter->FamilyBlock = nullptr;
}

// Gives the adapter its family block and makes its registers reachable, or leaves nothing behind.
NAL_STATUS Attach(NAL_ADAPTER_HANDLE adapter, const NAL_DEVICE* device, u32 initFlags) {
  adapter->FamilyBlock = NalNew<NAL_I8254X_ADAPTER_STRUCTURE>().release();
  if (!adapter->FamilyBlock) return AllocationFailed();
  ScopeGuard undo([&] { FreeWindowsAndFamilyBlock(adapter); });
  if (!_NalI8254xSetMacIdFromPci(adapter)) return AdapterInitFailed();

  if (initFlags & NAL_INIT_PCI_COMMAND) {
    NalSetUpCommandRegister(&adapter->DeviceLocation,
                            NalOsSupportsIoMode() && adapter->MacType >= NAL_MAC_82544);
  }
  _NalI8254xGetMemoryAddress(adapter, device);
  _NalI8254xGetIoAddress(adapter, device);
  _NalI8254xGetMsixAddress(adapter, device);
  if (adapter->RegisterSet == 0) return AdapterInitFailed();
  undo.Dismiss();

  // The first table serves to read the bus mode, on which the second depends.
  const bool throughPorts = (initFlags & NAL_INIT_IO_REGISTERS) && adapter->IoBase != 0;
  _NalI8254xInitAdapterFunctions(adapter, throughPorts ? initFlags : 0);
  adapter->IsPciX =
      !IsExpress(adapter->MacType) && (_NalReadMacReg(adapter, reg::STATUS) & status::kPciXMode);
  _NalI8254xInitAdapterFunctions(adapter, initFlags);

  e1000_hw* hw = Hw(adapter);
  hw->back = adapter;
  hw->hw_addr = adapter->RegisterSet;
  hw->io_base = adapter->IoBase;
  adapter->AdapterStopped = true;
  return NAL_SUCCESS;
}

void ForgetFlashChip(NAL_FLASH_INFO& flash) {
  flash.FlashId = 0;
  flash.FlashSize = 0;
  flash.FlashPhysicalSize = 0;
  flash.FlashMappedAddress = 0;  // The chipset's window stays mapped for the NVM, as flash_address.
  flash.FlashMappedSpare = 0;
}

void PrepareForUse(NAL_ADAPTER_HANDLE adapter) {
  _NalI8254xSetDriverLoadedBit(adapter, true);
  _NalI8254xPartitionFifo(adapter, FifoSplit::kDefault);
  if (adapter->MacType == NAL_MAC_80003ES2LAN) adapter->SavedCtrlExt = _NalReadMacReg(adapter, reg::CTRL_EXT);
  _NalI8254xInitializeOffloadCapabilities(adapter);
  _NalI8254xInitOffloadDefaults(adapter);
}

// Leaves the hardware as the system's driver expects to find it, and off the rings.
void ShutDown(NAL_ADAPTER_HANDLE adapter) {
  e1000_hw* hw = Hw(adapter);
  NalI8254xStopAdapter(adapter);
  NalDelayMilliseconds(10);
  if (hw->phy.id != 0) e1000_phy_hw_reset(hw);
  _NalI8254xPerformHardwareReset(adapter, true);
  adapter->HardwareInitialized = false;
  _NalI8254xSetDriverLoadedBit(adapter, false);
  if (adapter->MacType == NAL_MAC_82576) e1000_shutdown_fiber_serdes_link(hw);
}

}  // namespace

NAL_STATUS NalI8254xInitializeAdapter(NAL_DEVICE* device, NAL_ADAPTER_HANDLE* handle, u32 initFlags,
                                      NAL_DEVICE_LOCATION /*location*/) {
  if (!device || !handle) return NAL_INVALID_PARAMETER;
  NAL_ADAPTER_HANDLE adapter = *handle;
  if (!adapter) return InvalidHandle();
  if (const NAL_STATUS status = Attach(adapter, device, initFlags)) return status;

  // A chipset controller's NVM lies in the flash, which must therefore come first.
  const bool chipset = IsChipsetLan(adapter->MacType);
  _NalI8254xDetectFlash(adapter, device);  // Many adapters have none.
  if (chipset && (initFlags & NAL_INIT_EEPROM)) _NalI8254xMapAndIdFlash(adapter);

  _NalI8254xInitializeSharedCode(adapter, initFlags);
  _NalI8254xGetBusInfo(adapter);
  _NalI8254xSetDefaultLinkSettings(adapter, &adapter->LinkSettings);
  _NalI8254xMapLinkSettingsToShared(&adapter->LinkSettings, Hw(adapter));
  if (chipset && (initFlags & NAL_INIT_HARDWARE)) DetectEepromOnce(adapter);

  if (initFlags & NAL_INIT_FLASH) {
    _NalI8254xSerialFlashDetectRegisters(adapter);
  } else {
    ForgetFlashChip(adapter->FlashInfo);
  }

  if (const NAL_STATUS status = _NalI8254xDetermineQueueCounts(adapter)) return status;
  adapter->MaxPacketSize = kFrameBufferBytes;
  if (initFlags & NAL_INIT_HARDWARE) PrepareForUse(adapter);
  return NAL_SUCCESS;
}

NAL_STATUS NalI8254xReleaseAdapter(NAL_ADAPTER_HANDLE adapter) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  if (adapter->InitFlags & NAL_INIT_HARDWARE) ShutDown(adapter);
  NalI8254xFreeTransmitResources(adapter);
  NalI8254xFreeReceiveResources(adapter);
  FreeWindowsAndFamilyBlock(adapter);
  return NAL_SUCCESS;
}

u64 NalI8254xGetRegisterSetAddress(NAL_ADAPTER_HANDLE adapter, u64* physical) {
  const bool valid = _NalIsHandleValidFunc(adapter);
  if (physical) *physical = valid ? adapter->RegisterSetPhysical : 0;
  return valid ? adapter->RegisterSet : 0;
}
