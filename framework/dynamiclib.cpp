// Shared libraries loaded at run time.
#include "framework/dynamiclib.h"

#include <dlfcn.h>

#include <string_view>

#include "framework/fileutil.h"
#include "platform/zelcommon/trace.h"

void* const DLIB_NONE = nullptr;

void* OpenDynamicLib(const char* path) {
  // With lazy binding, a function that cannot be resolved shows up at its first call rather than
  // here.
  void* handle = dlopen(path, RTLD_LAZY);
  if (handle == DLIB_NONE) dbgprintf("%s\n", dlerror());
  return handle;
}

void* GetFnAddress(void* handle, const char* name) { return dlsym(handle, name); }

int CloseDynamicLib(void* handle) { return dlclose(handle); }

std::string GetLibName(const char* path) {
  constexpr std::string_view kPrefix = "lib";
  std::string name = BaseName(path);
  if (name.starts_with(kPrefix)) name.erase(0, kPrefix.size());
  // Without ".so" the search gives npos, and substr then keeps the whole name.
  return name.substr(0, name.find(".so"));
}
