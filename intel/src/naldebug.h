// The masked debug print of the Intel layers. The mask starts at 0, so nothing is written until
// somebody pushes one.
#pragma once

#include <cstdio>

#include "intel/src/naltypes.h"

// The categories of traces.
inline constexpr u32 NAL_DBG_GENERAL = 0x1;
inline constexpr u32 NAL_DBG_REGISTER_READ = 0x2;
inline constexpr u32 NAL_DBG_REGISTER_WRITE = 0x4;
inline constexpr u32 NAL_DBG_SHARED_CODE = 0x40;
inline constexpr u32 NAL_DBG_INIT = 0x200;
inline constexpr u32 NAL_DBG_RELEASE = 0x400;
inline constexpr u32 NAL_DBG_OS_INTERFACE = 0x4000;
inline constexpr u32 NAL_DBG_ENTRY = 0x10000;
inline constexpr u32 NAL_DBG_DIRECT_MAPPING = 0x20000;
inline constexpr u32 NAL_DBG_EEPROM = 0x40000;
inline constexpr u32 NAL_DBG_FLASH = 0x80000;
inline constexpr u32 NAL_DBG_DIAGNOSTICS = 0x100000;
inline constexpr u32 NAL_DBG_DRIVER_MAPPING = 0x200000;
inline constexpr u32 NAL_DBG_ERROR = 0x800000;

// Writes a trace of at most 511 characters when `mask` and the current mask share a bit: to the
// debug log file if one is open, else to /var/log/iqvlinux.log. Always 0.
[[gnu::format(printf, 2, 3)]] NAL_STATUS NalMaskedDebugPrint(u32 mask, const char* format, ...);

// The same in the category NAL_DBG_GENERAL.
[[gnu::format(printf, 1, 2)]] NAL_STATUS NalDebugPrint(const char* format, ...);

// Makes `mask` current; DebugStackFull after 255 pushes.
NAL_STATUS NalDebugPrintPushMask(u32 mask);

// Goes back to the previous mask, if any, and returns the one that was current.
u32 NalDebugPrintPopMask();

// Pushes `mask` (with `merge`, together with the current one) only if the current mask has every
// bit of `required`, and then stores the stack index that the matching pop takes.
NAL_STATUS NalDebugPrintCheckAndPushMask(u32 required, u32 mask, u32* index, bool merge);

// Pops if entry `index` is still on the stack and has every bit of `required`; otherwise 0.
u32 NalDebugPrintCheckAndPopMask(u32 required, u32 index);

// The debug log file, or null, and 1 while traces go to it. Whoever debugs may open one here and
// set the flag; NalExitOs closes the file when the flag is set.
extern std::FILE* Global_DebugFilePointer;
extern u8 Global_FileDebugPrintEnabled;

// Closes the debug log file if one is open, and turns file logging off. Always 0.
NAL_STATUS NalDebugPrintCloseFile();

// Appends `text` to /var/log/iqvlinux.log as one line; a line that cannot be written is lost.
NAL_STATUS _NalDebugPrintToDebugger(const char* text);
