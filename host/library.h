// The component's library, loaded at run time.
#pragma once

#include <memory>
#include <string>

#include "include/lanprobe.h"

namespace host {

// Its members are the ten exported functions, valid for as long as the object lives.
class Library {
  struct Unload {
    void operator()(void* handle) const;
  };
  std::unique_ptr<void, Unload> handle_;

 public:
  // Throws std::runtime_error when the file cannot be loaded or lacks a function.
  explicit Library(const std::string& path);

  decltype(&::InitializeTCTranslator) InitializeTCTranslator;
  decltype(&::SetDataRepositoryProvider) SetDataRepositoryProvider;
  decltype(&::Initialize) Initialize;
  decltype(&::Uninitialize) Uninitialize;
  decltype(&::IsInitialized) IsInitialized;
  decltype(&::SetCallback) SetCallback;
  decltype(&::ExecuteXMLCommand) ExecuteXMLCommand;
  decltype(&::FreeLastSetCallbackResult) FreeLastSetCallbackResult;
  decltype(&::FreeLastExecuteXMLCommandResult) FreeLastExecuteXMLCommandResult;
  decltype(&::CreateTestComponentFailureLogFile) CreateTestComponentFailureLogFile;
};

}  // namespace host
