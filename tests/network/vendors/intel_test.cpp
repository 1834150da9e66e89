// What the Intel back-end adds to the Intel diagnostics: the choice of the adapter, and the errors.
#include "tests/network/vendors/vendormachine.h"

namespace {

using testing::IsEmpty;

// Both ports sit at 03:00 and differ only in the function, 0 or 1. bench.Run goes to the adapter
// listed last, here the sound one; eth0 is the first and has the fault. A choice by device ID
// alone could not tell them apart.
TEST(IntelBackEnd, TestsThePortAtTheDevicesLocation) {
  VendorMachine bench({"8086:105e,pci=03:00.0,fault=eeprom-checksum", "8086:105e,pci=03:00.1,name=enp3s0f1"});
  EXPECT_THAT(bench.Run("EEPROMTest"), Passed());
  EXPECT_THAT(bench.component.Run("eth0", "EEPROMTest"), FailedWith("Intel NIC EEPROM test failed"));
}

TEST(IntelBackEnd, ATestWithoutDmaMemoryFailsSayingSo) {
  const std::pair<const char*, const char*> kRows[] = {
      {"MACRegTest", "Intel NIC Register test failed"},
      {"ExtLoopbackTest", "Intel NIC Loopback test failed"},
  };
  for (const auto& [test, message] : kRows) {
    // New for each row, so that the refused allocation meets the test of that row and no other.
    VendorMachine bench({"8086:105e"});
    bench.machine.driver().FailAllocations(1);
    EXPECT_THAT(bench.Run(test), FailedWith(message, "Resource allocation failed")) << test;
    EXPECT_THAT(bench.machine.driver().Leftovers(), IsEmpty());
  }
}

TEST(IntelBackEnd, SaysWhyNoTestCouldRunAndLeavesNothingInTheDriver) {
  constexpr char kNoLibrary[] = "Could not initialize Intel Library";
  // insmod is tried twice, with the bare file name and then in the folder of installed modules;
  // the detail keeps both complaints in that order, joined by semicolons.
  const std::string noModule =
      std::string("Access Denied; insmod: iqvlinux.ko: No such file or directory; insmod: ") +
      sim::kInstalledModulesFolder + "/iqvlinux.ko: No such file or directory";
  const struct {
    const char* adapter;
    void (*prepare)(sim::Machine&);
    std::string message, detail;
  } kRows[] = {
      {"8086:105e", [](sim::Machine& machine) { machine.RemoveModuleFile("iqvlinux"); }, kNoLibrary,
       noModule},
      {"8086:105e", [](sim::Machine& machine) { machine.driver().set_version("2.0"); }, kNoLibrary,
       "IOCTL to driver failed"},
      {"8086:105e",
       [](sim::Machine& machine) { machine.driver().ClaimForOtherUser(machine.adapter().address()); },
       "Could not initialize Network Adapter through IntelMAPI", "Adapter is already in use"},
      {"8086:1572", [](sim::Machine&) {}, "Could not find network Adapter through IntelMAPI", ""},
  };
  for (const auto& row : kRows) {
    VendorMachine bench({row.adapter});
    row.prepare(bench.machine);
    EXPECT_THAT(bench.Run("MACRegTest"), FailedWith(row.message, row.detail));
    // However far the start got, the run has to undo it: nothing left in the driver, the module
    // unloaded and the interface up again.
    EXPECT_THAT(bench.machine.driver().Leftovers(), IsEmpty());
    EXPECT_FALSE(bench.machine.IsModuleLoaded("iqvlinux"));
    EXPECT_TRUE(bench.machine.IsInterfaceUp("eth0"));
  }
}

}  // namespace
