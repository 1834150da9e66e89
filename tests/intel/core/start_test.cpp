// Starting and stopping the access core, its statuses and its traces.
#include <sched.h>
#include <sys/personality.h>
#include <sys/utsname.h>

#include <filesystem>
#include <fstream>

#include "intel/src/linux/library/linuxmemory.h"
#include "tests/intel/core/testfamily.h"

namespace inteltest {
namespace {

std::ptrdiff_t CountDescriptors() {
  const std::filesystem::directory_iterator descriptors("/proc/self/fd");
  return std::distance(begin(descriptors), end(descriptors));
}

std::string LoadCommand() {
  utsname system{};
  uname(&system);
  return std::string("insmod /lib/modules/") + system.release + "/kernel/drivers/net/iqvlinux.ko";
}

TEST(Start, LoadsTheDriverAndTheLastStopUnloadsIt) {
  TestMachine machine;
  {
    const AccessLayer layer(machine);
    EXPECT_EQ(Text(layer.status()), kPassed);
    EXPECT_TRUE(machine.IsModuleLoaded("iqvlinux"));
    EXPECT_EQ(Text(NalInitializeOs()), kPassed) << "a second start, which must not count twice";
  }
  EXPECT_FALSE(machine.IsModuleLoaded("iqvlinux"));
  EXPECT_FALSE(std::filesystem::exists("/dev/nal"));
  EXPECT_THAT(machine.CommandLog(),
              testing::ElementsAre(LoadCommand(), "mknod /dev/nal c 243 0", "rmmod iqvlinux"));
}

TEST(Start, MakesTheNodeOfADriverThatIsLoadedWithoutOne) {
  TestMachine machine;
  machine.driver().AddOtherUser();
  ASSERT_EQ(Text(AccessLayer(machine).status()), kPassed);
  ASSERT_TRUE(std::filesystem::remove("/dev/nal"));
  const std::vector<std::string> before = machine.CommandLog();
  EXPECT_EQ(Text(AccessLayer(machine).status()), kPassed);
  const std::vector<std::string> log = machine.CommandLog();
  EXPECT_THAT(std::vector(log.begin() + static_cast<std::ptrdiff_t>(before.size()), log.end()),
              testing::ElementsAre(LoadCommand(), "mknod /dev/nal c 243 0"))
      << "the load is tried, and refused, first";
}

TEST(Start, StopBesideAnotherUserKeepsTheDriverButClosesItsDescriptors) {
  TestMachine machine;
  machine.driver().AddOtherUser();
  const auto before = CountDescriptors();
  EXPECT_EQ(Text(AccessLayer(machine, AccessMode::kDirect).status()), kPassed);
  EXPECT_TRUE(machine.IsModuleLoaded("iqvlinux"));
  EXPECT_EQ(CountDescriptors(), before);
}

TEST(Start, ConnectsToALoadedDriverWithoutRunningAnything) {
  TestMachine machine;
  machine.driver().AddOtherUser();
  EXPECT_EQ(Text(AccessLayer(machine).status()), kPassed);
  ASSERT_TRUE(std::filesystem::exists("/dev/nal"));
  const std::vector<std::string> before = machine.CommandLog();
  EXPECT_EQ(Text(AccessLayer(machine).status()), kPassed);
  EXPECT_EQ(machine.CommandLog(), before);
}

TEST(Start, RefusesAnyOtherDriverVersion) {
  TestMachine machine;
  for (const char* version : {"1.1.0.9", "1.1.1.0-beta", ""}) {
    machine.driver().set_version(version);
    EXPECT_EQ(Text(AccessLayer(machine).status()), "IOCTL to driver failed") << version;
  }
}

TEST(Start, WithoutTheDriverFindsNothing) {
  TestMachine machine;
  machine.RemoveModuleFile("iqvlinux");
  EXPECT_EQ(Text(NalInitializeOs()), "Access Denied");
  _ADAPTER_LIST* list = nullptr;
  EXPECT_EQ(Text(CudlGenerateAdapterList(CUDL_SCAN_ALL, false, &list)), "Adapter list was not generated");
  EXPECT_EQ(Text(NalExitOs()), "Initialization Failed");
}

TEST(Start, RefusesAUserWhoIsNotRootAndRunsNothing) {
  TestMachine machine;
  const auto startAsNobody = [] {
    // In a user namespace without a mapping everybody is nobody.
    _exit(unshare(CLONE_NEWUSER) == 0 && NalInitializeOs() == AccessDenied() ? 0 : 1);
  };
  EXPECT_EXIT(startAsNobody(), testing::ExitedWithCode(0), "");
  EXPECT_THAT(machine.CommandLog(), testing::IsEmpty());
}

TEST(Start, RefusesAMachineThatIsNotX86_64AndRunsNothing) {
  TestMachine machine;
  const int previous = personality(PER_LINUX32);
  const NAL_STATUS status = NalInitializeOs();
  personality(previous);
  EXPECT_EQ(Text(status), "Incorrect OS");
  EXPECT_THAT(machine.CommandLog(), testing::IsEmpty());
}

TEST(Start, ChoosesDirectModeOnlyForExactlyOneAndOnlyUntilTheStop) {
  TestMachine machine;
  const struct {
    const char* setting;  // null: unset
    bool direct;
  } rows[] = {{"1", true}, {"0", false}, {"11", false}, {"1 ", false}, {"", false}, {nullptr, false}};
  for (const auto& row : rows) {
    if (row.setting != nullptr) {
      setenv("MAP_USER_MODE", row.setting, 1);
    } else {
      unsetenv("MAP_USER_MODE");
    }
    const std::string label = row.setting != nullptr ? row.setting : "unset";
    ASSERT_EQ(Text(NalInitializeOs()), kPassed) << label;
    EXPECT_EQ(Global_TryMapUserSpace, row.direct ? 1 : 0) << label;
    EXPECT_EQ(Global_CanMapUserSpace, row.direct ? 1 : 0) << label;
    EXPECT_EQ(NalCanMapMemoryToUserSpace(), row.direct) << label;
    NalExitOs();
    EXPECT_FALSE(NalCanMapMemoryToUserSpace()) << label;
  }
  EXPECT_THAT(machine.driver().Leftovers(), testing::IsEmpty());
}

TEST(Status, KeepsItsFirstTextUntilTheRegistryIsFull) {
  EXPECT_EQ(NalMakeCode(kInformation, kDiagnosticsLayer, 0, "nothing"), NAL_SUCCESS);
  EXPECT_EQ(FlashIdUnknown(), 0x086A200Eu);
  EXPECT_EQ(IoctlFailed(), 0xC86A2017u);
  EXPECT_EQ(Text(NalMakeCode(kError, kAdapterLayer, 0x2017, "another text")), "IOCTL to driver failed");

  const auto overfill = [] {
    for (u32 code = 1; code <= 1000; ++code) NalMakeCode(kError, 1, code, "filler");
    _exit(NalGetStatusCodeDescription(0xC86103E8) == nullptr && Text(0xC8610001) == "filler" ? 0 : 1);
  };
  EXPECT_EXIT(overfill(), testing::ExitedWithCode(0), "");
}

TEST(Trace, IsWrittenOnlyWhileItsMaskIsPushed) {
  TestMachine machine;
  u32 index = 0;
  NalDebugPrintCheckAndPushMask(NAL_DBG_FLASH, NAL_DBG_INIT, &index, true);
  NalMaskedDebugPrint(NAL_DBG_INIT, "before\n");
  NalDebugPrintCheckAndPushMask(0, NAL_DBG_INIT, &index, false);
  NalMaskedDebugPrint(NAL_DBG_INIT, "%s\n", "100%s; $(true)");
  NalMaskedDebugPrint(NAL_DBG_FLASH, "another category\n");
  EXPECT_EQ(NalDebugPrintCheckAndPopMask(0, index), NAL_DBG_INIT);
  NalMaskedDebugPrint(NAL_DBG_INIT, "after\n");

  std::ifstream log("/var/log/iqvlinux.log");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(log), {}), "100%s; $(true)\n");

  for (int i = 0; i < 255; ++i) ASSERT_EQ(NalDebugPrintPushMask(0), NAL_SUCCESS);
  EXPECT_EQ(Text(NalDebugPrintPushMask(0)), "Debug Stack Space Is Full");
  for (int i = 0; i < 255; ++i) NalDebugPrintPopMask();
}

TEST(Trace, GoesToAnOpenLogFileUntilTheStop) {
  TestMachine machine;
  {
    const AccessLayer layer(machine);
    Global_DebugFilePointer = std::fopen("debug.log", "w");
    Global_FileDebugPrintEnabled = 1;
    NalDebugPrintPushMask(NAL_DBG_GENERAL | NAL_DBG_DIAGNOSTICS);
    NalDebugPrint("%600s", "cut off");
    const CUDL_TXRX_PARAMETERS params{.PacketsToSend = 7};
    CudlDebugPrintTxrxParametersStructure(&params);
    NalDebugPrintPopMask();
  }
  std::ifstream log("debug.log");
  EXPECT_THAT(std::string(std::istreambuf_iterator<char>(log), {}),
              testing::AllOf(testing::StartsWith(std::string(511, ' ') + "Txrx"),
                             testing::HasSubstr("TxrxParameters->PacketsToSend = 7\n"),
                             testing::EndsWith("-------------Closing debuglog file-------------\n")));
}

}  // namespace
}  // namespace inteltest
