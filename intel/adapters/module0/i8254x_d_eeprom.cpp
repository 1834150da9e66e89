// The EEPROM test of the gigabit family.
#include <optional>

#include "intel/adapters/module0/i8254x_d.h"
#include "intel/adapters/module0/i8254x_eeprom.h"
#include "intel/adapters/module0/i8254x_flash.h"
#include "intel/adapters/module0/i8254x_i.h"
#include "intel/shared/e1000/nvm_layout.h"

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

}  // namespace

NAL_STATUS _CudlI8254xTestEeprom(_ADAPTER_LIST* node) {
  NAL_ADAPTER_HANDLE adapter = node->AdapterHandle;
  u32 words = 0;
  NalGetEepromSize(adapter, &words);  // Describes the NVM; the checksum says whether it can be read.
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

  // An EEPROM that the controller rejects fails in any case, and is spared the write that measures it.
  const bool accepted =
      adapter->MacType < NAL_MAC_82541 || (_NalReadMacReg(adapter, reg::EECD) & eecd::kPresent);
  if (accepted) {
    const NAL_STATUS sizeWord = NalVerifyEepromSizeWord(adapter);
    if (sizeWord != NAL_SUCCESS && sizeWord != NotImplemented()) return EepromUnconfigured();
  }
  if (const NAL_STATUS status = TestSignature(node)) return status;
  return accepted ? NAL_SUCCESS : EepromTestFailed();
}
