// The self-tests of Intel adapters, through the Intel diagnostics.
#pragma once

#include <cstdint>

#include "network/vendors/netmapi.h"

struct _ADAPTER_LIST;

class IntelMAPI : public NetMAPI {
 public:
  static constexpr uint32_t kNoNode = 0xFFFFFFFF;

  using NetMAPI::NetMAPI;

  // Start and stop the access layer, which loads and unloads its driver.
  void Initialize() override;
  void Uninitialize() override;
  // The adapter's interface is down while its test runs. An id without an Intel test passes.
  void RunDiagnostics(unsigned short testId, unsigned short& result) override;

  // Builds the list, which the caller frees whatever the result, and returns the index of the first
  // node with the device's bus, device and function, or kNoNode.
  uint32_t GenerateAdpaterNode(_ADAPTER_LIST** list) const;
};
