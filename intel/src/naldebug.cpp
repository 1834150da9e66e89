// The stack of debug masks, and writing a trace.
#include "intel/src/naldebug.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <string_view>

#include "intel/src/nalstatus.h"
#include "intel/src/nalutil.h"

namespace {

u32 Global_DebugPrintMask = 0;
std::array<u32, 256> Global_DebugMaskStack;
u32 Global_DebugMaskStackIndex = 0;
NAL_SPIN_LOCK Global_DebugSyncSpinLock = PTHREAD_MUTEX_INITIALIZER;

bool HasAll(u32 mask, u32 required) { return (mask & required) == required; }

void WriteTrace(const char* format, va_list arguments) {
  const NalLockGuard lock(&Global_DebugSyncSpinLock);
  char text[512];
  std::vsnprintf(text, sizeof text, format, arguments);
  if (Global_FileDebugPrintEnabled != 0 && Global_DebugFilePointer != nullptr) {
    std::fputs(text, Global_DebugFilePointer);
  } else {
    _NalDebugPrintToDebugger(text);
  }
}

}  // namespace

std::FILE* Global_DebugFilePointer = nullptr;
u8 Global_FileDebugPrintEnabled = 0;

NAL_STATUS NalMaskedDebugPrint(u32 mask, const char* format, ...) {
  if ((mask & Global_DebugPrintMask) == 0) return NAL_SUCCESS;
  va_list arguments;
  va_start(arguments, format);
  WriteTrace(format, arguments);
  va_end(arguments);
  return NAL_SUCCESS;
}

NAL_STATUS NalDebugPrint(const char* format, ...) {
  if ((NAL_DBG_GENERAL & Global_DebugPrintMask) == 0) return NAL_SUCCESS;
  va_list arguments;
  va_start(arguments, format);
  WriteTrace(format, arguments);
  va_end(arguments);
  return NAL_SUCCESS;
}

NAL_STATUS _NalDebugPrintToDebugger(const char* text) {
  std::string_view line = text;
  if (line.ends_with('\n')) line.remove_suffix(1);
  if (std::FILE* log = std::fopen("/var/log/iqvlinux.log", "ae")) {
    std::fprintf(log, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::fclose(log);
  }
  return NAL_SUCCESS;
}

NAL_STATUS NalDebugPrintCloseFile() {
  if (Global_DebugFilePointer != nullptr) {
    std::fputs("-------------Closing debuglog file-------------\n", Global_DebugFilePointer);
    std::fclose(std::exchange(Global_DebugFilePointer, nullptr));
  }
  Global_FileDebugPrintEnabled = 0;
  return NAL_SUCCESS;
}

NAL_STATUS NalDebugPrintPushMask(u32 mask) {
  if (Global_DebugMaskStackIndex + 1 == Global_DebugMaskStack.size()) return DebugStackFull();
  Global_DebugMaskStack[++Global_DebugMaskStackIndex] = mask;
  Global_DebugPrintMask = mask;
  return NAL_SUCCESS;
}

u32 NalDebugPrintPopMask() {
  if (Global_DebugMaskStackIndex == 0) return Global_DebugPrintMask;
  return std::exchange(Global_DebugPrintMask, Global_DebugMaskStack[--Global_DebugMaskStackIndex]);
}

NAL_STATUS NalDebugPrintCheckAndPushMask(u32 required, u32 mask, u32* index, bool merge) {
  if (index == nullptr) return NAL_INVALID_PARAMETER;
  if (!HasAll(Global_DebugPrintMask, required)) return NAL_SUCCESS;
  const NAL_STATUS status = NalDebugPrintPushMask(merge ? mask | Global_DebugPrintMask : mask);
  *index = Global_DebugMaskStackIndex;
  return status;
}

u32 NalDebugPrintCheckAndPopMask(u32 required, u32 index) {
  if (index > Global_DebugMaskStackIndex || !HasAll(Global_DebugMaskStack[index], required)) return 0;
  return NalDebugPrintPopMask();
}
