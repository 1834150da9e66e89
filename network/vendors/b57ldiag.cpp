// The b57ldiag back-end.
#include "network/vendors/b57ldiag.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "network/networkdevice.h"
#include "network/vendors/command.h"
#include "platform/zelcommon/errors.h"
#include "platform/zelcommon/text.h"
#include "platform/zelcommon/trace.h"

namespace {

constexpr char kProgram32[] = "./b57ldiagi";
constexpr char kProgram64[] = "./b57ldiagi64";
constexpr const char* kDiagnosticModules[] = {"tg3d.ko"};

bool MentionsFailure(std::string output) {
  std::transform(output.begin(), output.end(), output.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return output.find("failed") != std::string::npos;
}

}  // namespace

void B57ldiag::RequireModuleFiles() { RequireVendorFiles(kDiagnosticModules); }

// The tools' own results say little (a module may be absent or loaded already): only lsmod counts.
bool B57ldiag::SuspendDriver() {
  ModuleTools tools;
  tools.Run({"rmmod", "tg3"});
  for (const char* module : kDiagnosticModules) tools.Run({"insmod", module});
  if (!tools.IsModuleLoaded("tg3d")) {
    dbgprintf("insmod tg3d.ko failed \n");
    unloaded_ = tools.Said();
    return false;
  }
  unloaded_.clear();
  dbgprintf("insmod tg3d.ko succeeded \n");
  BringInterfaceUp(GetNetworkDevice()->GetInterface());
  return true;
}

bool B57ldiag::ResumeDriver() {
  RunCommand({"rmmod", "tg3d"});
  RunCommand({"modprobe", "tg3"});
  if (!IsModuleLoaded("tg3")) {
    dbgprintf("Resuming tg3 driver got failed \n");
    return false;
  }
  BringInterfaceUp(GetNetworkDevice()->GetInterface());
  dbgprintf("tg3 driver resumed successfully \n");
  return true;
}

bool B57ldiag::AddB57ldiagInfo() {
  NetworkDevice* device = GetNetworkDevice();
  if (device == nullptr) return false;
  const std::string mac = WithoutDashes(device->GetMacAddress());
  dbgprintf("Macaddress = %s \n", mac.c_str());
  if (mac.empty()) return false;

  const WorkingFile input("/tmp/_b57ldiagi_verinput", "quit\n");
  const WorkingFile output("/tmp/_b57ldiagi_veroutput");
  const WorkingFile errors("/tmp/_b57ldiagi_vererr");
  bool found = false;
  for (const std::string& line : RunVendorProgram({kProgram32}, {&input, &output, &errors}).Lines()) {
    // Without a port number the script would test whichever port is the program's default.
    if (line.find(mac) == std::string::npos || std::isalnum(static_cast<unsigned char>(line[0])) == 0)
      continue;
    dbgprintf("%s\n", line.c_str());
    dbgprintf("Port ID = %c \n", line[0]);
    device->SetNicId(line.substr(0, 1));
    dbgprintf("The NIC ID = %s \n", device->GetNicId().c_str());
    found = true;
  }
  return found;
}

bool B57ldiag::IsLinux32() {
  const std::string output = RunCommand({"uname", "-m"}).output;
  const std::string machine = output.substr(0, output.find('\n'));
  return machine == "i686" || machine == "i586" || machine == "i486" || machine == "i386";
}

bool B57ldiag::exec_B57ldiag() {
  if (!SuspendDriver()) {
    ResumeDriver();
    return false;
  }
  if (!AddB57ldiagInfo()) return false;

  const WorkingFile script(
      "/tmp/_vizeduzev_b57ldiag_test",
      strprintf("device %s \npkttest -e -n10\nA\nq\n", GetNetworkDevice()->GetNicId().c_str()));
  const char* program = IsLinux32() ? kProgram32 : kProgram64;
  const CommandResult run = RunVendorProgram({program}, {.input = &script});
  ResumeDriver();
  if (run.exitCode) dbgprintf("Exit code for the command %s:\n-%d-\n", program, *run.exitCode);
  return run.Reported() && !MentionsFailure(run.output);
}

void B57ldiag::RunDiagnostics(unsigned short /*testId*/, unsigned short& /*result*/) {
  dbgprintf("B57ldiag::RunDiagnostics started !!!\n");
  try {
    if (exec_B57ldiag()) {
      dbgprintf("B57ldiag::RunDiagnostics Succeeded!!!\n");
      return;
    }
    ResumeDriver();
  } catch (const MachineError&) {
    ResumeDriver();
    throw;
  } catch (const std::exception& error) {
    dbgprintf("%s\n", error.what());
  }
  ResumeDriver();
  throw ZelError("Loopback test failed", unloaded_);
}
