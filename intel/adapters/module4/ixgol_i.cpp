// Claiming, opening and releasing an ixgol adapter, and its register, PHY and EEPROM operations.
#include "intel/adapters/module4/ixgol_i.h"

#include <algorithm>

#include "intel/src/nalwindow.h"

using namespace ixgol;

namespace {

constexpr u32 kMaxPacketSize = 2048;

ixgol_hw* Hw(NAL_ADAPTER_HANDLE adapter) { return &Family(adapter).hw; }

// `Identity` is a configuration header or an adapter.
template <typename Identity>
ixgol_hw HwWithIdsOf(const Identity& identity) {
  return {.device_id = identity.DeviceId,
          .vendor_id = identity.VendorId,
          .subsystem_device_id = identity.SubsystemId,
          .subsystem_vendor_id = identity.SubsystemVendorId,
          .revision_id = identity.RevisionId};
}

template <typename Identity>
NAL_MAC_TYPE _NalIxgolGetMacTypeFromVendorInfo(const Identity& identity) {
  ixgol_hw scratch = HwWithIdsOf(identity);
  ixgol_set_mac_type(&scratch);
  return scratch.mac.type == ixgol_mac_type::kNe020 ? NAL_MAC_IXGOL : NAL_MAC_UNKNOWN;
}

bool _NalIxgolSetMacTypeFromPci(NAL_ADAPTER_HANDLE adapter) {
  adapter->MacType = _NalIxgolGetMacTypeFromVendorInfo(*adapter);
  return adapter->MacType != NAL_MAC_UNKNOWN;
}

NAL_STATUS _NalIxgolReleaseAdapter(NAL_ADAPTER_HANDLE adapter) {
  if (adapter == nullptr) return NAL_SUCCESS;
  NalUnmapWindows(adapter, kRegisterWindowSize);
  delete &Family(adapter);
  adapter->FamilyBlock = nullptr;
  return NAL_SUCCESS;
}

// Nothing ever runs on this adapter that would have to be stopped.
NAL_STATUS _NalIxgolStopAdapter(NAL_ADAPTER_HANDLE) { return NAL_SUCCESS; }
NAL_STATUS _NalIxgolResetAdapter(NAL_ADAPTER_HANDLE) { return NAL_SUCCESS; }

NAL_STATUS _NalIxgolReadMacRegister32(NAL_ADAPTER_HANDLE adapter, u32 offset, u32* value) {
  return NalReadRegisterWindow(adapter, kRegisterWindowSize, offset, value);
}

NAL_STATUS _NalIxgolWriteMacRegister32(NAL_ADAPTER_HANDLE adapter, u32 offset, u32 value) {
  return NalWriteRegisterWindow(adapter, kRegisterWindowSize, offset, value);
}

NAL_STATUS _NalIxgolReadIndexedMacRegister32(NAL_ADAPTER_HANDLE adapter, u32 number, u32* value) {
  *value = ixgol_read_indexed_reg(Hw(adapter), number);
  return NAL_SUCCESS;
}

NAL_STATUS _NalIxgolWriteIndexedMacRegister32(NAL_ADAPTER_HANDLE adapter, u32 number, u32 value) {
  ixgol_write_indexed_reg(Hw(adapter), number, value);
  return NAL_SUCCESS;
}

template <typename Value>
NAL_STATUS AccessPhy(s32 (*access)(ixgol_hw*, u32, Value), ixgol_hw* hw, u32 number, Value value) {
  if (number >= IXGOL_PHY_REGISTERS) return NAL_INVALID_PARAMETER;
  ixgol_identify_phy(hw);
  return access(hw, number, value) == IXGOL_SUCCESS ? NAL_SUCCESS : HardwareFailure();
}

NAL_STATUS _NalIxgolReadPhyRegister16(NAL_ADAPTER_HANDLE adapter, u32 number, u16* value) {
  return AccessPhy(ixgol_read_phy_reg, Hw(adapter), number, value);
}

NAL_STATUS _NalIxgolWritePhyRegister16(NAL_ADAPTER_HANDLE adapter, u32 number, u16 value) {
  return AccessPhy(ixgol_write_phy_reg, Hw(adapter), number, value);
}

NAL_STATUS _NalIxgolReadPhyRegister16Ex(NAL_ADAPTER_HANDLE adapter, u32 /*page*/, u32 number, u16* value) {
  return _NalIxgolReadPhyRegister16(adapter, number, value);
}

NAL_STATUS _NalIxgolWritePhyRegister16Ex(NAL_ADAPTER_HANDLE adapter, u32 /*page*/, u32 number, u16 value) {
  return _NalIxgolWritePhyRegister16(adapter, number, value);
}

NAL_STATUS _NalIxgolReadAdapterMacAddress(NAL_ADAPTER_HANDLE adapter, u8* address) {
  return ixgol_get_mac_addr(Hw(adapter), address) == IXGOL_SUCCESS ? NAL_SUCCESS : EepromBadImage();
}

NAL_STATUS _NalIxgolGetEepromSize(NAL_ADAPTER_HANDLE adapter, u32* words) {
  ixgol_init_eeprom_params(Hw(adapter));
  *words = Hw(adapter)->eeprom.word_size;
  return NAL_SUCCESS;
}

NAL_STATUS _NalIxgolReadEeprom16(NAL_ADAPTER_HANDLE adapter, u32 offset, u16* value) {
  const bool read =
      std::in_range<u16>(offset) && ixgol_read_eeprom(Hw(adapter), offset, value) == IXGOL_SUCCESS;
  return read ? NAL_SUCCESS : EepromBadIndex();
}

NAL_STATUS _NalIxgolWriteEeprom16(NAL_ADAPTER_HANDLE adapter, u32 offset, u16 value) {
  const bool written =
      std::in_range<u16>(offset) && ixgol_write_eeprom(Hw(adapter), offset, value) == IXGOL_SUCCESS;
  return written ? NAL_SUCCESS : EepromWriteFailure();
}

constexpr auto _NalIxgolGetRegisterSetAddress = _NalGenericGetRegisterSetAddress;
constexpr auto _NalIxgolGetLinkSettings = _NalGenericGetLinkSettings;

void _NalIxgolInitAdapterFunctions(NAL_ADAPTER_HANDLE adapter, u32 /*initFlags*/) {
  adapter->Dispatch = {
      .InitializeAdapter = _NalIxgolInitializeAdapter,
      .ReleaseAdapter = _NalIxgolReleaseAdapter,
      .StartAdapter = _NalIxgolStartAdapter,
      .StopAdapter = _NalIxgolStopAdapter,
      .ResetAdapter = _NalIxgolResetAdapter,
      .GetRegisterSetAddress = _NalIxgolGetRegisterSetAddress,
      .ReadMacRegister32 = _NalIxgolReadMacRegister32,
      .WriteMacRegister32 = _NalIxgolWriteMacRegister32,
      .ReadPhyRegister16 = _NalIxgolReadPhyRegister16,
      .ReadPhyRegister16Ex = _NalIxgolReadPhyRegister16Ex,
      .WritePhyRegister16 = _NalIxgolWritePhyRegister16,
      .WritePhyRegister16Ex = _NalIxgolWritePhyRegister16Ex,
      .GetLinkSettings = _NalIxgolGetLinkSettings,
      .ReadAdapterMacAddress = _NalIxgolReadAdapterMacAddress,
      .GetEepromSize = _NalIxgolGetEepromSize,
      .ReadEeprom16 = _NalIxgolReadEeprom16,
      .WriteEeprom16 = _NalIxgolWriteEeprom16,
      .GetFlashSize = _NalIxgolGetFlashSize,
      .ReadFlash8 = _NalIxgolReadFlash8,
      .InitAdapterFunctions = _NalIxgolInitAdapterFunctions,
      .WriteIndexedMacRegister32 = _NalIxgolWriteIndexedMacRegister32,
      .ReadIndexedMacRegister32 = _NalIxgolReadIndexedMacRegister32,
  };
}

}  // namespace

bool _NalIsProIxgolDevice(const PCI_DEVICE* header) {
  return header != nullptr && _NalIxgolGetMacTypeFromVendorInfo(*header) != NAL_MAC_UNKNOWN;
}

NAL_STATUS _NalIxgolInitializeAdapter(NAL_DEVICE* device, NAL_ADAPTER_HANDLE* handle, u32 initFlags,
                                      NAL_DEVICE_LOCATION location) {
  NalMaskedDebugPrint(NAL_DBG_ENTRY, "Entering _NalIxgolInitializeAdapter\n");
  if (device == nullptr || handle == nullptr) return NAL_INVALID_PARAMETER;
  NAL_ADAPTER_HANDLE adapter = *handle;
  if (adapter == nullptr) return InvalidHandle();
  auto family = NalNew<NAL_IXGOL_ADAPTER_STRUCTURE>();
  if (!family) return AllocationFailed();
  if (!_NalIxgolSetMacTypeFromPci(adapter)) return AdapterInitFailed();

  if (initFlags & NAL_INIT_PCI_COMMAND) NalSetUpCommandRegister(&location, true);
  if (!NalMapRegisterWindow(adapter, device, kRegisterWindowSize)) {
    NalMaskedDebugPrint(NAL_DBG_INIT, "Register set address is NULL. Cannot continue init\n");
    return AdapterInitFailed();
  }
  NalMaskedDebugPrint(NAL_DBG_INIT, "Hardware physical address: 0x%08x'%08x\n",
                      NalHigh32(adapter->RegisterSetPhysical), NalLow32(adapter->RegisterSetPhysical));

  ixgol_hw& hw = family->hw = HwWithIdsOf(*adapter);
  hw.hw_addr = adapter->RegisterSet;
  hw.back = adapter;
  hw.function = location.Function();
  ixgol_init_shared_code(&hw);  // it can fail only on the IDs, which were checked above
  adapter->FamilyBlock = family.release();
  _NalIxgolInitAdapterFunctions(adapter, initFlags);

  if (initFlags & NAL_INIT_FLASH) _NalIxgolMapAndIdFlash(adapter);
  adapter->MaxPacketSize = std::min(kMaxPacketSize, NalGetMaximumContiguousAllocationSize());
  return NAL_SUCCESS;
}
