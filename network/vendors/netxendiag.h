// The self-tests of NetXen adapters, through the program ./nxudiag.
#pragma once

#include <string>

#include "framework/export.h"
#include "network/vendors/netmapi.h"

class NetXenDiag : public NetMAPI {
 public:
  using NetMAPI::NetMAPI;

  void Initialize() override {}
  void Uninitialize() override {}
  // An id for which the program has no test passes.
  void RunDiagnostics(unsigned short testId, unsigned short& result) override;

  // Brings the interface up and leaves it so. True when the program reported the section as passed.
  static bool Exec_nxudiag(const std::string& interfaceName, const char* option, const char* section);
};

// Exported for hosts that look for it. Does nothing and returns 0.
extern "C" LANPROBE_EXPORT int exp_spawnl(...);
