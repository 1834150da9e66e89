// The component's library, loaded at run time.
#include "host/library.h"

#include <dlfcn.h>

#include <stdexcept>

namespace host {

// The unique_ptr calls this only for a handle that is not null.
void Library::Unload::operator()(void* handle) const { dlclose(handle); }

// RTLD_NOW resolves the library's undefined functions here, so a missing one fails the load and
// not a later call.
Library::Library(const std::string& path) : handle_(dlopen(path.c_str(), RTLD_NOW)) {
  if (!handle_) throw std::runtime_error(dlerror());
  // The type to cast to is deduced from the member passed in. A throw from here still unloads the
  // library, since handle_ is already constructed.
  const auto find = [&]<class Function>(Function& function, const char* name) {
    function = reinterpret_cast<Function>(dlsym(handle_.get(), name));
    if (function == nullptr) throw std::runtime_error(path + " has no function " + name);
  };
  find(InitializeTCTranslator, "InitializeTCTranslator");
  find(SetDataRepositoryProvider, "SetDataRepositoryProvider");
  find(Initialize, "Initialize");
  find(Uninitialize, "Uninitialize");
  find(IsInitialized, "IsInitialized");
  find(SetCallback, "SetCallback");
  find(ExecuteXMLCommand, "ExecuteXMLCommand");
  find(FreeLastSetCallbackResult, "FreeLastSetCallbackResult");
  find(FreeLastExecuteXMLCommandResult, "FreeLastExecuteXMLCommandResult");
  find(CreateTestComponentFailureLogFile, "CreateTestComponentFailureLogFile");
}

}  // namespace host
