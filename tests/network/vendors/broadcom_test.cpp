// The self-tests that go through Broadcom's management library.
#include <sys/inotify.h>
#include <sys/stat.h>

#include "platform/zelcommon/files.h"
#include "sim/hardware/clock.h"
#include "tests/network/vendors/vendormachine.h"

namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::IsSupersetOf;
using testing::Not;

TEST(Broadcom, EachSelfTestPassesOnASoundAdapterAndNamesItsFailureOnAFaultyOne) {
  // Texts are compared exactly, including the double space in the EEPROM detail. Different tests
  // may share a message, as the memory and FIFO tests do.
  const struct {
    const char *test, *message, *detail;
  } kRows[] = {
      {"MACRegTest", "Register test failed", "Register test failed"},
      {"MIIRegTest", "MII register test failed", "MII register test failed"},
      {"EEPROMTest", "EEPROM test failed", "EEPROM of the NIC is  corrupted"},
      {"IntMemTest", "Internal memory test failed", "Memory test failed"},
      {"InterruptTest", "Interrupt test failed", "Test interrupt failed"},
      {"MacLoopbackTest", "Loopback test failed", "loopback test failed"},
      {"PhyLoopbackTest", "Loopback test failed", "loopback test failed"},
      {"CPUTest", "CPU test failed", "CPU test failed"},
      {"NicFIFOTest", "Internal memory test failed", "Memory test failed"},
  };
  VendorMachine bench({kBnx2Adapter});
  for (const auto& row : kRows) {
    // The sound run comes first on the same bench, so a failure in the second can only stem from
    // the flag.
    bench.Broadcom().failsTests = false;
    EXPECT_THAT(bench.Run(row.test), Passed()) << row.test;
    bench.Broadcom().failsTests = true;
    EXPECT_THAT(bench.Run(row.test), FailedWith(row.message, row.detail)) << row.test;
  }
}

TEST(Broadcom, ARefusedLibraryCallFailsTheTestAndLeavesNothingOpen) {
  const struct {
    const char *function, *test, *message;
  } kRows[] = {
      {"BmapiGetHandleByServiceName", "EEPROMTest", "Could not get device handle using BMAPI"},
      {"BmapiInitDiag", "EEPROMTest", "Could not initialize BMAPI diag"},
      {"BmapiSuspendDriverEx", "MACRegTest", "Unable to suspend driver"},
      {"BmapiResumeDriverEx", "InterruptTest", "Unable to resume driver"},
      {"BmapiGetBRCMNicInfoEx", "NicLinkTest", "Unable to get nic physical characteristics"},
  };
  VendorMachine bench({kBnx2Adapter});
  // The self-tests are offered only if the library answers during identification, so this has to
  // happen before any call is refused.
  bench.component.Identify();
  for (const auto& row : kRows) {
    // The assignment replaces the refusal of the row before, so just one function refuses at a
    // time.
    bench.Broadcom().refusals = {{row.function, 28}};
    EXPECT_THAT(bench.Run(row.test), FailedWith(row.message, "Failed to communicate with driver"));
  }
}

TEST(Broadcom, ADriverThatDoesNotResumeIsTriedAgainWithABoundedWaitForTheLink) {
  VendorMachine bench({kBnx2Adapter});
  bench.component.Identify();
  bench.Broadcom().refusals = {{"BmapiResumeDriverEx", 74}};
  const sim::u64 start = sim::Now();
  bench.component.Run("eth0", "MACRegTest");
  // Measured on the simulated clock over the whole run, retries included; the division drops the
  // fraction of a second.
  EXPECT_EQ((sim::Now() - start) / 1000000, 35);
  // Nothing here lifts the refusal, and still the adapter must not be left in diagnostic mode.
  EXPECT_FALSE(bench.Broadcom().inDiagnosticMode);
}

TEST(Broadcom, AnAdapterThatTheLibraryDoesNotKnowGetsAnErrorAndNoSelfTests) {
  for (const std::string& adapter : {kBnx2Adapter, kTg3Adapter}) {
    VendorMachine bench({adapter});
    bench.Broadcom().refusals = {{"BmapiGetHandleByServiceName", 36}};
    EXPECT_THAT(bench.component.Device("eth0").GetXmlString(),
                HasSubstr("Could not get device handle using BMAPI"));
    EXPECT_THAT(bench.component.TestNames("eth0"), Not(Contains("MACRegTest")));
    // Closing succeeds only while the library is open, so success here would mean that the queries
    // above did not close it themselves.
    EXPECT_NE(BmapiUninitialize(), kBmapiOk) << "the library was left open";
  }
}

TEST(Broadcom, LinkAndSpeedAreThoseThatTheLibraryReports) {
  VendorMachine bench({kBnx2Adapter});
  EXPECT_THAT(bench.Run("NicLinkTest"), Passed());
  EXPECT_THAT(bench.Run("NicSpeedTest", {{"Speed", "1000"}}), Passed());
  // Without a parameter the test expects 10, which the adapter's 1000 does not meet.
  EXPECT_THAT(bench.Run("NicSpeedTest"),
              FailedWith("Specified speed did not match actual speed", "Expected=10 , Actual=1000"));
  // The sum is 4294968296, which is 2^32 + 1000. Cut to 32 bits it would equal the real speed and
  // the test would pass by mistake.
  for (const char* speed : {"2G", "2147483647+2147483647+1002"}) {
    EXPECT_THAT(
        bench.Run("NicSpeedTest", {{"Speed", speed}}),
        FailedWith("Parameter outside acceptable range",
                   std::string("You entered ") + speed + ", please enter a value between 10 and 10000"))
        << speed << " leaves 32 bits (the sum would wrap to 1000)";
  }

  // A speed that the test cannot interpret and a missing link give the same message here; only
  // NicLinkTest tells them apart.
  bench.Broadcom().lineSpeed = 4;
  EXPECT_THAT(bench.Run("NicSpeedTest"), FailedWith("Unable to detect link speed"));
  bench.Broadcom().hasLink = false;
  EXPECT_THAT(bench.Run("NicSpeedTest"), FailedWith("Unable to detect link speed"));
  EXPECT_THAT(bench.Run("NicLinkTest"), FailedWith("Did not detect an active link"));
}

TEST(Broadcom, OutsideTheFactoryTheExternalLoopbackGoesToTheLibrary) {
  VendorMachine bench({kBnx2Adapter + ",plug=0"});
  bench.component.Identify();
  // Removed after identification, so the variable is looked at when the test runs.
  unsetenv("ZEL_FACTORY");
  EXPECT_THAT(bench.Run("ExtLoopbackTest"), FailedWith("Loopback test failed", "No link for loopback test"));
  // An empty log shows that no command was run on the machine and the verdict came by way of the
  // library.
  EXPECT_THAT(bench.machine.CommandLog(), testing::IsEmpty());
}

TEST(Broadcom, MarkerFilesChooseBetweenTheBusTestsAndTheLinkTests) {
  VendorMachine bench({kBnx2Adapter});
  // The marker has to exist before the first question for test names, which is when the adapter
  // gets identified.
  sim::WriteFile("/root/extloopbacktest", "");
  EXPECT_THAT(bench.component.TestNames("eth0"), Not(Contains("NicLinkTest")));
  for (const char* test : {"PCIEBusTest", "NvramChecksumTest", "MacLoopbackTest"}) {
    EXPECT_THAT(bench.Run(test), Passed()) << test;
  }

  // The first marker is still there, but it does not count when the library cannot tell the kind
  // of adapter, and the link tests come back.
  bench.Broadcom().refusals = {{"BmapiGetPhyNic", 28}};
  bench.component.Identify();
  EXPECT_THAT(bench.component.TestNames("eth0"), Contains("NicLinkTest")) << "the kind is unknown";

  bench.Broadcom().refusals.clear();
  // Both markers now exist, and this one outweighs the other. The refusal is lifted first, or the
  // link tests would appear for the reason checked above.
  sim::WriteFile("/tmp/bnx2.log", "");
  bench.component.Identify();
  EXPECT_THAT(bench.component.TestNames("eth0"), IsSupersetOf({"NicLinkTest", "NicSpeedTest"}));
  EXPECT_THAT(bench.component.TestNames("eth0"), Not(Contains("PCIEBusTest")));
}

// A marker is only looked at. A FIFO under its name, through a link too, is never opened: an opening
// would release whoever waits at its other end.
TEST(Broadcom, MarkerFilesAreLookedAtAndNeverOpened) {
  VendorMachine bench({kBnx2Adapter});
  sim::WriteFile("/root/extloopbacktest", "");
  ASSERT_EQ(mkfifo("/tmp/fifo", 0600), 0);
  std::filesystem::create_symlink("/tmp/fifo", "/tmp/bnx2.log");
  // Non-blocking, so that the read at the end returns -1 at once when nothing has happened instead
  // of waiting for an event.
  const FileDescriptor watch(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  // The watch must stand before identification, since inotify reports only what happens
  // afterwards. It sits on the FIFO itself, so an opening through the link is seen too.
  ASSERT_GE(inotify_add_watch(watch.Get(), "/tmp/fifo", IN_OPEN), 0);

  bench.component.Identify();
  EXPECT_THAT(bench.component.TestNames("eth0"), IsSupersetOf({"NicLinkTest", "NicSpeedTest"}));
  // Room for one event with the longest possible name, aligned as the event structure requires; a
  // smaller buffer would make read fail and hide an event.
  alignas(inotify_event) char events[sizeof(inotify_event) + NAME_MAX + 1];
  EXPECT_EQ(read(watch.Get(), events, sizeof events), -1) << "the FIFO was opened";
}

TEST(Broadcom, IdentificationTakesTheRevisionsFromTheLibrary) {
  const struct {
    // The first adapters report the second word of the boot code, and the driver's version if
    // there is just one word; 14e4:1657 keeps the whole text. In the full field 16 characters
    // count: "bc 0123456789abc" leaves "0123456789abc". A PXE code that is not text becomes
    // "unavailable".
    const char *adapter, *bootCode, *pxeCode, *firmware, *pxe;
  } kRows[] = {
      {"14e4:1639", "5709 v7.4.1", "PXE 4", "v7.4.1", "PXE 4"},
      {"14e4:164e", "bc 0123456789abcdef", "\x01", "0123456789abc", "unavailable"},  // a full field
      {"14e4:164e", "oneword", "PXE 4", sim::kFirmwareVersion, "PXE 4"},
      {"14e4:1657", "5719 v1.2", "PXE 4", "5719 v1.2", "PXE 4"},
      {"14e4:1648", "5704 v3.2", "PXE 4", sim::kFirmwareVersion, ""},  // the BCM57 family is not asked
  };
  for (const auto& row : kRows) {
    VendorMachine bench({row.adapter});
    sim::WriteFile("/root/extloopbacktest", "");
    bench.Broadcom().bootCode = row.bootCode;
    bench.Broadcom().pxeCode = row.pxeCode;
    EXPECT_EQ(bench.component.Device("eth0").GetProperty("FWRev"), row.firmware);
    EXPECT_EQ(bench.component.Device("eth0").GetProperty("PXERev"), row.pxe);
    // The ASF revision is present exactly where a PXE entry is expected, even an "unavailable"
    // one, and empty for the adapter that is not asked.
    EXPECT_EQ(bench.component.Device("eth0").GetProperty("ASFRev"), *row.pxe != '\0' ? "ASF 2.0.6" : "");
  }
}

TEST(Broadcom, FirmwareMustBeEqualOrHoldFourCharactersOrMore) {
  VendorMachine bench({kBnx2Adapter});
  bench.Broadcom().bootCode = "bc 5.2.3";
  EXPECT_THAT(bench.Run("NicFirmwareTest", {{"Firmware", "bc 5.2.3"}}), Passed());
  // Four characters found anywhere in the version are enough. The three of "5.2" are found as
  // well, but so short a text has to equal the whole version.
  EXPECT_THAT(bench.Run("NicFirmwareTest", {{"Firmware", "5.2."}}), Passed());
  EXPECT_THAT(bench.Run("NicFirmwareTest", {{"Firmware", "5.2"}}),
              FailedWith("NIC Firmware did not match",
                         "expected firmware version=5.2, actual firmware version=bc 5.2.3"));
}

TEST(Broadcom, TheLedTestPassesOnlyOnTheRightCount) {
  VendorMachine bench({kBnx2Adapter});
  int blinks = 0;
  int miscount = 0;
  bench.Broadcom().blink = [&](int count) { blinks = count; };
  // Plays the operator. A prompt before any blinking is answered with 0, which lets the test go
  // on; a prompt after it gets the count, which is reset for the next run. Other events are left
  // unanswered.
  bench.component.OnEvent([&](const XmlObject& event) -> std::optional<int> {
    if (event.GetTag() != "diagPrompt") return std::nullopt;
    return blinks == 0 ? 0 : std::exchange(blinks, 0) + miscount;
  });
  // Repeated so that the answer is checked against whatever count each run blinks.
  for (int run = 0; run < 30; ++run) EXPECT_THAT(bench.Run("LEDTest"), Passed());
  miscount = 1;
  EXPECT_THAT(bench.Run("LEDTest"), FailedWith("Operator response did not match actual number of blinks"));

  // The handler is taken away before the fixed answer is set. The answer 1 to the first prompt
  // cancels, and since the run before reset the count, 0 at the end shows that nothing blinked.
  bench.component.OnEvent({});
  bench.component.AnswerPrompts({1});
  EXPECT_THAT(bench.Run("LEDTest"), FailedWith("User canceled the test"));
  EXPECT_EQ(blinks, 0);
}

TEST(Broadcom, SelfTestsAndTheirParametersSurviveTheComponentFile) {
  const sim::Machine machine({kBnx2Adapter});
  const support::Attributes settings = {{"persistentFilename", "component.dat"}};
  // This component is a temporary and is gone at the end of the statement, so the next one can
  // know the adapter only from the file.
  support::Component(settings).Identify();

  support::Component reloaded(settings);
  // Run without identifying again; the speed of 1000 passes only if the parameter was restored
  // along with the test.
  EXPECT_THAT(reloaded.Session().RunTest("eth0", "NicSpeedTest", {{"Speed", "1000"}}), Passed());
  machine.adapter<sim::BroadcomAdapter>().library_view().failsTests = true;
  EXPECT_THAT(reloaded.Session().RunTest("eth0", "CPUTest"), FailedWith("CPU test failed"));
}

TEST(BroadcomStandIn, RefusesCallsOutOfOrderAndAdaptersThatAreNotSimulated) {
  uint32_t handle = 0;
  EXPECT_EQ(BmapiGetHandleByServiceName("eth0", &handle), 39);
  ASSERT_EQ(BmapiInitialize(), kBmapiOk);
  // The library is open, but no machine exists yet, so the name is unknown. The same call succeeds
  // once the adapter is there.
  EXPECT_EQ(BmapiGetHandleByServiceName("eth0", &handle), 36);

  const sim::Machine machine({kBnx2Adapter});
  ASSERT_EQ(BmapiGetHandleByServiceName("eth0", &handle), kBmapiOk);
  // A self-test before BmapiInitDiag gets another code than after it, and a handle that was never
  // given out gets a third.
  EXPECT_EQ(BmapiTestASF(handle), 79);
  ASSERT_EQ(BmapiInitDiag(handle), kBmapiOk);
  EXPECT_EQ(BmapiTestASF(handle), 64);
  EXPECT_EQ(BmapiTestASF(handle + 1), 4);
  // The library's state is shared by the whole process; left open, it would upset later tests that
  // expect it closed.
  EXPECT_EQ(BmapiUninitialize(), kBmapiOk);
}

}  // namespace
