// Which network tests an adapter gets, and what the host learns of them.
#include "sim/machine.h"
#include "tests/network/stack/outcome.h"
#include "tests/support/planted.h"
#include "tests/support/scratch.h"

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsSupersetOf;

std::vector<std::string> ParametersOf(const XmlObject& parent, const std::string& test) {
  std::vector<std::string> parameters;
  for (const XmlObject& parameter : parent.FindFirstMatch("test", "@name='" + test + "'")->Objects()) {
    parameters.push_back(parameter.GetAttributeValue("name") + "=" +
                         parameter.GetAttributeValue("defaultValue"));
  }
  return parameters;
}

TEST(Attachment, TestsThatSendNeedAnAddressAndTheFactory) {
  const sim::Machine machine({"15b3:1003", "15b3:1003,ip=none"});
  support::Component component;
  EXPECT_THAT(component.TestNames("eth0"),
              ElementsAre("pingTest", "WOLTest", "heartbeatTest", "FileTransferTest", "MACaddrVerifyTest",
                          "linkTest", "speedTest", "MACBadAddrTest", "MACRangeTest", "dupMacTest"));
  EXPECT_THAT(component.TestNames("eth1"), ElementsAre("MACaddrVerifyTest", "linkTest", "speedTest",
                                                       "MACBadAddrTest", "MACRangeTest", "dupMacTest"));

  const auto catalogSize = [&] {
    return XmlObject(component.Execute("<catalog/>")).FindMatchingObjects("test").size();
  };
  EXPECT_EQ(catalogSize(), 10u);
  const support::ScopedVariable field("ZEL_FACTORY", "0");
  EXPECT_EQ(catalogSize(), 6u);
}

TEST(Attachment, EachMakersSelfTestsFollowInTheirOrder) {
  const sim::Machine machine({"14e4:1639", "8086:105e", "4040:0100"});
  support::Component component;
  const auto selfTests = [&](const char* device) {
    std::string names;
    for (const std::string& name : component.TestNames(device))
      names = name == "dupMacTest" ? "" : names + name + ' ';
    return names;
  };
  EXPECT_EQ(selfTests("eth0"),
            "MACRegTest MIIRegTest EEPROMTest IntMemTest InterruptTest MacLoopbackTest PhyLoopbackTest "
            "ExtLoopbackTest LEDTest NicFIFOTest NicFirmwareTest NicLinkTest NicSpeedTest CPUTest ");
  EXPECT_EQ(selfTests("eth1"),
            "MACRegTest InterruptTest PhyLoopbackTest ExtLoopbackTest NicFIFOTest EEPROMTest ");
  EXPECT_EQ(selfTests("eth2"), "MACRegTest InterruptTest EEPROMTest ExtLoopbackTest ");
}

TEST(Attachment, SkipListTakesTestsFromTheAdaptersThatItNames) {
  const sim::Machine machine({"8086:105e", "14e4:1659", "15b3:1003"});
  const std::vector<std::string> intel = support::Component().TestNames("eth0");
  const std::vector<std::string> broadcom = support::Component().TestNames("eth1");
  ASSERT_THAT(intel, IsSupersetOf({"MACRangeTest", "ExtLoopbackTest"}));
  ASSERT_THAT(broadcom, IsSupersetOf({"ExtLoopbackTest", "LEDTest"}));
  const auto without = [](std::vector<std::string> names, std::initializer_list<const char*> skipped) {
    for (const char* name : skipped) std::erase(names, name);
    return names;
  };

  sim::WriteFile("./nwtestskip.xml", R"(<NetworkAdapterTests>
      <Type><Name>82571EB</Name><MacRangeCheckTest>No</MacRangeCheckTest><ExtLoopbackTest>No</ExtLoopbackTest></Type>
      <Type><Name>BCM5721</Name><LEDTest>No</LEDTest><ExtLoopbackTest>Yes</ExtLoopbackTest></Type>
    </NetworkAdapterTests>)");
  support::Component component;

  EXPECT_EQ(component.TestNames("eth0"), without(intel, {"MACRangeTest", "ExtLoopbackTest"}));
  EXPECT_EQ(component.TestNames("eth1"), without(broadcom, {"LEDTest"}));
  EXPECT_THAT(component.TestNames("eth2"), Contains("MACRangeTest"));
  sim::WriteFile("./macrange.xml", "<maclist><mac>00-1B-21</mac></maclist>");
  EXPECT_TRUE(component.Session().RunTest("eth2", "MACRangeTest").Passed());
  EXPECT_FALSE(component.Session().RunTest("eth0", "MACRangeTest").Passed());
}

TEST(Attachment, PlantedSkipListSkipsNothing) {
  const sim::Machine machine({"15b3:1003"});
  const std::string list =
      "<NetworkAdapterTests><Type><Name/><MacRangeCheckTest>No</MacRangeCheckTest></Type></"
      "NetworkAdapterTests>";
  for (const support::Plant plant : support::ForeignPlants()) {
    const support::PlantedName planted("nwtestskip.xml", plant, list);
    const support::Deadline deadline(60);
    EXPECT_THAT(support::Component().TestNames("eth0"), Contains("MACRangeTest")) << planted.Describe();
    EXPECT_TRUE(planted.LeadsWhereItDid()) << planted.Describe();
  }
  sim::WriteFile("./nwtestskip.xml", list);
  EXPECT_THAT(support::Component().TestNames("eth0"), testing::Not(Contains("MACRangeTest")));
}

TEST(Attachment, SkipListKeptAsTheSitesOwnLinkSkips) {
  const sim::Machine machine({"15b3:1003"});
  const support::PlantedName planted("nwtestskip.xml", support::Plant::kLink,
                                     "<NetworkAdapterTests><Type><Name/><MacRangeCheckTest>No</"
                                     "MacRangeCheckTest></Type></NetworkAdapterTests>");
  EXPECT_THAT(support::Component().TestNames("eth0"), testing::Not(Contains("MACRangeTest")));
}

TEST(Attachment, CatalogOffersParametersWithTheirDefaults) {
  const sim::Machine machine({"15b3:1003"});
  const auto parameters = [](const char* test) {
    return ParametersOf(support::Component().Identify(), test);
  };

  EXPECT_THAT(parameters("heartbeatTest"), ElementsAre("retries=1", "timeout=30"));
  EXPECT_THAT(
      parameters("FileTransferTest"),
      ElementsAre("retries=1", testing::StartsWith("serverIPAddress="), "dataFilePath=/fileshare/QVO.DAT",
                  "crcFilePath=/fileshare/QVO.CRC.TXT", "timeout=5"));
  EXPECT_THAT(parameters("pingTest"),
              ElementsAre("retries=1", "timeout=5", "remoteIP=0.0.0.0", "dhcpPing=0"));

  sim::WriteFile("/etc/resolv.conf", "nameserver 1.1.1.3\n");
  EXPECT_THAT(parameters("pingTest"), Contains("remoteIP=1.1.1.3"));
  sim::WriteFile("/etc/dhcpc/dhcpcd-eth0.info", "IPADDR=10.77.0.2\nGATEWAY=1.1.1.2\nDHCPSID=1.1.1.1\n");
  EXPECT_THAT(parameters("pingTest"), Contains("remoteIP=1.1.1.1"));
}

TEST(Attachment, ReloadedComponentRunsTheStoredTests) {
  const sim::Machine machine({"15b3:1003"});
  const support::Attributes stored = {{"persistentFilename", "component.bin"}};
  support::Component(stored).Identify();

  support::Component reloaded(stored);
  EXPECT_TRUE(reloaded.Session().RunTest("eth0", "pingTest", {{"remoteIP", "10.77.0.1"}}).Passed());
  EXPECT_TRUE(reloaded.Session().RunTest("eth0", "dupMacTest").Passed());
  EXPECT_EQ(reloaded.Session().RunTest("eth0", "WOLTest").message, "WOL server not found");
}

}  // namespace
