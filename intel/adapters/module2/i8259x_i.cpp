// The life cycle of an 8259x adapter, its dispatch table, and access to its registers and packet memory.
#include "intel/adapters/module2/i8259x_i.h"

#include "intel/src/nalwindow.h"

using namespace ixgb;

namespace {

constexpr u16 kDeviceIds[] = {kDeviceTxn17401, kDeviceUnknownOptics, kDeviceTxn17201OrG6005, kDeviceG6104};

// Packet memory is the receiver's followed by the transmitter's, each seen a page at a time.
constexpr u32 kPacketMemorySize = 0x48000;
constexpr u32 kReceiveMemorySize = 0x40000;
constexpr u32 kPacketMemoryPageMask = 0xFFF;

bool IsKnownDeviceId(u16 id) { return std::count(std::begin(kDeviceIds), std::end(kDeviceIds), id) != 0; }

bool _NalI8259xSetMacIdFromPci(NAL_ADAPTER_HANDLE adapter, ixgb_hw* hw) {
  if (!IsKnownDeviceId(adapter->DeviceId)) return false;
  adapter->MacType = NAL_MAC_I8259X;
  hw->ControllerType = ixgb_controller::k8259x;
  return true;
}

bool _NalI8259xGetMemoryAddress(NAL_ADAPTER_HANDLE adapter, const NAL_DEVICE* device) {
  return NalMapRegisterWindow(adapter, device, kRegisterWindowSize);
}

void _NalI8259xGetIoAddress(NAL_ADAPTER_HANDLE adapter, const NAL_DEVICE* device) {
  adapter->IoBase = static_cast<u16>(NalGetMemoryResource(device, 0, NAL_RESOURCE_IO));
}

void DetectPciX(NAL_ADAPTER_HANDLE adapter) {
  adapter->IsPciX = NalReadRegister32(adapter->RegisterSet + reg::kDeviceStatus) & device_status::kPciX;
  NalMaskedDebugPrint(NAL_DBG_INIT, adapter->IsPciX
                                        ? "PCI-X mode detected - adapter is in PCI-X mode\n"
                                        : "PCI-X mode is not detected - adapter is not in PCI-X mode\n");
}

// The controller wants these bits in one byte of its configuration space; why is not documented.
void SetUpBusOptions(NAL_DEVICE_LOCATION location) {
  constexpr u32 kDword = 0x39;
  constexpr u32 kByteMask = 0x00FF0000;
  constexpr u32 kWanted = 0x002E0000;
  u32 value = 0;
  if (NalReadPciConfig32(kDword, &value, location) != NAL_SUCCESS || (value & kWanted) == kWanted) return;
  value = (value & ~kByteMask) | kWanted;
  NalMaskedDebugPrint(NAL_DBG_INIT, "Setting pci dword 0x39 = 0x%08x\n", value);
  NalWritePciConfig32(kDword, value, location);
}

void UseDefaultLinkSettings(NAL_ADAPTER_HANDLE adapter) {
  _NalI8259xSetDefaultLinkSettings(&adapter->LinkSettings);
  _NalI8259xMapLinkSettingsToShared(&adapter->LinkSettings, Hw(adapter));
}

// Whether the controller is initialised, now or from before.
bool _NalI8259xInitHardware(NAL_ADAPTER_HANDLE adapter) {
  if (!adapter->HardwareInitialized) {
    ixgb_hw* hw = Hw(adapter);
    ixgb_get_ee_mac_addr(hw, hw->MacAddress);  // an invalid image fails the next call too
    adapter->HardwareInitialized = ixgb_init_hw(hw);
  }
  return adapter->HardwareInitialized;
}

NAL_STATUS SetUpRings(NAL_ADAPTER_HANDLE adapter) {
  if (const NAL_STATUS status = NalI8259xAllocateTransmitResources(adapter, NAL_DEFAULT_RESOURCE_COUNT)) {
    NalMaskedDebugPrint(NAL_DBG_ERROR, "NalI8259xStartAdapter failed to allocate TX resources\n");
    return status;
  }
  if (const NAL_STATUS status = NalI8259xAllocateReceiveResources(adapter, NAL_DEFAULT_RESOURCE_COUNT)) {
    NalMaskedDebugPrint(NAL_DBG_ERROR, "NalI8259xStartAdapter failed to allocate RX resources\n");
    return status;
  }
  if (const NAL_STATUS status = _NalI8259xSetupTxRxResources(adapter)) {
    NalMaskedDebugPrint(NAL_DBG_ERROR, "NalI8259xStartAdapter setup TX and RX resources failed\n");
    return status;
  }
  return NAL_SUCCESS;
}

NAL_STATUS NalI8259xStartAdapter(NAL_ADAPTER_HANDLE adapter) {
  if (!Hw(adapter)->AdapterStopped) return NAL_SUCCESS;
  bool initialized = false;
  if (adapter->InitFlags & NAL_INIT_HARDWARE) {
    initialized = _NalI8259xInitHardware(adapter);
    const NAL_STATUS status = SetUpRings(adapter);
    Hw(adapter)->AdapterStopped = !initialized || status != NAL_SUCCESS;
    if (status != NAL_SUCCESS) return status;
  }
  NalMaskedDebugPrint(NAL_DBG_INIT,
                      initialized ? "Setup tctl and rctl registers\n" : "Skipping TX/RX register setup.\n");
  if (initialized) _Nal8259xSetupTxRxDefaults(adapter);
  return NAL_SUCCESS;
}

NAL_STATUS NalI8259xStopAdapter(NAL_ADAPTER_HANDLE adapter) {
  NalSetInterrupts(adapter, false);
  NalSetTransmitUnit(adapter, false);
  NalSetReceiveUnit(adapter, false);
  Hw(adapter)->AdapterStopped = true;
  return NAL_SUCCESS;
}

NAL_STATUS NalI8259xResetAdapter(NAL_ADAPTER_HANDLE adapter) {
  NalI8259xStopAdapter(adapter);
  UseDefaultLinkSettings(adapter);
  adapter->HardwareInitialized = false;
  return NalI8259xStartAdapter(adapter);
}

NAL_STATUS NalI8259xReleaseAdapter(NAL_ADAPTER_HANDLE adapter) {
  if (adapter->InitFlags & NAL_INIT_HARDWARE) {
    NalStopAdapter(adapter);
    NalDelayMilliseconds(10);  // for transfers under way to end before their memory goes
  }
  delete &Family(adapter);
  adapter->FamilyBlock = nullptr;
  NalUnmapWindows(adapter, kRegisterWindowSize);
  return NAL_SUCCESS;
}

NAL_STATUS NalI8259xReadMacRegister32(NAL_ADAPTER_HANDLE adapter, u32 offset, u32* value) {
  return NalReadRegisterWindow(adapter, kRegisterWindowSize, offset, value);
}

NAL_STATUS NalI8259xWriteMacRegister32(NAL_ADAPTER_HANDLE adapter, u32 offset, u32 value) {
  return NalWriteRegisterWindow(adapter, kRegisterWindowSize, offset, value);
}

constexpr auto NalI8259xGetRegisterSetAddress = _NalGenericGetRegisterSetAddress;

u32 NalI8259xGetFifoSize(NAL_ADAPTER_HANDLE) { return kPacketMemorySize; }

NAL_STATUS _NalI8259xReadFifo32(NAL_ADAPTER_HANDLE adapter, u32 index, u32* value) {
  if (value == nullptr || index >= kPacketMemorySize / 4) return NAL_INVALID_PARAMETER;
  const bool receive = index * 4 < kReceiveMemorySize;
  const u32 offset = index * 4 - (receive ? 0 : kReceiveMemorySize);
  const u32 window = receive ? reg::kReceiveMemoryWindow : reg::kTransmitMemoryWindow;
  NalWriteMacRegister32(adapter, receive ? reg::kReceiveMemoryPage : reg::kTransmitMemoryPage,
                        offset & ~kPacketMemoryPageMask);
  return NalReadMacRegister32(adapter, window + (offset & kPacketMemoryPageMask), value);
}

void _NalI8259xInitAdapterFunctions(NAL_ADAPTER_HANDLE adapter, u32 /*initFlags*/) {
  adapter->Dispatch = {
      .InitializeAdapter = _NalI8259xInitializeAdapter,
      .ReleaseAdapter = NalI8259xReleaseAdapter,
      .StartAdapter = NalI8259xStartAdapter,
      .StopAdapter = NalI8259xStopAdapter,
      .ResetAdapter = NalI8259xResetAdapter,
      .GetRegisterSetAddress = NalI8259xGetRegisterSetAddress,
      .ReadMacRegister32 = NalI8259xReadMacRegister32,
      .WriteMacRegister32 = NalI8259xWriteMacRegister32,
      .GetPhyId = NalI8259xGetPhyId,
      .ReadPhyRegister16 = NalI8259xReadPhyRegister16,
      .ReadPhyRegister16Ex = _NalGenericReadPhyRegister16Ex,
      .WritePhyRegister16 = NalI8259xWritePhyRegister16,
      .WritePhyRegister16Ex = _NalGenericWritePhyRegister16Ex,
      .AllocateTransmitResources = NalI8259xAllocateTransmitResources,
      .AllocateReceiveResources = NalI8259xAllocateReceiveResources,
      .FreeTransmitResources = NalI8259xFreeTransmitResources,
      .FreeReceiveResources = NalI8259xFreeReceiveResources,
      .SetTransmitUnit = NalI8259xSetTransmitUnit,
      .SetReceiveUnit = NalI8259xSetReceiveUnit,
      .SetInterrupts = NalI8259xSetInterrupts,
      .TransmitDataOnQueue = _NalI8259xTransmitDataOnQueue,
      .TransmitDataOnQueueAndConfirm = _NalI8259xTransmitDataOnQueueAndConfirm,
      .TransmitDescriptorOnQueue = _NalI8259xTransmitDescriptorOnQueue,
      .ReceiveDataOnQueue = _NalI8259xReceiveDataOnQueue,
      .ReceiveDataAndDescriptorOnQueue = _NalI8259xReceiveDataAndDescriptorOnQueue,
      .GetTransmitResourceCountOnQueue = _NalI8259xGetTransmitResourceCountOnQueue,
      .GetReceiveResourceCountOnQueue = _NalI8259xGetReceiveResourceCountOnQueue,
      .TransmitDataAndDescriptorOnQueue = _NalI8259xTransmitDataAndDescriptorOnQueue,
      .ResetLink = NalI8259xResetLink,
      .GetLinkState = NalI8259xGetLinkState,
      .GetLinkSettings = NalI8259xGetLinkSettings,
      .GetLinkCapabilities = _NalI8259xGetLinkCapabilities,
      .HasLinkChanged = NalI8259xHasLinkChanged,
      .ReadAdapterMacAddress = NalI8259xReadAdapterMacAddress,
      .GetEepromSize = NalI8259xGetEepromSize,
      .ReadEeprom16 = NalI8259xReadEeprom16,
      .WriteEeprom16 = NalI8259xWriteEeprom16,
      .UpdateEepromChecksum = NalI8259xUpdateEepromChecksum,
      .CalculateEepromChecksum = NalI8259xCalculateEepromChecksum,
      .ReadFlash8 = NalMemReadFlash8,
      .FlashWriteEnable = _NalI8259xEnableFlashWrites,
      .FlashWriteDisable = _NalI8259xDisableFlashWrites,
      .WriteFlash8 = NalMemWriteFlash8,
      .GetAdapterStatistics = NalI8259xGetAdapterStatistics,
      .ClearAdapterStatistics = NalI8259xClearAdapterStatistics,
      .UpdateTxRxStatistics = NalI8259xUpdateTxRxStatistics,
      .GetHwStatFailures = _NalI8259xGetHwStatFailures,
      .GetMediaType = _NalI8259xGetMediaType,
      .GetFifoSize = NalI8259xGetFifoSize,
      .ReadFifo32 = _NalI8259xReadFifo32,
  };
}

}  // namespace

bool NalIsPro10GbeDevice(const PCI_DEVICE* header) {
  return header != nullptr && header->VendorId == NAL_INTEL_VENDOR_ID && IsKnownDeviceId(header->DeviceId);
}

NAL_STATUS _NalI8259xInitializeAdapter(NAL_DEVICE* device, NAL_ADAPTER_HANDLE* handle, u32 initFlags,
                                       NAL_DEVICE_LOCATION location) {
  if (device == nullptr || handle == nullptr) return NAL_INVALID_PARAMETER;
  NAL_ADAPTER_HANDLE adapter = *handle;
  if (adapter == nullptr) return InvalidHandle();
  auto family = NalNew<NAL_I8259X_ADAPTER_STRUCTURE>();
  if (!family) return AllocationFailed();
  if (!_NalI8259xSetMacIdFromPci(adapter, &family->Hw)) return AdapterInitFailed();

  if (initFlags & NAL_INIT_PCI_COMMAND) NalSetUpCommandRegister(&location, true);
  _NalI8259xGetIoAddress(adapter, device);
  _NalI8259xDetectFlash(adapter, device);  // a board need not have one
  if (!_NalI8259xGetMemoryAddress(adapter, device)) {
    NalMaskedDebugPrint(NAL_DBG_INIT, "Register set address is NULL. Cannot continue init\n");
    return AdapterInitFailed();
  }
  DetectPciX(adapter);
  if (initFlags & NAL_INIT_PCI_COMMAND) SetUpBusOptions(location);

  family->Hw.RegisterBase = adapter->RegisterSet;
  family->Hw.Adapter = adapter;
  family->Hw.AdapterStopped = true;
  adapter->FamilyBlock = family.release();
  _NalI8259xInitAdapterFunctions(adapter, initFlags);
  UseDefaultLinkSettings(adapter);
  if (initFlags & NAL_INIT_FLASH) _NalI8259xMapAndIdFlash(adapter);  // no test needs the flash
  adapter->MaxPacketSize = kBufferSize;
  return NAL_SUCCESS;
}
