// The xdiag back-end.
#include "network/vendors/xdiag.h"

#include <cstdio>
#include <sstream>

#include "framework/scopeexit.h"
#include "network/networkdevice.h"
#include "network/vendors/command.h"
#include "platform/zelcommon/errors.h"
#include "platform/zelcommon/timing.h"
#include "platform/zelcommon/trace.h"

namespace {

// Runs the external loopback by swapping bnx2 for the diagnostic drivers, once for each use of the
// program: AddXdiagInfo reads the listing and stores the adapter's number in the device, then
// exec_xdiag tests the adapter of that number. Each puts bnx2 back through a ScopeExit once its
// suspend has worked. The listing must come first, since the test takes its number from the
// device. SuspendDriver leaves the tools' words in unloaded_, which RunDiagnostics adds to the
// final error.
constexpr char kProgram[] = "./xdiag";
constexpr char kExternalLoopbackCode[] = "D3";
// In the order in which they are loaded.
constexpr const char* kDiagnosticModules[] = {"bxbdrv.ko", "b06kdiag.ko"};
constexpr size_t kLongestSiliconRevision = 15;
constexpr size_t kLongestFirmwareRevision = 31;

// The line is "NUMBER:NICID:REVISION ... MAC FIRMWARE ...". Changes nothing when a field is missing.
bool StoreListingLine(const std::string& line, const std::string& mac, NetworkDevice& device) {
  dbgprintf("%s\n", line.c_str());
  std::istringstream head(line);
  int number = 0;
  std::string silicon;
  // A line that starts with "2:164c:A2 " gives number 2 and silicon 164c:A2, as reading a number
  // stops at the colon and reading a text stops at white space.
  if (!(head >> number) || number < 0 || head.get() != ':' || !(head >> silicon)) return false;
  const size_t colon = silicon.find(':');
  if (colon == std::string::npos || silicon.size() > kLongestSiliconRevision) return false;

  // The caller has already found mac in the line; without it, find would give npos and substr
  // would throw.
  std::istringstream tail(line.substr(line.find(mac)));
  std::string address;
  std::string firmware;
  if (!(tail >> address >> firmware) || firmware.size() > kLongestFirmwareRevision) return false;

  // Every check is behind us, so a refused line leaves the device as it was. The NIC id is the
  // part before the colon, 164c, while the revision keeps both parts, 164c:A2.
  device.SetNicId(silicon.substr(0, colon));
  device.SetSiliconRev(silicon);
  device.SetXdiagMap(std::to_string(number));
  device.SetFWRev(firmware);
  dbgprintf("The MAC Address is %s\n", address.c_str());
  dbgprintf("The Silicon Version is %s\n", silicon.c_str());
  dbgprintf("The NIC ID is %s\n", device.GetNicId().c_str());
  dbgprintf("The FW Revision is  %s\n", firmware.c_str());
  dbgprintf("The Xdiag ID of the NIC is %s\n", device.GetXdiagMap().c_str());
  return true;
}

}  // namespace

void Xdiag::RequireModuleFiles() { RequireVendorFiles(kDiagnosticModules); }

// The tools' own results say little (a module may be absent or loaded already): only lsmod counts.
bool Xdiag::SuspendDriver() {
  dbgprintf("Hello from Xdiag::SuspendDriver()\n");
  ModuleTools tools;
  tools.Run({"rmmod", "bnx2"});
  for (const char* module : kDiagnosticModules) tools.Run({"insmod", module});
  tools.Run({"mknod", "/dev/bcm_diag", "c", "240", "0"});
  const bool loaded = tools.IsModuleLoaded("b06kdiag");
  unloaded_ = loaded ? "" : tools.Said();
  return loaded;
}

// The resume in between takes the diagnostic drivers out again before the second try. When that
// try fails too, nothing is resumed here: that is left to RunDiagnostics.
bool Xdiag::SuspendWithOneRetry(int pauseMs) {
  if (SuspendDriver()) return true;
  ResumeDriver();
  SleepMS(pauseMs);
  return SuspendDriver();
}

bool Xdiag::ResumeDriver() {
  dbgprintf("Hello from Xdiag::ResumeDriver()\n");
  dbgprintf("System calls to resume drivers\n");
  // b06kdiag goes before bxbdrv, the reverse of the order of loading, since rmmod refuses a module
  // that another one uses.
  for (const char* module : {"b06kdiag", "bxbdrv", "bnx2"}) RunCommand({"rmmod", module});
  RunCommand({"modprobe", "bnx2"});
  return IsModuleLoaded("bnx2");
}

bool Xdiag::AddXdiagInfo(NetworkDevice* device, const std::string& mac) {
  dbgprintf("Hello from Xdiag::AddXdiagInfo()\n");
  if (mac.empty() || !SuspendWithOneRetry(1000)) return false;
  // Set up only after a suspend that worked. It is declared before the working files, so bnx2
  // comes back after their destructors have run.
  const ScopeExit resume([] { ResumeDriver(); });

  const WorkingFile listing("/tmp/mac.txt");
  const WorkingFile errors("/tmp/mac.err");

  bool found = false;
  for (const std::string& line :
       RunVendorProgram({kProgram, "-ver"}, {.output = &listing, .errors = &errors}).Lines()) {
    if (line.find(mac) == std::string::npos) continue;
    found = StoreListingLine(line, mac, *device);
    // Only the first line with the address counts, even when its fields cannot be read.
    break;
  }
  SleepMS(3000);
  return found;
}

bool Xdiag::exec_xdiag(const std::string& testCode, const std::string& xdiagId) {
  dbgprintf("Hello from Xdiag::exec_xdiag()\n");
  dbgprintf("The Test ID passed to Xdiag is %s on Xdiag ID %s!!!\n", testCode.c_str(), xdiagId.c_str());
  if (!SuspendWithOneRetry(3000)) return false;
  const ScopeExit resume([] { ResumeDriver(); });

  const CommandResult run = RunVendorProgram({kProgram, "-t", "abcd", "-T", testCode, "-c", xdiagId});
  dbgprintf("D3: xdiag returned: %d\n", run.exitCode.value_or(-1));
  // Either word anywhere in the output means failure; the search is case-sensitive.
  return run.Reported() && run.output.find("failed") == std::string::npos &&
         run.output.find("Invalid") == std::string::npos;
}

void Xdiag::RunDiagnostics(unsigned short /*testId*/, unsigned short& /*result*/) {
  dbgprintf("Hello from Xdiag::RunDiagnostics()\n");
  NetworkDevice* device = GetNetworkDevice();
  const std::string mac = WithoutDashes(device->GetMacAddress());
  dbgprintf("This is the Mac Address %s\n", mac.c_str());

  try {
    if (AddXdiagInfo(device, mac)) {
      dbgprintf("About to make Xdiag/ethtool calls on %s with XdiagID as %s\n",
                device->GetInterface().c_str(), device->GetXdiagMap().c_str());
      if (exec_xdiag(kExternalLoopbackCode, device->GetXdiagMap())) {
        dbgprintf("Test Call with Xdiag/ethtool Succeeded!!!\n");
        return;
      }
      ResumeDriver();
    } else {
      dbgprintf("Getting info from Xdiag Failed! \n");
    }
  } catch (...) {
    // A program or working file that could not be used: bnx2 is resumed as after a failed test.
    ResumeDriver();
    throw;
  }
  // Needed when both tries to suspend failed: the ScopeExit that resumes is not set up then.
  ResumeDriver();
  throw ZelError("Loopback test failed", unloaded_);
}
