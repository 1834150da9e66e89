// The tests of the packet buffer and the EEPROM.
#include "intel/src/cudldiag.h"

#include "intel/src/cudl.h"

namespace {

// A word that reads wrong gets a second chance; an access that fails does not.
bool FifoWordHolds(NAL_ADAPTER_HANDLE adapter, u32 index, u32 pattern) {
  if (NalWriteFifo32(adapter, index, pattern) != NAL_SUCCESS) return false;
  for (int read = 0; read < 2; ++read) {
    u32 value = 0;
    if (NalReadFifo32(adapter, index, &value) != NAL_SUCCESS) return false;
    if (value == pattern) return true;
  }
  return false;
}

}  // namespace

NAL_STATUS _CudlGenericTestFifo(_ADAPTER_LIST* node, u32* cancel) {
  const u32 bytes = NalGetFifoSize(node->AdapterHandle);
  NalStopAdapter(node->AdapterHandle);
  return _CudlFifoPatternTest(node, bytes / sizeof(u32), cancel);
}

NAL_STATUS _CudlFifoPatternTest(_ADAPTER_LIST* node, u32 dwords, u32* cancel) {
  NAL_STATUS status = NAL_SUCCESS;
  for (u32 pass = 0; pass < CUDL_PATTERN_COUNT && !CudlIsCancelled(cancel); ++pass) {
    const u32 pattern = _CudlGetTestPattern(pass);
    u32 index = 0;
    while (index < dwords && FifoWordHolds(node->AdapterHandle, index, pattern)) ++index;
    if (index < dwords) status = FifoTestFailed();
  }
  return status;
}

NAL_STATUS _CudlGenericTestEeprom(_ADAPTER_LIST* node, u16 checksumIndex) {
  NAL_ADAPTER_HANDLE adapter = node->AdapterHandle;
  NalStopAdapter(adapter);
  u16 stored = 0;
  u16 computed = 0;
  if (NalReadEeprom16(adapter, checksumIndex, &stored) != NAL_SUCCESS ||
      NalCalculateEepromChecksum(adapter, &computed) != NAL_SUCCESS || stored != computed) {
    return EepromTestFailed();
  }
  const NAL_STATUS sizeWord = NalVerifyEepromSizeWord(adapter);
  return sizeWord == NAL_SUCCESS || sizeWord == NotImplemented() ? NAL_SUCCESS : EepromUnconfigured();
}
