// Shared libraries loaded at run time.
#pragma once

#include <string>

// The handle that names no library.
inline constexpr void* DLIB_NONE = nullptr;

// DLIB_NONE on failure, with the loader's reason in the debug trace.
void* OpenDynamicLib(const char* path);

// Null when the library has no such symbol.
void* GetFnAddress(void* handle, const char* name);

// 0 on success.
int CloseDynamicLib(void* handle);

// The short name: "/usr/lib/libfoo.so.6" gives "foo".
std::string GetLibName(const char* path);
