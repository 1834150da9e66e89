// The entry points that work on an adapter as a whole, its registers, its link and its memories.
// Those of the data path are in naldatapath.cpp.
#include "intel/src/nal.h"
#include "intel/src/nalslot.h"

using namespace nalslot;

namespace {

NAL_STATUS AfterResetDelay(NAL_ADAPTER_HANDLE adapter, NAL_STATUS status) {
  if (_NalIsHandleValidFunc(adapter)) NalDelayMilliseconds(adapter->ResetDelayMs);
  return status;
}

}  // namespace

// Life cycle

NAL_STATUS NalStartAdapter(NAL_ADAPTER_HANDLE adapter) {
  return CallAndNotify(&NAL_ADAPTER_STRUCTURE::OnStart, &Slots::StartAdapter, adapter);
}

NAL_STATUS NalStopAdapter(NAL_ADAPTER_HANDLE adapter) { return Call(&Slots::StopAdapter, adapter); }

NAL_STATUS NalResetAdapter(NAL_ADAPTER_HANDLE adapter) {
  return AfterResetDelay(adapter,
                         CallAndNotify(&NAL_ADAPTER_STRUCTURE::OnReset, &Slots::ResetAdapter, adapter));
}

NAL_STATUS NalSetResetDelay(NAL_ADAPTER_HANDLE adapter, u32 milliseconds) {
  if (!_NalIsHandleValidFunc(adapter)) return NAL_INVALID_PARAMETER;
  adapter->ResetDelayMs = milliseconds;
  return NAL_SUCCESS;
}

void NalSetAdapterAppContext(NAL_ADAPTER_HANDLE adapter, void* context) {
  if (adapter != nullptr) adapter->AppContext = context;
}

NAL_MAC_TYPE NalGetMacType(NAL_ADAPTER_HANDLE adapter) {
  return _NalIsHandleValidFunc(adapter) ? adapter->MacType : NAL_MAC_UNKNOWN;
}

// MAC registers and configuration space

u64 NalGetRegisterSetAddress(NAL_ADAPTER_HANDLE adapter, u64* physical) {
  return Ask(&Slots::GetRegisterSetAddress, adapter, physical);
}

NAL_STATUS NalReadMacRegister32(NAL_ADAPTER_HANDLE adapter, u32 offset, u32* value) {
  return CallIf(value != nullptr, &Slots::ReadMacRegister32, adapter, offset, value);
}

NAL_STATUS NalReadMacRegister16(NAL_ADAPTER_HANDLE adapter, u32 offset, u16* value) {
  return CallIf(value != nullptr, &Slots::ReadMacRegister16, adapter, offset, value);
}

NAL_STATUS NalReadMacRegister8(NAL_ADAPTER_HANDLE adapter, u32 offset, u8* value) {
  return CallIf(value != nullptr, &Slots::ReadMacRegister8, adapter, offset, value);
}

NAL_STATUS NalWriteMacRegister32(NAL_ADAPTER_HANDLE adapter, u32 offset, u32 value) {
  return Call(&Slots::WriteMacRegister32, adapter, offset, value);
}

NAL_STATUS NalWriteMacRegister16(NAL_ADAPTER_HANDLE adapter, u32 offset, u16 value) {
  return Call(&Slots::WriteMacRegister16, adapter, offset, value);
}

NAL_STATUS NalWriteMacRegister8(NAL_ADAPTER_HANDLE adapter, u32 offset, u8 value) {
  return Call(&Slots::WriteMacRegister8, adapter, offset, value);
}

u32 _NalReadMacReg(NAL_ADAPTER_HANDLE adapter, u32 offset) {
  u32 value = 0;
  return NalReadMacRegister32(adapter, offset, &value) == NAL_SUCCESS ? value : 0;
}

NAL_STATUS NalModifyMacRegister32(NAL_ADAPTER_HANDLE adapter, u32 offset, u32 clear, u32 set) {
  u32 value = 0;
  const NAL_STATUS status = NalReadMacRegister32(adapter, offset, &value);
  return status == NAL_SUCCESS ? NalWriteMacRegister32(adapter, offset, (value & ~clear) | set) : status;
}

u16 _NalReadPciExWord(NAL_ADAPTER_HANDLE adapter, u32 offset) {
  u16 value = 0;
  if (_NalIsHandleValidFunc(adapter))
    NalReadPciExConfigspace(offset, sizeof value, &value, adapter->DeviceLocation);
  return value;
}

NAL_STATUS _NalWritePciExWord(NAL_ADAPTER_HANDLE adapter, u32 offset, u16 value) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  return NalWritePciExConfig16(offset, value, adapter->DeviceLocation);
}

// PHY

NAL_STATUS NalGetPhyId(NAL_ADAPTER_HANDLE adapter, u32* id) {
  return CallIf(id != nullptr, &Slots::GetPhyId, adapter, id);
}

NAL_STATUS NalReadPhyRegister16(NAL_ADAPTER_HANDLE adapter, u32 reg, u16* value) {
  return CallFor(value, &Slots::ReadPhyRegister16, adapter, reg, value);
}

NAL_STATUS NalWritePhyRegister16(NAL_ADAPTER_HANDLE adapter, u32 reg, u16 value) {
  return Call(&Slots::WritePhyRegister16, adapter, reg, value);
}

NAL_STATUS NalReadPhyRegister16Ex(NAL_ADAPTER_HANDLE adapter, u32 page, u32 reg, u16* value) {
  return CallFor(value, &Slots::ReadPhyRegister16Ex, adapter, page, reg, value);
}

NAL_STATUS NalWritePhyRegister16Ex(NAL_ADAPTER_HANDLE adapter, u32 page, u32 reg, u16 value) {
  return Call(&Slots::WritePhyRegister16Ex, adapter, page, reg, value);
}

// Link

NAL_STATUS NalResetLink(NAL_ADAPTER_HANDLE adapter, NAL_LINK_SETTINGS* settings, NAL_LINK_STATE* state) {
  return AfterResetDelay(adapter, Call(&Slots::ResetLink, adapter, settings, state));
}

NAL_STATUS NalGetLinkState(NAL_ADAPTER_HANDLE adapter, NAL_LINK_STATE* state) {
  return CallFor(state, &Slots::GetLinkState, adapter, state);
}

NAL_STATUS NalGetLinkSettings(NAL_ADAPTER_HANDLE adapter, NAL_LINK_SETTINGS* settings) {
  return CallFor(settings, &Slots::GetLinkSettings, adapter, settings);
}

NAL_STATUS NalGetLinkCapabilities(NAL_ADAPTER_HANDLE adapter, u32* speeds) {
  return speeds != nullptr ? Call(&Slots::GetLinkCapabilities, adapter, speeds) : InvalidHandle();
}

u8 NalHasLinkChanged(NAL_ADAPTER_HANDLE adapter) {
  if (_NalIsHandleValidFunc(adapter) && adapter->Dispatch.HasLinkChanged == nullptr) {
    return static_cast<u8>(NotImplemented());
  }
  return Ask(&Slots::HasLinkChanged, adapter);
}

u32 NalGetMediaType(NAL_ADAPTER_HANDLE adapter) {
  return CallOr(NAL_MEDIA_UNKNOWN, NAL_MEDIA_UNKNOWN, &Slots::GetMediaType, adapter);
}

NAL_STATUS NalReadAdapterMacAddress(NAL_ADAPTER_HANDLE adapter, u8* address) {
  return CallFor(address, &Slots::ReadAdapterMacAddress, adapter, address);
}

// EEPROM

NAL_STATUS NalGetEepromSize(NAL_ADAPTER_HANDLE adapter, u32* words) {
  return CallFor(words, &Slots::GetEepromSize, adapter, words);
}

NAL_EEPROM_INFO* NalGetEepromInfo(NAL_ADAPTER_HANDLE adapter) {
  if (!_NalIsHandleValidFunc(adapter)) return nullptr;
  u32 words = 0;
  // A failure shows as a size that is still 0.
  if (adapter->EepromInfo.EepromSize == 0) NalGetEepromSize(adapter, &words);
  return &adapter->EepromInfo;
}

NAL_STATUS NalReadEeprom16(NAL_ADAPTER_HANDLE adapter, u32 index, u16* value) {
  return CallFor(value, &Slots::ReadEeprom16, adapter, index, value);
}

NAL_STATUS NalWriteEeprom16(NAL_ADAPTER_HANDLE adapter, u32 index, u16 value) {
  return Call(&Slots::WriteEeprom16, adapter, index, value);
}

NAL_STATUS NalCalculateEepromChecksum(NAL_ADAPTER_HANDLE adapter, u16* checksum) {
  return CallFor(checksum, &Slots::CalculateEepromChecksum, adapter, checksum);
}

NAL_STATUS NalUpdateEepromChecksum(NAL_ADAPTER_HANDLE adapter) {
  return Call(&Slots::UpdateEepromChecksum, adapter);
}

NAL_STATUS NalCalculateEepromSizeWord(NAL_ADAPTER_HANDLE adapter, u16* sizeWord) {
  return CallFor(sizeWord, &Slots::CalculateEepromSizeWord, adapter, sizeWord);
}

NAL_STATUS NalVerifyEepromSizeWord(NAL_ADAPTER_HANDLE adapter) {
  return Call(&Slots::VerifyEepromSizeWord, adapter);
}

NAL_STATUS NalManuallyDetectEeprom(NAL_ADAPTER_HANDLE adapter) {
  return Call(&Slots::ManuallyDetectEeprom, adapter);
}

// Flash

NAL_STATUS NalGetFlashSize(NAL_ADAPTER_HANDLE adapter, u32* bytes) {
  const NAL_STATUS status = CallFor(bytes, &Slots::GetFlashSize, adapter, bytes);
  if (status != NotImplemented()) return status;
  *bytes = adapter->FlashInfo.FlashSize;
  return _NalLookupFlashChipIdAndStatus(adapter->FlashInfo.FlashId, nullptr);
}

NAL_STATUS NalGetFlashInfoStructure(NAL_ADAPTER_HANDLE adapter, NAL_FLASH_INFO* info) {
  const NAL_STATUS status = CallFor(info, &Slots::GetFlashInfoStructure, adapter, info);
  if (status != NotImplemented()) return status;
  // Only for the texts that the lookup makes known; the record is copied whatever the chip.
  static_cast<void>(_NalLookupFlashChipIdAndStatus(adapter->FlashInfo.FlashId, nullptr));
  *info = adapter->FlashInfo;
  return NAL_SUCCESS;
}

NAL_STATUS NalReadFlash8(NAL_ADAPTER_HANDLE adapter, u32 offset, u8* value) {
  return CallFor(value, &Slots::ReadFlash8, adapter, offset, value);
}

NAL_STATUS NalWriteFlash8(NAL_ADAPTER_HANDLE adapter, u32 offset, u8 value) {
  return Call(&Slots::WriteFlash8, adapter, offset, value);
}

NAL_STATUS NalFlashWriteEnable(NAL_ADAPTER_HANDLE adapter) { return Call(&Slots::FlashWriteEnable, adapter); }

NAL_STATUS NalFlashWriteDisable(NAL_ADAPTER_HANDLE adapter) {
  return Call(&Slots::FlashWriteDisable, adapter);
}

// Packet buffer

u32 NalGetFifoSize(NAL_ADAPTER_HANDLE adapter) { return Ask(&Slots::GetFifoSize, adapter); }

NAL_STATUS NalReadFifo32(NAL_ADAPTER_HANDLE adapter, u32 index, u32* value) {
  return CallIf(value != nullptr, &Slots::ReadFifo32, adapter, index, value);
}

NAL_STATUS NalWriteFifo32(NAL_ADAPTER_HANDLE adapter, u32 index, u32 value) {
  return CallIf(true, &Slots::WriteFifo32, adapter, index, value);
}

// Interrupts

NAL_STATUS NalSetInterrupts(NAL_ADAPTER_HANDLE adapter, bool enable) {
  return Call(&Slots::SetInterrupts, adapter, enable);
}

NAL_STATUS NalGetMsiCapabilities(NAL_ADAPTER_HANDLE adapter, u32* capabilityOffset, bool* supported) {
  if (capabilityOffset == nullptr || supported == nullptr) return NAL_INVALID_PARAMETER;
  const NAL_STATUS status = Call(&Slots::GetMsiCapabilities, adapter, capabilityOffset, supported);
  if (status == NotImplemented()) {
    *capabilityOffset = 0;
    *supported = false;
  }
  return status;
}

NAL_STATUS NalGetMsiXCapabilities(NAL_ADAPTER_HANDLE adapter, u32* vectorMask, u64* tableBar,
                                  u32* tableOffset, u32* capabilityOffset, bool* supported) {
  if (!vectorMask || !tableBar || !tableOffset || !capabilityOffset || !supported) {
    return NAL_INVALID_PARAMETER;
  }
  const NAL_STATUS status = CallIf(true, &Slots::GetMsiXCapabilities, adapter, vectorMask, tableBar,
                                   tableOffset, capabilityOffset, supported);
  if (status == NotImplemented()) {
    *vectorMask = *tableOffset = *capabilityOffset = 0;
    *tableBar = 0;
    *supported = false;
  }
  return status;
}

u32 NalGetAdapterMsiXInterruptMask(NAL_ADAPTER_HANDLE adapter) {
  // Every module that fills the MSI-X query fills this slot too; without it the mask is the
  // status itself.
  return CallOr(0u, NotImplemented(), &Slots::GetAdapterMsiXInterruptMask, adapter);
}
