// What the vendors' back-ends do that no attached test asks of them, or that no answer shows.
#include <gmock/gmock.h>

#include <memory>

#include "network/networkdevice.h"
#include "network/vendors/bmapibackend.h"
#include "network/vendors/bmapierrors.h"
#include "network/vendors/broadcomqueries.h"
#include "network/vendors/intelmapi.h"
#include "network/vendors/netxendiag.h"
#include "network/vendors/selftests.h"
#include "network/vendors/xdiag.h"
#include "platform/zelcommon/errors.h"
#include "sim/machine.h"
#include "sim/models/broadcom/broadcom_adapter.h"

namespace {

TEST(BackEnds, TheLibraryRunsTheAsfTestAndTheProgramsSkipWhatTheyLack) {
  const sim::Machine machine({"14e4:1639"});
  NetworkDevice device("eth0");
  device.SetInterface("eth0");
  unsigned short result = 0;

  BMAPI library(&device);
  library.Initialize();
  EXPECT_NO_THROW(library.RunDiagnostics(kAsfTest, result));
  machine.adapter<sim::BroadcomAdapter>().library_view().failsTests = true;
  EXPECT_THROW(library.RunDiagnostics(kAsfTest, result), ZelError);
  library.Uninitialize();

  EXPECT_NO_THROW(NetXenDiag(&device).RunDiagnostics(kAsfTest, result));
  EXPECT_THAT(machine.CommandLog(), testing::IsEmpty());

  EXPECT_FALSE(IsBCM5700MountPoint());
  sim::WriteFile("/tmp/bcm5700.log", "");
  EXPECT_TRUE(IsBCM5700MountPoint());
}

TEST(BackEnds, IntelOpensOnlyTheAdapterAtTheDevicesPlaceAndSkipsATestThatItLacks) {
  sim::Machine machine({"8086:1229,pci=03:00.0"});
  NetworkDevice device("eth0");
  device.SetBus("3rd");
  unsigned short result = 0;

  IntelMAPI backEnd(&device);
  backEnd.Initialize();
  EXPECT_NO_THROW(backEnd.RunDiagnostics(kSpeedTest, result));
  device.SetFunc("1");
  EXPECT_THROW(backEnd.RunDiagnostics(kSpeedTest, result), ZelError);
  backEnd.Uninitialize();
  EXPECT_THAT(machine.driver().Leftovers(), testing::IsEmpty());
  EXPECT_TRUE(machine.IsInterfaceUp("eth0"));
}

TEST(BackEnds, NoSelfTestPassesOnAnotherMakersAdapter) {
  NetworkDevice device("eth0");
  device.SetManufacturer("Mellanox");
  const std::unique_ptr<::Test> test(NewSelfTest(kEepromTest, &device));
  EXPECT_THROW(test->DoRun(XmlObject()), ZelError);
}

TEST(BackEnds, XdiagsListingFillsTheDevicesProperties) {
  const sim::Machine machine({"14e4:1639", "14e4:1639,mac=02:00:00:00:00:AB"});
  NetworkDevice device("eth1");
  Xdiag backEnd(&device);
  ASSERT_TRUE(backEnd.AddXdiagInfo(&device, "0200000000AB"));
  EXPECT_EQ(device.GetXdiagMap(), "1");
  EXPECT_EQ(device.GetNicId(), "5709");
  EXPECT_EQ(device.GetSiliconRev(), "5709:C0");
  EXPECT_EQ(device.GetFWRev(), "5.2.3");
}

TEST(BackEnds, BroadcomStatusesHaveTheLibrarysTextsAndAnUnknownOneIsUndefined) {
  InitializeBmapiErrorMessages();
  InitializeBmapiErrorMessages();
  const std::pair<unsigned int, const char*> kRows[] = {
      {0, "BMAPI OK"},
      {42,
       "Applications submit  duplicate physical NIC in  team configuration when  calling BmapiApplyLBFOCfg"},
      {131, "the driver is not supported"},
      {132, "Undefined"},
      {199, "Undefined"},
      {212, "Undefined"},
      {228, "invalid ASF mailbox number"},
      {229, "Undefined"},
      {0xFFFFFFFF, "Undefined"},
  };
  for (const auto& [status, text] : kRows) EXPECT_EQ(FindBmapiErrorMessage(status), text) << status;
}

TEST(BackEnds, AHandleThatTheLibraryRefusesIsNotWritten) {
  const sim::Machine machine({"14e4:1639"});
  InitializeBmapiErrorMessages();
  const BmapiUse library;
  ASSERT_TRUE(library.Started());
  unsigned int handle = 77;
  try {
    GetDeviceHandle("eth9", &handle);
    ADD_FAILURE() << "an interface that is not Broadcom's got a handle";
  } catch (const ZelError& error) {
    EXPECT_STREQ(error.what(), "Could not get device handle using BMAPI");
    EXPECT_EQ(error.GetDetail(), "The NIC is not supported");
  }
  EXPECT_EQ(handle, 77u);
  GetDeviceHandle("eth0", &handle);
  EXPECT_NE(handle, 77u);
}

}  // namespace
