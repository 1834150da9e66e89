// The NetXen back-end.
#include "network/vendors/netxendiag.h"

#include <unistd.h>

#include "network/networkdevice.h"
#include "network/vendors/command.h"
#include "platform/zelcommon/errors.h"
#include "platform/zelcommon/trace.h"

namespace {

// Maps a test id to a command-line option of ./nxudiag, runs the program on the adapter's
// interface and judges the test by the text that it prints. RunDiagnostics picks the row and turns
// a false from Exec_nxudiag into a ZelError; Exec_nxudiag does the run and the search. Failure
// travels by exception alone, since the result parameter is left untouched.
constexpr char kProgram[] = "./nxudiag";
constexpr char kInputPath[] = "/tmp/input";
constexpr char kOutputPath[] = "/tmp/output";
constexpr char kNotFound[] = "NetXen Executable not found";

struct NetXenTest {
  MAPITestId id;
  const char* option;
  const char* section;
  const char* failure;
};

constexpr NetXenTest kTests[] = {
    {kMacRegisterTest, "-R", "Control Registers", "NetXen MAC Register test failed"},
    {kEepromTest, "-F", "FLASH/NVRAM", "NetXen EEPROM test failed"},
    {kInterruptTest, "-H", "Hardware", "NetXen Interrupt test failed"},
    {kExternalLoopbackTest, "-E", "External Loopback", "NetXen External loopback test failed"},
};

}  // namespace

void NetXenDiag::RunDiagnostics(unsigned short testId, unsigned short& /*result*/) {
  // Checked before the id is looked up, so a missing program is an error even for an id without a
  // row.
  if (!IsVendorFile(kProgram)) throw MachineError(kNotFound, kProgram);
  const std::string interfaceName = GetNetworkDevice()->GetInterface();
  dbgprintf("NetXen interface %s\n", interfaceName.c_str());

  const NetXenTest* test = FindTestRow(kTests, testId);
  if (test == nullptr) {
    dbgprintf("Unsupported NetXen test %u\n", testId);
  } else if (!Exec_nxudiag(interfaceName, test->option, test->section)) {
    throw ZelError(test->failure);
  }
}

bool NetXenDiag::Exec_nxudiag(const std::string& interfaceName, const char* option, const char* section) {
  if (!BringInterfaceUp(interfaceName)) return false;

  const WorkingFile input(kInputPath, "yes");
  const WorkingFile output(kOutputPath);
  const CommandResult run =
      RunVendorProgram({kProgram, "-i", interfaceName, option}, {&input, &output}, kNotFound);
  if (!run.Succeeded()) return false;  // The files stay, for a look at what went wrong.

  unlink(kInputPath);
  unlink(kOutputPath);
  for (const std::string& line : run.Lines()) {
    dbgprintf("%s\n", line.c_str());
    // The verdict must stand on the same line as the section's title. A titled line without PASSED
    // does not end the search: a later line with both still passes.
    if (line.find(section) == std::string::npos) continue;
    if (line.find("PASSED") != std::string::npos) return true;
    dbgprintf("%s did not pass on this line\n", section);
  }
  return false;
}

int exp_spawnl(...) { return 0; }
