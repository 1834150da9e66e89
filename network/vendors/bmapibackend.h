// The self-tests and revisions of Broadcom adapters, through Broadcom's management library.
#pragma once

#include "network/vendors/netmapi.h"

class BMAPI : public NetMAPI {
 public:
  using NetMAPI::NetMAPI;

  void Initialize() override;
  void Uninitialize() override;
  // Leaves diagnostic mode, and resumes a driver that it suspended, on every path. An id for which the
  // library has no test only enters and leaves diagnostic mode.
  void RunDiagnostics(unsigned short testId, unsigned short& result) override;

  // These two need no Initialize.
  bool IsBCM57Family() const;
  // Stores the firmware, boot-code and ASF revisions that the library can tell in the device. Throws
  // ZelError when the library does not know the adapter.
  void AddBmapiInfo();

  // Throws ZelError.
  static void SuspendDriver(unsigned int handle);
  // Resumes the driver and waits for the link, 6 to 35 seconds. Never fails.
  static void ResumeDriver(unsigned int handle);

 private:
  static void TraceVersion();
};
