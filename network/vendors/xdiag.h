// The external loopback of Broadcom adapters outside the BCM57 family, through the program ./xdiag.
#pragma once

#include <string>

#include "network/vendors/netmapi.h"

// The program needs the diagnostic drivers in place of bnx2, so every use of it takes all of bnx2's
// adapters off the operating system for a while.
class Xdiag : public NetMAPI {
 public:
  using NetMAPI::NetMAPI;

  void Initialize() override {}
  void Uninitialize() override {}
  // Runs the external loopback whatever the id. Fails with "Loopback test failed", or with a
  // MachineError for a program or working file that could not be used.
  void RunDiagnostics(unsigned short testId, unsigned short& result) override;

  // Throws MachineError(kExecutableNotFound, "./NAME.ko") when the working folder lacks one of the
  // diagnostic drivers. Changes nothing, so it comes before the swap.
  static void RequireModuleFiles();

  // Swap the drivers; true when the wanted one is loaded afterwards.
  bool SuspendDriver();
  static bool ResumeDriver();

  // Finds the adapter in the program's listing and stores its NIC id, silicon revision, number and
  // firmware revision in the device. `mac` is twelve digits.
  bool AddXdiagInfo(NetworkDevice* device, const std::string& mac);

  // True when the program's test of that code passed on the adapter with that number.
  bool exec_xdiag(const std::string& testCode, const std::string& xdiagId);

 private:
  bool SuspendWithOneRetry(int pauseMs);

  // What the module tools said when the last suspend left the diagnostic driver unloaded, which then
  // ended the run; empty after a suspend that worked.
  std::string unloaded_;
};
