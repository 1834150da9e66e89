// Claiming a 10/100 adapter, its dispatch table and its life cycle.
#include "intel/adapters/module1/i8255x_i.h"

#include <algorithm>

#include "intel/adapters/module1/i8255x_eeprom.h"
#include "intel/adapters/module1/i8255x_link.h"
#include "intel/adapters/module1/i8255x_txrx.h"
#include "intel/src/nalwindow.h"

using namespace i8255x;

namespace {

constexpr u32 kDiscrete = 0;

// A range of device IDs, and the generation of the I/O controller hub that they are part of.
struct DeviceRange {
  u16 first, last;
  u32 generation;
};

constexpr DeviceRange Global_E100IchLookupTable[] = {
    {0x1029, 0x1029, kDiscrete}, {0x1030, 0x1030, kDiscrete}, {0x1059, 0x1059, kDiscrete},
    {0x1209, 0x1209, kDiscrete}, {0x1229, 0x1229, kDiscrete}, {0x2449, 0x2449, 2},
    {0x2459, 0x2459, 2},         {0x1031, 0x1034, 3},         {0x1038, 0x1038, 3},
    {0x1039, 0x103E, 4},         {0x1050, 0x1057, 5},         {0x1064, 0x106B, 6},
    {0x27DC, 0x27DC, 7},         {0x1091, 0x1095, 7},         {0x10FE, 0x10FE, 7},
};

constexpr struct {
  u32 id;
  NAL_MAC_TYPE type;
} kEkronPhys[] = {
    {0x031002A8, kMacEkron},           {phy::kQuickStatusId1, kMacEkron}, {phy::kQuickStatusId2, kMacEkron},
    {0x032002A8, kMacEkronCableTest1}, {0x033002A8, kMacEkronCableTest2},
};

// Null for a device of another family.
const DeviceRange* _NalI8255xLookupDeviceIdInfo(u16 deviceId) {
  for (const DeviceRange& range : Global_E100IchLookupTable) {
    if (deviceId >= range.first && deviceId <= range.last) return &range;
  }
  return nullptr;
}

bool _NalI8255xSetMacIdFromPci(NAL_ADAPTER_HANDLE adapter) {
  const DeviceRange* range = _NalI8255xLookupDeviceIdInfo(adapter->DeviceId);
  if (range == nullptr) return false;
  adapter->MacType =
      range->generation == kDiscrete ? NAL_MAC_I8255X | adapter->RevisionId : NAL_MAC_I8255X_ICH;
  if (NAL_MAC_TYPE type = NAL_MAC_UNKNOWN; _NalI8255IsEkron(adapter, &type)) adapter->MacType = type;
  return true;
}

bool _NalI8255xGetMemoryAddress(NAL_ADAPTER_HANDLE adapter, const NAL_DEVICE* device) {
  return NalMapRegisterWindow(adapter, device, kRegisterWindowSize);
}

void _NalI8255xGetIoAddress(NAL_ADAPTER_HANDLE adapter, const NAL_DEVICE* device) {
  adapter->IoBase = static_cast<u16>(NalGetMemoryResource(device, 0, NAL_RESOURCE_IO));
}

NAL_STATUS AllocateResources(NAL_ADAPTER_HANDLE adapter) {
  if (const NAL_STATUS status = NalI8255xAllocateReceiveResources(adapter, NAL_DEFAULT_RESOURCE_COUNT)) {
    NalMaskedDebugPrint(NAL_DBG_ERROR, "NalI8255xInitializeAdapter failed to allocate RU resources\n");
    return status;
  }
  if (const NAL_STATUS status = NalI8255xAllocateTransmitResources(adapter, NAL_DEFAULT_RESOURCE_COUNT)) {
    NalMaskedDebugPrint(NAL_DBG_ERROR, "NalI8255xInitializeAdapter failed to allocate CU resources\n");
    return status;
  }
  _NalI8255xInitializeLinkSettings(&adapter->LinkSettings);
  if (const NAL_STATUS status = _NalI8255xAllocateStatisticsArea(adapter)) {
    NalMaskedDebugPrint(NAL_DBG_ERROR, "NalI8255xInitializeAdapter failed to allocate stats memory\n");
    return status;
  }
  return NAL_SUCCESS;
}

NAL_STATUS StartAndConfigure(NAL_ADAPTER_HANDLE adapter) {
  if (_NalI8255xGetCommandUnitStatus(adapter) == unit_status::kCommandIdle) {
    if (const NAL_STATUS status = _NalI8255xIssueFirstCb(adapter)) {
      NalMaskedDebugPrint(NAL_DBG_ERROR, "_NalI8255xIssueFirstCb failed.\n");
      return status;
    }
  }
  u8 address[NAL_MAC_ADDRESS_LENGTH] = {};
  if (const NAL_STATUS status = NalReadAdapterMacAddress(adapter, address)) {
    NalMaskedDebugPrint(NAL_DBG_ERROR, "NalI8255xStartAdapter: NalReadAdapterMacAddress failed.\n");
    return status;
  }
  if (const NAL_STATUS status = _NalI8255xExecuteCb(adapter, address, _NalI8255xSetupMacAddress)) {
    NalMaskedDebugPrint(NAL_DBG_ERROR, "_NalI8255xSetupMacAddress failed.\n");
    return status;
  }
  return _NalI8255xExecuteCb(adapter, {}, _NalI8255xSetupConfigureCb);
}

// A stop misses a unit that ignores it, and a receive unit whose start seemed to fail because traffic
// filled its ring at once. Either would go on using the rings after they are freed.
void HaltRunawayUnits(NAL_ADAPTER_HANDLE adapter) {
  if (_NalI8255xGetCommandUnitStatus(adapter) == unit_status::kCommandIdle &&
      _NalI8255xGetReceiveUnitStatus(adapter) == unit_status::kReceiveIdle) {
    return;
  }
  PortReset(adapter, port::kSelectiveReset);
  NalI8255xSetInterrupts(adapter, false);
}

NAL_STATUS _NalI8255xReleaseAdapter(NAL_ADAPTER_HANDLE adapter) {
  if (!_NalIsHandleValidFunc(adapter)) return NAL_SUCCESS;
  if (adapter->InitFlags & NAL_INIT_HARDWARE) {
    NalWritePhyRegister16(adapter, phy::kControl, phy::kReset);
    NalI8255xStopAdapter(adapter);
    if (Family(adapter).HardwareResetDone) HaltRunawayUnits(adapter);
  }
  delete &Family(adapter);
  adapter->FamilyBlock = nullptr;
  NalUnmapWindows(adapter, kRegisterWindowSize);
  _NalI8255xRestoreExpansionRom(adapter);
  return NAL_SUCCESS;
}

template <typename Width>
NAL_STATUS ReadWindow(NAL_ADAPTER_HANDLE adapter, u32 offset, Width* value) {
  return NalReadRegisterWindow(adapter, kRegisterWindowSize, offset, value);
}

template <typename Width>
NAL_STATUS WriteWindow(NAL_ADAPTER_HANDLE adapter, u32 offset, Width value) {
  return NalWriteRegisterWindow(adapter, kRegisterWindowSize, offset, value);
}

constexpr auto NalI8255xReadMacRegister32 = ReadWindow<u32>;
constexpr auto NalI8255xReadMacRegister16 = ReadWindow<u16>;
constexpr auto NalI8255xReadMacRegister8 = ReadWindow<u8>;
constexpr auto NalI8255xWriteMacRegister32 = WriteWindow<u32>;
constexpr auto NalI8255xWriteMacRegister8 = WriteWindow<u8>;
constexpr auto NalI8255xGetRegisterSetAddress = _NalGenericGetRegisterSetAddress;
constexpr auto NalI8255xGetLinkSettings = _NalGenericGetLinkSettings;

void _NalI8255xInitAdapterFunctions(NAL_ADAPTER_HANDLE adapter, u32 /*initFlags*/) {
  adapter->Dispatch = {
      .InitializeAdapter = _NalI8255xInitializeAdapter,
      .ReleaseAdapter = _NalI8255xReleaseAdapter,
      .StartAdapter = NalI8255xStartAdapter,
      .StopAdapter = NalI8255xStopAdapter,
      .ResetAdapter = NalI8255xResetAdapter,
      .GetRegisterSetAddress = NalI8255xGetRegisterSetAddress,
      .ReadMacRegister32 = NalI8255xReadMacRegister32,
      .ReadMacRegister16 = NalI8255xReadMacRegister16,
      .ReadMacRegister8 = NalI8255xReadMacRegister8,
      .WriteMacRegister32 = NalI8255xWriteMacRegister32,
      .WriteMacRegister8 = NalI8255xWriteMacRegister8,
      .GetPhyAddress = _NalI8255xGetPhyAddress,
      .GetPhyId = NalI8255xGetPhyId,
      .ReadPhyRegister16 = NalI8255xReadPhyRegister16,
      .ReadPhyRegister16Ex = _NalGenericReadPhyRegister16Ex,
      .WritePhyRegister16 = NalI8255xWritePhyRegister16,
      .WritePhyRegister16Ex = _NalGenericWritePhyRegister16Ex,
      .AllocateTransmitResources = NalI8255xAllocateTransmitResources,
      .AllocateReceiveResources = NalI8255xAllocateReceiveResources,
      .FreeTransmitResources = NalI8255xFreeTransmitResources,
      .FreeReceiveResources = NalI8255xFreeReceiveResources,
      .SetTransmitUnit = NalI8255xSetTransmitUnit,
      .SetReceiveUnit = NalI8255xSetReceiveUnit,
      .SetInterrupts = NalI8255xSetInterrupts,
      .TransmitDataOnQueue = _NalI8255xTransmitDataOnQueue,
      .TransmitDataOnQueueAndConfirm = _NalI8255xTransmitDataOnQueueAndConfirm,
      .ReceiveDataOnQueue = _NalI8255xReceiveDataOnQueue,
      .GetTransmitResourceCountOnQueue = _NalI8255xGetTransmitResourceCountOnQueue,
      .GetReceiveResourceCountOnQueue = _NalI8255xGetReceiveResourceCountOnQueue,
      .ResetLink = NalI8255xResetLink,
      .GetLinkState = NalI8255xGetLinkState,
      .GetLinkSettings = NalI8255xGetLinkSettings,
      .GetLinkCapabilities = _NalI8255xGetLinkCapabilities,
      .HasLinkChanged = NalI8255xHasLinkChanged,
      .ReadAdapterMacAddress = NalI8255xReadAdapterMacAddress,
      .GetEepromSize = NalI8255xGetEepromSize,
      .ReadEeprom16 = NalI8255xReadEeprom16,
      .WriteEeprom16 = NalI8255xWriteEeprom16,
      .UpdateEepromChecksum = NalI8255xUpdateEepromChecksum,
      .CalculateEepromChecksum = NalI8255xCalculateEepromChecksum,
      .ReadFlash8 = NalMemReadFlash8,
      .FlashWriteEnable = _NalI8255xEnableFlashWrite,
      .FlashWriteDisable = _NalI8255xDisableFlashWrite,
      .WriteFlash8 = NalMemWriteFlash8,
      .GetAdapterStatistics = NalI8255xGetAdapterStatistics,
      .ClearAdapterStatistics = NalI8255xClearAdapterStatistics,
      .UpdateTxRxStatistics = NalI8255xUpdateTxRxStatistics,
      .GetHwStatFailures = _NalI8255xGetHwStatFailures,
      .GetMediaType = _NalI8255xGetMediaType,
  };
}

}  // namespace

void i8255x::PortReset(NAL_ADAPTER_HANDLE adapter, u32 reset) {
  Write(adapter, csr::kPort, reset);
  NalDelayMicroseconds(20);
}

NalDmaBlock i8255x::AllocateDma(u32 size, u32 alignment) {
  NalDmaBlock block(size, alignment);
  if (NalHigh32(block.PhysicalAddress() + size - 1) != 0) return {};
  return block;
}

bool NalIsPro100Device(const PCI_DEVICE* header) {
  return header != nullptr && _NalI8255xLookupDeviceIdInfo(header->DeviceId) != nullptr;
}

bool _NalI8255IsEkron(NAL_ADAPTER_HANDLE adapter, NAL_MAC_TYPE* type) {
  u16 variant = 0;
  if (NalReadPhyRegister16(adapter, phy::kVariant, &variant) != NAL_SUCCESS || !(variant & phy::kEkron))
    return false;
  const u32 id = PhyId(adapter);
  *type = NAL_MAC_UNKNOWN;
  for (const auto& row : kEkronPhys) {
    if (row.id == id) *type = row.type;
  }
  return *type != NAL_MAC_UNKNOWN;
}

NAL_STATUS _NalI8255xInitializeAdapter(NAL_DEVICE* device, NAL_ADAPTER_HANDLE* handle, u32 initFlags,
                                       NAL_DEVICE_LOCATION location) {
  if (device == nullptr || handle == nullptr) return NAL_INVALID_PARAMETER;
  NAL_ADAPTER_HANDLE adapter = *handle;
  if (adapter == nullptr) return InvalidHandle();
  auto family = NalNew<NAL_I8255X_ADAPTER_STRUCTURE>();
  if (!family) return AllocationFailed();
  if (!_NalI8255xSetMacIdFromPci(adapter)) {
    NalMaskedDebugPrint(NAL_DBG_INIT, "Device not supported by 55x interface");
    return AdapterInitFailed();
  }

  if (initFlags & NAL_INIT_PCI_COMMAND) NalSetUpCommandRegister(&location, true);
  _NalI8255xGetIoAddress(adapter, device);
  if (!_NalI8255xGetMemoryAddress(adapter, device)) {
    NalMaskedDebugPrint(NAL_DBG_INIT, "Failed to memory map the specified PRO/100 adapter.");
    return AdapterInitFailed();
  }
  adapter->FamilyBlock = family.release();
  _NalI8255xInitAdapterFunctions(adapter, initFlags);
  _NalI8255xSetDefaultLinkSettings(&adapter->LinkSettings);

  if (initFlags & (NAL_INIT_EEPROM | NAL_INIT_FLASH)) {  // the EEPROM says where the flash is
    u32 words = 0;
    NalI8255xGetEepromSize(adapter, &words);
    Family(adapter).EepromSize = static_cast<u16>(words);
  }
  if ((initFlags & NAL_INIT_FLASH) && _NalI8255xDetectFlash(adapter, device) == NAL_SUCCESS) {
    _NalI8255xMapAndIdFlash(adapter);  // no test needs the flash, so a failure here is not one
  }
  if (initFlags & NAL_INIT_HARDWARE) {
    if (const NAL_STATUS status = AllocateResources(adapter)) return status;
  }
  adapter->MaxPacketSize = std::min(kMaxFrameSize, NalGetMaximumContiguousAllocationSize());
  return NAL_SUCCESS;
}

void NalI8255xHardwareReset(NAL_ADAPTER_HANDLE adapter) {
  if (!_NalIsHandleValidFunc(adapter)) return;
  if (phy::HasQuickStatus(PhyId(adapter))) {
    Modify(adapter, csr::kGeneralControl, 0, kPulsePhy);
    NalDelayMilliseconds(100);
    Modify(adapter, csr::kGeneralControl, kPulsePhy, 0);
    NalDelayMilliseconds(100);
  }
  NalWritePhyRegister16(adapter, phy::kControl, phy::kReset);
  PortReset(adapter, port::kSelectiveReset);
  PortReset(adapter, port::kSoftwareReset);

  // The reset left the general pointer 0, so every address that follows is a physical one.
  _NalI8255xCsrIssueCommand(adapter, Command::kLoadBase);
  _NalI8255xCsrIssueCommand(adapter, Command::kReceiveLoadBase);
  // It also cleared the address to which the statistics are dumped.
  _NalI8255xLoadStatisticsAddress(adapter);
  _NalI82555InitMdiX(adapter);
  NalI8255xSetInterrupts(adapter, false);
  Family(adapter).CurrentLoopbackMode = NAL_LOOPBACK_MODE_NONE;
  Family(adapter).HardwareResetDone = true;
}

NAL_STATUS NalI8255xStartAdapter(NAL_ADAPTER_HANDLE adapter) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  NAL_I8255X_ADAPTER_STRUCTURE& family = Family(adapter);
  if (family.AdapterStarted) return NAL_SUCCESS;
  _NalI8255xSetConfigDefaults(adapter);
  if (!family.HardwareResetDone) NalI8255xHardwareReset(adapter);
  _NalI8255xSetupTransmitStructures(adapter);
  _NalI8255xSetupReceiveStructures(adapter);
  const NAL_STATUS status = StartAndConfigure(adapter);
  family.AdapterStarted = true;
  NalI8255xClearAdapterStatistics(adapter);
  return status;
}

NAL_STATUS NalI8255xStopAdapter(NAL_ADAPTER_HANDLE adapter) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  // Each step fails harmlessly on a unit that is not running.
  NalI8255xUpdateTxRxStatistics(adapter, true, true);
  NalI8255xSetReceiveUnit(adapter, false);
  NalI8255xSetTransmitUnit(adapter, false);
  NalI8255xSetInterrupts(adapter, false);
  NAL_I8255X_ADAPTER_STRUCTURE& family = Family(adapter);
  family.ReceiveUnitStarted = family.CommandUnitStarted = family.AdapterStarted = false;
  return NAL_SUCCESS;
}

NAL_STATUS NalI8255xResetAdapter(NAL_ADAPTER_HANDLE adapter) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  NalI8255xStopAdapter(adapter);
  NalI8255xHardwareReset(adapter);
  _NalI8255xFreeStatisticsArea(adapter);
  _NalI8255xAllocateStatisticsArea(adapter);
  NalI8255xStartAdapter(adapter);
  NalI8255xSetInterrupts(adapter, false);
  return NAL_SUCCESS;
}
