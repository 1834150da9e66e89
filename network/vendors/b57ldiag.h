// The external loopback of Broadcom's BCM57 family, through the programs ./b57ldiagi and ./b57ldiagi64.
#pragma once

#include <string>

#include "network/vendors/netmapi.h"

// The programs need the diagnostic driver tg3d in place of tg3, so a run takes all of tg3's adapters
// off the operating system for a while.
class B57ldiag : public NetMAPI {
 public:
  using NetMAPI::NetMAPI;

  void Initialize() override {}
  void Uninitialize() override {}
  // Runs the external loopback whatever the id. Every failure is "Loopback test failed", but for a
  // program or working file that could not be used (MachineError).
  void RunDiagnostics(unsigned short testId, unsigned short& result) override;

  // Throws MachineError(kExecutableNotFound, "./tg3d.ko") when the working folder lacks the diagnostic
  // driver. Changes nothing, so it comes before the swap.
  static void RequireModuleFiles();

  // Swap the drivers; true when the wanted one is loaded afterwards. The interface is then brought up.
  bool SuspendDriver();
  bool ResumeDriver();

  // Stores the program's port number for the adapter as the device's NIC id; false when the program
  // lists no such adapter. Needs the diagnostic driver.
  bool AddB57ldiagInfo();

  static bool IsLinux32();

  // True when the test passed. After a failure the diagnostic driver may still be loaded.
  bool exec_B57ldiag();

 private:
  // What the module tools said when the last suspend left the diagnostic driver unloaded, which then
  // ended the run; empty after a suspend that worked.
  std::string unloaded_;
};
