// The pattern test, the reset-value check and the register script.
#include "intel/src/cudlregisters.h"

#include "intel/src/cudl.h"

namespace {

constexpr u32 kPatternPasses = 50;

u32 LowBits(u32 width) { return width >= 32 ? NAL_ALL_ONES : (1u << width) - 1; }

u32 WidthOf(CUDL_REGISTER_TYPE type) {
  switch (type) {
    case CUDL_REGISTER_TYPE::kPhy:
    case CUDL_REGISTER_TYPE::kEeprom:
      return 16;
    case CUDL_REGISTER_TYPE::kFlash:
      return 8;
    default:
      return 32;
  }
}

NAL_STATUS ReadScriptRegister(NAL_ADAPTER_HANDLE adapter, const CUDL_REGISTER_SCRIPT_LINE& line, u32* value) {
  u16 word = 0;
  u8 byte = 0;
  NAL_STATUS status = NotImplemented();
  switch (line.RegisterType) {
    case CUDL_REGISTER_TYPE::kMac:
      return NalReadMacRegister32(adapter, line.Offset, value);
    case CUDL_REGISTER_TYPE::kFifo:
      return NalReadFifo32(adapter, line.Offset, value);
    case CUDL_REGISTER_TYPE::kPci:
      return NalReadPciConfig32(line.Offset, value, adapter->DeviceLocation);
    case CUDL_REGISTER_TYPE::kPhy:
      status = NalReadPhyRegister16Ex(adapter, line.Offset >> 16, line.Offset & 0xFFFF, &word);
      break;
    case CUDL_REGISTER_TYPE::kEeprom:
      status = NalReadEeprom16(adapter, line.Offset, &word);
      break;
    case CUDL_REGISTER_TYPE::kFlash:
      status = NalReadFlash8(adapter, line.Offset, &byte);
      word = byte;
      break;
    case CUDL_REGISTER_TYPE::kMsiX:
      break;
  }
  *value = word;
  return status;
}

NAL_STATUS WriteScriptRegister(NAL_ADAPTER_HANDLE adapter, const CUDL_REGISTER_SCRIPT_LINE& line) {
  u32 value = line.Value;
  if (line.Mask != NAL_ALL_ONES) {
    u32 current = 0;
    if (const NAL_STATUS status = ReadScriptRegister(adapter, line, &current); status != NAL_SUCCESS)
      return status;
    value = _CudlSetBitsWithMask(current, line.Value, line.Mask, WidthOf(line.RegisterType));
  }
  switch (line.RegisterType) {
    case CUDL_REGISTER_TYPE::kMac:
      return NalWriteMacRegister32(adapter, line.Offset, value);
    case CUDL_REGISTER_TYPE::kFifo:
      return NalWriteFifo32(adapter, line.Offset, value);
    case CUDL_REGISTER_TYPE::kPci:
      return NalWritePciConfig32(line.Offset, value, adapter->DeviceLocation);
    case CUDL_REGISTER_TYPE::kPhy:
      return NalWritePhyRegister16Ex(adapter, line.Offset >> 16, line.Offset & 0xFFFF,
                                     static_cast<u16>(value));
    case CUDL_REGISTER_TYPE::kEeprom:
      return NalWriteEeprom16(adapter, line.Offset, static_cast<u16>(value));
    case CUDL_REGISTER_TYPE::kFlash:
      return NalWriteFlash8(adapter, line.Offset, static_cast<u8>(value));
    case CUDL_REGISTER_TYPE::kMsiX:
      break;
  }
  return NotImplemented();
}

// False for a compare that fails. Whether a write has worked is for a later compare to say.
bool RunScriptLine(NAL_ADAPTER_HANDLE adapter, const CUDL_REGISTER_SCRIPT_LINE& line, u32* value) {
  switch (line.Operation) {
    case CUDL_SCRIPT_OPERATION::kRead:
      ReadScriptRegister(adapter, line, value);
      NalMaskedDebugPrint(NAL_DBG_DIAGNOSTICS, "Register %08X reads %08X\n", line.Offset, *value);
      return true;
    case CUDL_SCRIPT_OPERATION::kCompare:
      if (ReadScriptRegister(adapter, line, value) != NAL_SUCCESS) return false;
      return line.Mask == NAL_ALL_ONES
                 ? *value == line.Value
                 : _CudlCompareBitsWithMask(*value, line.Value, line.Mask, WidthOf(line.RegisterType));
    case CUDL_SCRIPT_OPERATION::kWrite:
      WriteScriptRegister(adapter, line);
      return true;
    case CUDL_SCRIPT_OPERATION::kDelay:
      NalDelayMicroseconds(line.Value);
      return true;
  }
  NalMaskedDebugPrint(NAL_DBG_DIAGNOSTICS, "Unknown operation");
  return true;
}

}  // namespace

u32 _CudlGetTestPattern(u32 pass) {
  constexpr u32 kRandomPass = 2;
  constexpr u32 kPatterns[CUDL_PATTERN_COUNT] = {0x5A5A5A5A, 0xA5A5A5A5, 0, 0x00000000, 0xFFFFFFFF};
  if (pass % CUDL_PATTERN_COUNT != kRandomPass) return kPatterns[pass % CUDL_PATTERN_COUNT];
  const u32 high = _CudlScaledRandom(65535);
  return high << 16 | _CudlScaledRandom(65535);
}

u32 _CudlBlockMemoryTest(_ADAPTER_LIST* node, u32 offset, u32 value, u32 mask, u32 count, u32 stride,
                         u32* cancel) {
  u32 mismatches = 0;
  for (u32 i = 0; i < count && !CudlIsCancelled(cancel); ++i, offset += stride) {
    u32 read = 0;
    NalWriteMacRegister32(node->AdapterHandle, offset, value);  // judged by what reads back
    if (NalReadMacRegister32(node->AdapterHandle, offset, &read) != NAL_SUCCESS || read != (value & mask))
      ++mismatches;
  }
  return mismatches;
}

u32 _CudlPatternTest(_ADAPTER_LIST* node, u32 offset, u32 compareMask, u32 writeMask, u32 count,
                     u32* cancel) {
  u32 mismatches = 0;
  for (u32 pass = 0; pass < kPatternPasses && mismatches == 0 && !CudlIsCancelled(cancel); ++pass) {
    const u32 value = _CudlGetTestPattern(pass) & writeMask;
    mismatches = _CudlBlockMemoryTest(node, offset, value, compareMask, count, sizeof(u32), cancel);
  }
  return mismatches;
}

NAL_STATUS _CudlPatternTestRows(_ADAPTER_LIST* node, std::span<const CUDL_REGISTER_TEST_ROW> rows,
                                u32* failingRegister, u32* cancel) {
  for (u32 i = 0; i < rows.size(); ++i) {
    const CUDL_REGISTER_TEST_ROW& row = rows[i];
    if (_CudlPatternTest(node, row.Offset, row.CompareMask, row.WriteMask, row.Count, cancel) == 0) continue;
    NalMaskedDebugPrint(NAL_DBG_DIAGNOSTICS, "Register Test Failing, Loop index: %d, Register: %08X\n", i,
                        row.Offset);
    if (failingRegister != nullptr) *failingRegister = row.Offset;
    return RegisterTestFailed();
  }
  return NAL_SUCCESS;
}

NAL_STATUS _CudlGenericTestAdapterRegistersWithMatrix(_ADAPTER_LIST* node, CUDL_REGISTER_RESET_ROW* rows,
                                                      u32 rowCount, u32* cancel) {
  NAL_STATUS status = NAL_SUCCESS;
  for (CUDL_REGISTER_RESET_ROW& row : std::span(rows, rowCount)) {
    if (CudlIsCancelled(cancel)) break;
    if (row.WriteFirst) {
      const u32 value = row.WriteValue != 0 ? row.WriteValue : row.Mask;
      NalWriteMacRegister32(node->AdapterHandle, row.Offset, value & row.WriteMask);
      NalDelayMicroseconds(row.DelayMicroseconds);
    }
    if (row.Done) continue;
    row.Done = NalReadMacRegister32(node->AdapterHandle, row.Offset, &row.ValueRead) == NAL_SUCCESS &&
               (row.ValueRead & row.Mask) == row.ExpectedValue;
    if (!row.Done) status = RegisterTestFailed();
  }
  return status;
}

NAL_STATUS _CudlAddRegisterScriptNode(_ADAPTER_LIST* node, CUDL_SCRIPT_OPERATION operation,
                                      CUDL_REGISTER_TYPE type, u32 offset, u32 value, u32 mask,
                                      u32 lineNumber) {
  auto* line = new (std::nothrow) CUDL_REGISTER_SCRIPT_LINE{operation, type, offset, value, mask, lineNumber};
  if (line == nullptr) return AllocationFailed();
  CUDL_REGISTER_SCRIPT& script = node->RegisterScript;
  (script.Last != nullptr ? script.Last->Next : script.First) = line;
  script.Last = line;
  return NAL_SUCCESS;
}

NAL_STATUS _CudlFreeRegisterScriptStructure(_ADAPTER_LIST* node) {
  CUDL_REGISTER_SCRIPT_LINE* line = std::exchange(node->RegisterScript, {}).First;
  while (line != nullptr) delete std::exchange(line, line->Next);
  return NAL_SUCCESS;
}

NAL_STATUS CudlTestRegistersFromScriptStructure(_ADAPTER_LIST* node, u32* failingOffset, u32* readValue,
                                                u32* failingLine) {
  if (node == nullptr || node->AdapterHandle == nullptr) return NAL_INVALID_PARAMETER;
  return _CudlTestRegistersFromScriptStructure(node, failingOffset, readValue, failingLine);
}

NAL_STATUS _CudlTestRegistersFromScriptStructure(_ADAPTER_LIST* node, u32* failingOffset, u32* readValue,
                                                 u32* failingLine) {
  for (const CUDL_REGISTER_SCRIPT_LINE* line = node->RegisterScript.First; line != nullptr;
       line = line->Next) {
    u32 value = 0;
    if (RunScriptLine(node->AdapterHandle, *line, &value)) continue;
    if (failingOffset != nullptr) *failingOffset = line->Offset;
    if (readValue != nullptr) *readValue = value;
    if (failingLine != nullptr) *failingLine = line->LineNumber;
    return RegisterTestFailed();
  }
  return NAL_SUCCESS;
}

bool _CudlCompareBitsWithMask(u32 a, u32 b, u32 mask, u32 width) {
  return ((a ^ b) & mask & LowBits(width)) == 0;
}

u32 _CudlSetBitsWithMask(u32 current, u32 value, u32 mask, u32 width) {
  return ((value & mask) | (current & ~mask)) & LowBits(width);
}
