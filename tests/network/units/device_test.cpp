// The copies of the network device and its tests, its skip list, and the raw interface socket.
#include <gmock/gmock.h>

#include "network/networkdevice.h"
#include "network/rawsocket.h"
#include "network/stack/pingtest.h"
#include "network/stack/woltest.h"
#include "platform/zelcommon/trace.h"
#include "sim/machine.h"

namespace {

template <class T>
void StoreAndLoad(const T& from, T& to) {
  optstream out("stored");
  (out << from).close();
  iptstream in("stored");
  (in >> to).close();
}

std::string RevisionsOf(NetworkDevice& device) {
  const XmlObject xml(device.ID(false));
  std::string revisions;
  for (const char* name : {"FWRev", "PXERev", "ASFRev", "NicId", "SiliconRev", "XdiagMap"}) {
    revisions += xml.GetProperty(name) + ',';
  }
  return revisions;
}

TEST(NetworkDevice, CopyAndFileKeepWhatVendorsLearnedButForBootCodeAndAsf) {
  const sim::Machine machine{sim::MachineOptions{}};
  NetworkDevice device("eth"), loaded;
  device.SetFWRev("fw");
  device.SetPXECodeRev("pxe");
  device.SetASFRev("asf");
  device.SetNicId("id");
  device.SetSiliconRev("B0");
  device.SetXdiagMap("2");
  StoreAndLoad(device, loaded);

  EXPECT_EQ(RevisionsOf(device), "fw,pxe,asf,id,B0,2,");
  EXPECT_EQ(RevisionsOf(*Clone(device)), "fw,,,id,B0,2,");
  EXPECT_EQ(RevisionsOf(loaded), "fw,,,id,B0,2,");
}

TEST(NetworkTest, CopyAndFileKeepTheLastTimeoutAndARunWithoutAdapterFails) {
  const sim::Machine machine{sim::MachineOptions{}};
  const auto storedBytes = [](const NetCableTest& test) {
    NetCableTest loaded;
    StoreAndLoad(test, loaded);
    StoreAndLoad(loaded, loaded);  // The file now holds what was read back.
    return ReadWholeFile("stored").value_or("");
  };
  NetCableTest test;
  EXPECT_THAT(storedBytes(test), testing::HasSubstr(std::string("\5\0\0\0", 4)));

  EXPECT_EQ(test.GetNetworkDevice(), nullptr);
  EXPECT_THROW(test.DoRun(XmlObject("<runTest timeout='" + std::to_string(0x64636261) + "s'/>")), ZelError);
  EXPECT_THAT(storedBytes(*Clone(test)), testing::HasSubstr("abcd"));
}

TEST(NetworkTest, CopyOfTheWakeOnLanTestKeepsItsAdapterAndCatalogEntry) {
  NetworkDevice device("eth0");
  const NICWolTest test(&device);
  const auto copy = Clone(test);
  EXPECT_EQ(copy->GetNetworkDevice(), &device);
  EXPECT_EQ(copy->GetXmlString(), test.GetXmlString());
}

TEST(SkipList, EveryEntryWhoseNameIsInTheDescriptionAppliesInTheFactory) {
  const std::string types = R"(
      <Type><LEDTest>No</LEDTest></Type>
      <Type><Name>82571</Name><ExtLoopbackTest>No</ExtLoopbackTest><LEDTest>no</LEDTest></Type>
      <Type><Name>Intel</Name><MacRangeCheckTest>No</MacRangeCheckTest><ExtLoopbackTest>Yes</ExtLoopbackTest></Type>
      <Type><Name>NetXtreme</Name><LEDTest>No</LEDTest></Type>)";
  const auto skipped = [](const std::string& description) {
    NetworkDevice device;
    device.SetDescription(description);
    bool range = true, loopback = true, led = true;
    device.CheckTestsToSkip(range, loopback, led);
    return std::string(range ? "range " : "") + (loopback ? "loopback " : "") + (led ? "led " : "");
  };
  const sim::Machine machine{sim::MachineOptions{}};
  EXPECT_EQ(skipped("Intel 82571EB"), "");

  sim::WriteFile("./nwtestskip.xml", "<Other>" + types + "</Other>");
  EXPECT_EQ(skipped("Intel 82571EB"), "");

  sim::WriteFile("./nwtestskip.xml", "<NetworkAdapterTests>" + types + "</NetworkAdapterTests>");
  EXPECT_EQ(skipped("Intel 82571EB"), "range loopback ");
  EXPECT_EQ(skipped("NetXtreme"), "led ");
  EXPECT_EQ(skipped("Mellanox"), "");

  unsetenv("ZEL_FACTORY");
  EXPECT_EQ(skipped("Intel 82571EB"), "");
}

TEST(RawSocket, AnswersForItsInterfaceAndFailsForAnother) {
  const sim::Machine machine({"15b3:1003,name=fifteen-letters,mac=00:1b:21:0a:0b:fc,ip=10.1.2.3"});
  RawSocket socket;
  ASSERT_GE(socket.Open(AF_INET, SOCK_DGRAM, 0), 0);
  EXPECT_STREQ(socket.SetName("fifteen-letters-and-more"), "fifteen-letters");

  std::string mac, ip;
  EXPECT_EQ(socket.GetHardwareAddress(mac), 1);
  EXPECT_EQ(socket.GetIPAddress(ip), 1);
  EXPECT_EQ(socket.GetMTU(), 1500);
  EXPECT_TRUE(socket.GetFlags() & IFF_UP);
  EXPECT_EQ(socket.GetMetric(), 0);
  EXPECT_EQ(socket.GetMap().irq, 0);

  socket.SetName("absent");
  EXPECT_EQ(socket.GetHardwareAddress(mac), 0);
  EXPECT_EQ(socket.GetIPAddress(ip), 0);
  EXPECT_EQ(socket.GetMTU(), 0);
  EXPECT_EQ(socket.GetFlags(), RawSocket::kNoFlags);
  EXPECT_EQ(mac + ' ' + ip, "00-1B-21-0A-0B-FC 10.1.2.3");

  EnableDebugOutput(true);
  testing::internal::CaptureStderr();
  socket.DumpFlags();
  EnableDebugOutput(false);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Broadcast\nMulticast\nRunning\nUP\n");

  socket.SetName("lo");
  EXPECT_EQ(socket.Close(), 0);
  EXPECT_EQ(socket.GetMTU(), 0);
}

}  // namespace
