// The EEPROM test of the gigabit family.
#include <optional>

#include "intel/adapters/module0/i8254x_d.h"
#include "intel/adapters/module0/i8254x_eeprom.h"
#include "intel/adapters/module0/i8254x_flash.h"
#include "intel/adapters/module0/i8254x_flash_ich.h"
#include "intel/adapters/module0/i8254x_i.h"
#include "intel/adapters/module0/i8254x_registers.h"
#include "intel/shared/e1000/nvm_layout.h"
#include "intel/src/nalwindow.h"

using namespace e1000;
using namespace i8254x;

namespace {

// False also when the word cannot be read.
bool WordHas(NAL_ADAPTER_HANDLE adapter, u16 index, u16 mask, u16 bits) {
  u16 word = 0;
  return NalReadEeprom16(adapter, index, &word) == NAL_SUCCESS && (word & mask) == bits;
}

// A read alone proves nothing: until a commit succeeds, it is answered from memory.
bool Store(NAL_ADAPTER_HANDLE adapter, u16 index, u16 value) {
  const bool committed = NalWriteEeprom16(adapter, index, value) == NAL_SUCCESS &&
                         NalUpdateEepromChecksum(adapter) == NAL_SUCCESS;
  NalDelayMilliseconds(100);
  return committed && WordHas(adapter, index, 0xFFFF, value);
}

NAL_STATUS _CudlI8254xTestEepromWrite(_ADAPTER_LIST* node) {
  constexpr u16 kTestValue = 0xDEAD;
  NAL_ADAPTER_HANDLE adapter = node->AdapterHandle;
  u16 saved = 0;
  if (NalReadEeprom16(adapter, nvm::PXE_CONFIG, &saved) != NAL_SUCCESS) return EepromTestFailed();
  const bool changed = Store(adapter, nvm::PXE_CONFIG, kTestValue);
  const bool restored = Store(adapter, nvm::PXE_CONFIG, saved);
  if (!restored) NalMaskedDebugPrint(NAL_DBG_DIAGNOSTICS, "The PXE word could not be restored\n");
  return changed && restored ? NAL_SUCCESS : EepromTestFailed();
}

// The controller erases a flash NVM by what the NVM itself says about the chip.
bool NvmDescribesItsFlash(NAL_ADAPTER_HANDLE adapter) {
  if (adapter->MacType == NAL_MAC_82574 &&
      !WordHas(adapter, nvm::SIZE, nvm::kOpcodesFromNvm, nvm::kOpcodesFromNvm)) {
    return false;
  }
  NAL_FLASH_INFO flash{};
  NalGetFlashInfoStructure(adapter, &flash);  // A chip that is not identified has no opcode to match.
  if (!WordHas(adapter, nvm::FLASH_OPCODES, nvm::kSectorEraseOpcodeMask,
               InField(flash.SectorEraseOpcode, nvm::kSectorEraseOpcodeMask))) {
    return false;
  }
  const std::optional<u16> sectorCode = SectorSizeCode(flash.SectorSize);
  return !sectorCode || WordHas(adapter, nvm::SIZE, nvm::kSectorSizeMask, *sectorCode);
}

NAL_STATUS _CudlI82574TestEepromConfiguration(_ADAPTER_LIST* node) {
  NAL_ADAPTER_HANDLE adapter = node->AdapterHandle;
  const bool configured =
      WordHas(adapter, nvm::SIZE, nvm::k82573Signature, nvm::k82573Signature) &&
      (NalGetEepromInfo(adapter)->EepromType != NAL_EEPROM_FLASH || NvmDescribesItsFlash(adapter));
  return configured ? NAL_SUCCESS : EepromUnconfigured();
}

NAL_STATUS TestSignature(_ADAPTER_LIST* node) {
  const NAL_MAC_TYPE type = node->AdapterHandle->MacType;
  if (type == NAL_MAC_82542) return NAL_SUCCESS;
  if (Is82573Family(type)) return _CudlI82574TestEepromConfiguration(node);
  const u16 index = IsExpress(type) ? nvm::SIZE : nvm::INIT_CONTROL_1;
  return WordHas(node->AdapterHandle, index, nvm::kSignatureMask, nvm::kConfigured) ? NAL_SUCCESS
                                                                                    : EepromUnconfigured();
}

bool IsChipsetBridge(const NAL_DEVICE& device) {
  constexpr u16 kIchBridges[] = {0x2810, 0x2811, 0x2815, 0x2910, 0x2911, 0x2914, 0x2916,
                                 0x2918, 0x3A10, 0x3A14, 0x3A16, 0x3A18, 0x3A1A, 0x3A1E};
  const bool pchBridge = device.DeviceId >= 0x3B00 && device.DeviceId <= 0x3B1F;
  return device.VendorId == NAL_INTEL_VENDOR_ID &&
         (pchBridge || std::ranges::count(kIchBridges, device.DeviceId) != 0);
}

// Their physical address, or 0.
u32 FindChipsetRegisters() {
  constexpr u32 kBaseAddressDword = 60;
  u32 count = NalGetDeviceCount();
  const auto locations = NalNewArray<NAL_DEVICE_LOCATION>(count);
  if (!locations || NalScanForDevices(locations.get(), &count) != NAL_SUCCESS) return 0;
  for (u32 i = 0; i < count; ++i) {
    NAL_DEVICE device{};
    if (NalGetDeviceInformation(&device, locations[i]) != NAL_SUCCESS || !IsChipsetBridge(device)) continue;
    u32 base = 0;
    return NalReadPciConfig32(kBaseAddressDword, &base, locations[i]) == NAL_SUCCESS ? base & ~Bit(0) : 0;
  }
  return 0;
}

// What the BIOS has told the chipset about its flash chip.
namespace vscc {
constexpr u32 kUnreadable = 0xFFFFFFFF;
constexpr u32 kWriteStatusRequired = 1u << 3;
constexpr u32 kEraseOpcodeMask = 0x0000FF00;
}  // namespace vscc

u32 _CudlI8254xReadVsccRegister(_ADAPTER_LIST* node) {
  constexpr u32 kWindowBytes = 0x4000;
  constexpr u32 kOffsetOnIch8 = 0x30E0;
  constexpr u32 kOffsetOnIch9 = 0x38C4;
  const NAL_MAC_TYPE type = node->AdapterHandle->MacType;
  if (type < NAL_MAC_ICH8 || type > NAL_MAC_ICH10) return vscc::kUnreadable;

  const u32 base = FindChipsetRegisters();
  NalDelayMilliseconds(1);
  u64 window = NalMapWindow(base, kWindowBytes);
  if (window == 0) return vscc::kUnreadable;
  ScopeGuard unmap([&] { NalUnmapWindow(&window, base, kWindowBytes); });
  return type == NAL_MAC_ICH8 ? NalReadRegister32(window + kOffsetOnIch8) >> 8
                              : NalReadRegister32(window + kOffsetOnIch9);
}

bool SuitsFlashChip(NAL_ADAPTER_HANDLE adapter, u32 parameters) {
  const u64 window = Hw(adapter)->flash_address;
  if (window == 0 || !(_NalE1000ReadIch8Reg16(window, ich_flash::HSFSTS) & ich_flash::kDescriptorValid))
    return false;

  u16 id = 0;
  _NalIchFlashControlGetFlashId(adapter, &id);  // A failure leaves an id that no chip has.
  const bool needsStatusWrite = id >> 8 == kMacronixMaker || id >> 8 == kSstMaker;
  if (needsStatusWrite && !(parameters & vscc::kWriteStatusRequired)) return false;

  const NAL_FLASH_CHIP* chip = nullptr;
  const u32 opcode = Field(parameters, vscc::kEraseOpcodeMask);
  return !_NalGetFlashChipInformationById(id, &chip) || opcode == chip->SectorEraseOpcode ||
         opcode == chip->BlockEraseOpcode;
}

}  // namespace

NAL_STATUS _CudlValidateIchNvmConfig(_ADAPTER_LIST* node) {
  const u32 parameters = _CudlI8254xReadVsccRegister(node);
  if (parameters == vscc::kUnreadable) return NAL_SUCCESS;
  return parameters != 0 && SuitsFlashChip(node->AdapterHandle, parameters) ? NAL_SUCCESS
                                                                            : IchFlashConfigurationError();
}

NAL_STATUS _CudlI8254xTestEeprom(_ADAPTER_LIST* node) {
  NAL_ADAPTER_HANDLE adapter = node->AdapterHandle;
  DetectEepromOnce(adapter);
  // This also keeps the write test from a damaged image, to which it would give a good checksum.
  if (e1000_validate_nvm_checksum(Hw(adapter)) != E1000_SUCCESS) return EepromTestFailed();

  if (IsChipsetLan(adapter->MacType)) {
    const NAL_STATUS status = _CudlI8254xTestEepromWrite(node);
    if (status != NAL_SUCCESS) {
      NalMaskedDebugPrint(NAL_DBG_DIAGNOSTICS, "Flash configuration: %s\n",
                          NalGetStatusCodeDescription(_CudlValidateIchNvmConfig(node)));
    }
    return status;
  }

  const NAL_STATUS sizeWord = NalVerifyEepromSizeWord(adapter);
  if (sizeWord != NAL_SUCCESS && sizeWord != NotImplemented()) return EepromUnconfigured();
  if (const NAL_STATUS status = TestSignature(node)) return status;
  const bool accepted =
      adapter->MacType < NAL_MAC_82541 || (_NalReadMacReg(adapter, reg::EECD) & eecd::kPresent);
  return accepted ? NAL_SUCCESS : EepromTestFailed();
}
