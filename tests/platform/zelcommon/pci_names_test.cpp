// PCI names from a pci.ids of the test's own, seen in place of the system's in a child process.
#include <gmock/gmock.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/zelcommon/pci.h"
#include "platform/zelcommon/text.h"
#include "sim/machine.h"
#include "tests/support/scratch.h"

namespace {

constexpr const char* kSystemLists[] = {"/usr/share/misc/pci.ids", "/usr/share/hwdata/pci.ids",
                                        "/usr/share/pci.ids"};

// Runs `body` in a child that sees `list` as the system's pci.ids, and gives the child's exit
// status (1 when the sanitizers caught a signal), or 128 and the signal that ended it. The look-ups keep what
// they read for the life of a process, so each child starts with none.
template <typename Body>
int WithList(const std::string& list, Body body) {
  const pid_t child = fork();
  if (child == 0) {
    int status = 100;
    try {
      const sim::Machine machine{sim::MachineOptions{}};
      const char* system = nullptr;
      for (const char* path : kSystemLists) {
        if (system == nullptr && std::filesystem::exists(path)) system = path;
      }
      support::WriteFile("/tmp/pci.ids", list);
      if (system != nullptr && mount("/tmp/pci.ids", system, nullptr, MS_BIND, nullptr) == 0) status = body();
    } catch (...) {
    }
    _exit(status);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(PciNames, ALookUpSurvivesTheListBeingCutShortAfterTheFirst) {
  // Long enough that the later vendor lies many pages beyond the first.
  std::string list = "1111  First Maker\n\t0001  First Model\n";
  for (int vendor = 0x2000; vendor < 0x6000; ++vendor) {
    list += strprintf("%04x  Maker %d\n\t0001  Model\n", vendor, vendor);
  }
  list += "7777  Last Maker\n\t0002  Last Model\n";

  EXPECT_EQ(
      WithList(list,
               [] {
                 std::string name;
                 if (!kovGetPCIDeviceName(name, 0x1111, 0x0001, 0, 0) || name != "First Maker First Model")
                   return 10;
                 if (truncate("/tmp/pci.ids", 0) != 0) return 11;
                 // Read before the file was cut, so still known.
                 if (!kovGetPCIDeviceName(name, 0x7777, 0x0002, 0, 0) || name != "Last Maker Last Model")
                   return 12;
                 return 0;
               }),
      0);
}

}  // namespace
