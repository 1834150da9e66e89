// Three ways of testing registers: with patterns, against reset values, and by a script.
#pragma once

#include <span>

#include "intel/src/naltypes.h"

struct _ADAPTER_LIST;

// Patterns

// `Count` registers, four bytes apart.
struct CUDL_REGISTER_TEST_ROW {
  u32 Offset;
  u32 CompareMask;  // every bit outside it must read 0
  u32 WriteMask;
  u32 Count;
};

// The five patterns in turn; the third is a fresh random value each time.
inline constexpr u32 CUDL_PATTERN_COUNT = 5;
u32 _CudlGetTestPattern(u32 pass);

// Writes `value` to each register and reads it back: the number that do not show `value & mask` or
// cannot be accessed.
u32 _CudlBlockMemoryTest(_ADAPTER_LIST* node, u32 offset, u32 value, u32 mask, u32 count, u32 stride,
                         u32* cancel);
// Fifty such passes: the count of the first that had any mismatch, else 0.
u32 _CudlPatternTest(_ADAPTER_LIST* node, u32 offset, u32 compareMask, u32 writeMask, u32 count, u32* cancel);
// The pattern test on each row. At the first that fails it stores the row's offset in
// `failingRegister`, unless that is null, and gives RegisterTestFailed.
NAL_STATUS _CudlPatternTestRows(_ADAPTER_LIST* node, std::span<const CUDL_REGISTER_TEST_ROW> rows,
                                u32* failingRegister, u32* cancel);

// Reset values

struct CUDL_REGISTER_RESET_ROW {
  u32 Offset;
  u32 Mask;
  u32 ExpectedValue;
  u32 ValueRead = 0;  // filled by the check
  u32 WriteMask = 0;
  u32 WriteValue = 0;  // 0 means Mask
  u16 DelayMicroseconds = 0;
  bool WriteFirst = false;
  bool Done = false;  // set when the row has matched; such a row is not read again
};

// Checks every row, also after one has failed; 0 or RegisterTestFailed.
NAL_STATUS _CudlGenericTestAdapterRegistersWithMatrix(_ADAPTER_LIST* node, CUDL_REGISTER_RESET_ROW* rows,
                                                      u32 rowCount, u32* cancel);

// Scripts

enum class CUDL_SCRIPT_OPERATION : u32 { kRead = 1, kCompare = 2, kWrite = 3, kDelay = 4 };

// What a line's offset means.
enum class CUDL_REGISTER_TYPE : u32 {
  kMac = 1,     // a byte offset
  kPhy = 2,     // page << 16 | register
  kFifo = 3,    // a dword index
  kEeprom = 4,  // a word index
  kFlash = 5,   // a byte offset
  kPci = 6,     // a dword index
  kMsiX = 7,    // cannot be accessed: a compare fails
};

struct CUDL_REGISTER_SCRIPT_LINE {
  CUDL_SCRIPT_OPERATION Operation;
  CUDL_REGISTER_TYPE RegisterType;
  u32 Offset;
  u32 Value;  // microseconds for a delay
  u32 Mask;   // the bits that are compared or written
  u32 LineNumber;
  CUDL_REGISTER_SCRIPT_LINE* Next;
};

struct CUDL_REGISTER_SCRIPT {
  CUDL_REGISTER_SCRIPT_LINE* First;
  CUDL_REGISTER_SCRIPT_LINE* Last;
};

// Appends a line to the node's script; 0 or AllocationFailed.
NAL_STATUS _CudlAddRegisterScriptNode(_ADAPTER_LIST* node, CUDL_SCRIPT_OPERATION operation,
                                      CUDL_REGISTER_TYPE type, u32 offset, u32 value, u32 mask,
                                      u32 lineNumber);
NAL_STATUS _CudlFreeRegisterScriptStructure(_ADAPTER_LIST* node);
// Runs the script up to the first compare that fails or cannot read, which gives RegisterTestFailed
// and is described through the pointers that are not null.
NAL_STATUS _CudlTestRegistersFromScriptStructure(_ADAPTER_LIST* node, u32* failingOffset, u32* readValue,
                                                 u32* failingLine);
// The same, but 1 for a node that is null or not open.
NAL_STATUS CudlTestRegistersFromScriptStructure(_ADAPTER_LIST* node, u32* failingOffset, u32* readValue,
                                                u32* failingLine);

// Both look at the low `width` bits only.
bool _CudlCompareBitsWithMask(u32 a, u32 b, u32 mask, u32 width);
u32 _CudlSetBitsWithMask(u32 current, u32 value, u32 mask, u32 width);
