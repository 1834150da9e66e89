// Shared libraries loaded at run time.
#pragma once

#include <string>

#include "framework/export.h"

// The handle that names no library.
extern LANPROBE_EXPORT void* const DLIB_NONE;

// DLIB_NONE on failure, with the loader's reason in the debug trace.
LANPROBE_EXPORT void* OpenDynamicLib(const char* path);

// Null when the library has no such symbol.
LANPROBE_EXPORT void* GetFnAddress(void* handle, const char* name);

// 0 on success.
LANPROBE_EXPORT int CloseDynamicLib(void* handle);

// The short name: "/usr/lib/libfoo.so.6" gives "foo".
LANPROBE_EXPORT std::string GetLibName(const char* path);
