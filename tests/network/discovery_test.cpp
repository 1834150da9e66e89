// What `id` and `catalog` say of a simulated machine's adapters.
#include <gmock/gmock.h>
#include <sys/mount.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "sim/machine.h"
#include "tests/support/catalogs.h"
#include "tests/support/component.h"
#include "tests/support/program.h"

namespace {

using namespace std::string_literals;
using support::Attributes;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::IsSupersetOf;
using testing::Key;
using testing::Not;
using testing::Pair;

Attributes PropertiesOf(const XmlObject& device) {
  Attributes properties;
  for (const XmlObject* property : device.FindObjects("property")) {
    const std::string name = property->GetAttributeValue("name");
    EXPECT_TRUE(properties.emplace(name, property->GetAttributeValue("value")).second)
        << name << " is repeated";
  }
  return properties;
}

// The properties that a freshly loaded component finds.
Attributes Discover(const std::string& device) { return PropertiesOf(support::Component().Device(device)); }

auto Has(const Attributes& properties) { return IsSupersetOf(properties); }

// "name interface caption" of each device, in the order of the answer.
std::vector<std::string> Roster(const XmlObject& answer) {
  std::vector<std::string> roster;
  for (const XmlObject& device : answer.Objects()) {
    roster.push_back(device.GetAttributeValue("name") + ' ' + device.GetProperty("interface") + ' ' +
                     device.GetAttributeValue("caption"));
  }
  return roster;
}

void PatchConfigWord(const std::string& function, int offset, uint16_t value) {
  std::fstream config("/sys/bus/pci/devices/" + function + "/config");
  ASSERT_TRUE(config.seekp(offset).write(reinterpret_cast<const char*>(&value), sizeof value));
}

TEST(Discovery, AdapterShowsItsIdentityAndAddresses) {
  const sim::Machine machine(
      {"15b3:1003,pci=2a:00.1,subsystem=abcd:00ef,mac=02:c9:ff:80:0a:0b,ip=10.1.2.3", "1234:5678,ip=none"});
  support::Component component;

  const XmlObject& device = component.Device("eth0");
  EXPECT_EQ(device.GetAttributeValue("class"), "networkDevice");
  EXPECT_EQ(device.GetAttributeValue("category"), "Communication|Network Controller(s)");
  EXPECT_EQ(device.GetAttributeValue("description"), "Mellanox Technologies MT27500 Family [ConnectX-3]");
  EXPECT_THAT(PropertiesOf(device), Has({{"MAC_ADDR", "02-C9-FF-80-0A-0B"},
                                         {"ipAddress", "10.1.2.3"},
                                         {"Bus", "42"},
                                         {"Dev", "0"},
                                         {"Func", "1"},
                                         {"VenID", "15B3"},
                                         {"DevID", "1003"},
                                         {"SubVenID", "ABCD"},
                                         {"SubDevID", "00EF"},
                                         {"Manufacturer", "Mellanox"},
                                         {"FWRev", "5.2.3"},
                                         {"AdapterType", "Copper"},
                                         {"rx_crc_errors", "0"}}));

  const XmlObject& unknown = component.Device("eth1");
  EXPECT_EQ(unknown.GetAttributeValue("description"), "eth1");
  EXPECT_EQ(unknown.GetProperty("Manufacturer"), "ORVO");
  EXPECT_THAT(PropertiesOf(unknown), Not(Contains(Key("ipAddress"))));
}

TEST(Discovery, AdaptersAreAnsweredOnceInBusOrderHoweverOftenAsked) {
  const sim::Machine machine({"15b3:1003,pci=0a:00.0,name=eth7", "15b3:1003,pci=09:00.1,name=lan5",
                              "15b3:1003,pci=09:00.0,name=eth3,slot=4"});
  support::Component component;

  for (int round = 0; round < 2; ++round) {
    EXPECT_THAT(Roster(component.Identify()),
                ElementsAre("eth1 eth3 Network Controller 0, Slot 4",
                            "lan0 lan5 Network Controller 1, Slot 4", "eth0 eth7 Network Controller 2"));
  }
}

TEST(Discovery, CaptionsAreTranslatedAndAFaultyTranslationDoesNoHarm) {
  const sim::Machine machine({"15b3:1003"});
  const support::GermanCatalogs catalogs({
      {"lanprobe", R"(msgid "Network Controller" msgstr "Netzwerkkarte")"},
      {"qmr", R"(msgid "Network Controller %d" msgstr "%n%s")"},
  });
  const host::Library library(support::LibraryPath());
  library.InitializeTCTranslator(std::filesystem::current_path().c_str());

  EXPECT_THAT(Roster(support::Component().Identify()), ElementsAre("eth0 eth0 Netzwerkkarte 0"));
}

TEST(Discovery, VirtualInterfacesAreNoAdapters) {
  const sim::Machine machine{sim::MachineOptions{}};
  ASSERT_EQ(support::RunProgram({"ip", "link", "add", "type", "veth"}).status, 0);

  EXPECT_EQ(support::Component().Execute("<id/>"), "<idResult/>");
}

TEST(Discovery, EachCounterIsShownUnderItsOwnName) {
  const sim::Machine machine({"15b3:1003", "15b3:1003"});
  sim::WriteFile("./net/dev",
                 "title\ncompressed\n eth1: 101 102 103 104 105 106 107 108 109 110 111 112 113 114 115 116\n"
                 " eth0: 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n");
  ASSERT_EQ(mount("net", "/proc/net", nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);

  EXPECT_THAT(Discover("eth0"), Has({{"rx_bytes", "1"},
                                     {"rx_errors", "3"},
                                     {"rx_dropped", "4"},
                                     {"rx_fifo_errors", "5"},
                                     {"rx_frame_errors", "6"},
                                     {"rx_compressed", "7"},
                                     {"rx_multicast", "8"},
                                     {"tx_bytes", "9"},
                                     {"tx_packets", "10"},
                                     {"tx_errors", "11"},
                                     {"tx_dropped", "12"},
                                     {"tx_carrier_errors", "15"},
                                     {"tx_compressed", "16"}}));
  EXPECT_THAT(Discover("eth1"), Has({{"rx_bytes", "101"}, {"tx_packets", "110"}, {"tx_compressed", "116"}}));
  umount("/proc/net");
}

TEST(Discovery, LeaseOverridesConfigurationAndTheFirstLeaseFolderWins) {
  const sim::Machine machine({"15b3:1003,name=eth4"});
  sim::WriteFile("/etc/sysconfig/network-scripts/ifcfg-eth4",
                 "BROADCAST=1.0.0.255\nNETWORK=1.0.0.0\nNETMASK=255.0.0.0\nBOOTPROTO='dhcp'\nONBOOT="
                 "no\nIPADDR=1.0.0.9\n");
  sim::WriteFile("/etc/sysconfig/network", "GATEWAY=1.0.0.1\nHOSTNAME=old\nHOSTNAME=n\xFF<de\n");
  sim::WriteFile("/etc/resolv.conf",
                 "search x\nnameserver\nnameserver a\nnameserver b\nnameserver c\nnameserver d\n");
  EXPECT_THAT(Discover("eth4"), Has({{"ipAddress", "10.77.0.2"},
                                     {"broadcastIP", "1.0.0.255"},
                                     {"network", "1.0.0.0"},
                                     {"netmask", "255.0.0.0"},
                                     {"ipproto", "dhcp"},
                                     {"onBoot", "Disabled"},
                                     {"gateway", "1.0.0.1"},
                                     {"hostname", "n\uFFFD<de"},
                                     {"dns1", "a"},
                                     {"dns2", "b"},
                                     {"dns3", "c"}}));

  sim::WriteFile(
      "/var/lib/dhcpcd/dhcpcd-eth4.info",
      "IPADDR=2.0.0.9\nBROADCAST=2.0.0.255\nNETWORK=2.0.0.0\nNETMASK=255.255.0.0\nGATEWAY=2.0.0.1\n"
      "DHCPSID=2.0.0.2\nDHCPGIADDR=2.0.0.3\nDHCPCHADDR=aa:bb\nLEASETIME=30\nRENEWALTIME=10\nREBINDTIME=20\n");
  EXPECT_THAT(Discover("eth4"), Has({{"ipAddress", "2.0.0.9"},
                                     {"broadcastIP", "2.0.0.255"},
                                     {"network", "2.0.0.0"},
                                     {"netmask", "255.255.0.0"},
                                     {"gateway", "2.0.0.1"},
                                     {"DHCPSID", "2.0.0.2"},
                                     {"DHCPGIADDR", "2.0.0.3"},
                                     {"DHCPMAC", "aa:bb"},
                                     {"DHCPLease", "30"},
                                     {"DHCPRenew", "10"},
                                     {"DHCPRebind", "20"},
                                     {"onBoot", "Disabled"}}));

  sim::WriteFile("/etc/dhcpc/dhcpcd-eth4.info", "GATEWAY=3.0.0.1\n");
  const Attributes properties = Discover("eth4");
  EXPECT_THAT(properties, Contains(Pair("gateway", "3.0.0.1")));
  EXPECT_THAT(properties, Not(Contains(Key("ipAddress"))));
}

// The name servers and the system-wide settings are the same for every adapter, and one adapter's
// lease changes nothing of another's.
TEST(Discovery, EveryAdapterGetsTheSystemWideSettingsAndOnlyItsOwnLease) {
  const sim::Machine machine({"15b3:1003", "15b3:1003", "15b3:1003"});
  sim::WriteFile("/etc/sysconfig/network", "GATEWAY=1.0.0.1\nHOSTNAME=host\n");
  sim::WriteFile("/etc/resolv.conf", "nameserver a\nnameserver b\n");
  sim::WriteFile("/etc/dhcpc/dhcpcd-eth1.info", "GATEWAY=2.0.0.1\n");
  support::Component component;
  for (const char* device : {"eth0", "eth1", "eth2"}) {
    SCOPED_TRACE(device);
    const Attributes properties = PropertiesOf(component.Device(device));
    EXPECT_THAT(properties, Has({{"gateway", device == "eth1"s ? "2.0.0.1" : "1.0.0.1"},
                                 {"hostname", "host"},
                                 {"dns1", "a"},
                                 {"dns2", "b"}}));
  }
}

TEST(Discovery, ShellFilesQuoteTheirValuesAndTheResolverFileDoesNot) {
  const sim::Machine machine({"15b3:1003"});
  const std::pair<const char*, const char*> broadcasts[] = {
      {"\"10.0.0.255\"", "10.0.0.255"},
      {"'10.0.0.255'", "10.0.0.255"},
      {"10.0.0.255", "10.0.0.255"},
      {"\"10.0.0.255'", "\"10.0.0.255'"},
      {"'10.0.0.255", "'10.0.0.255"},
      {"\"10\"0.255\"", "\"10\"0.255\""},
      {"\"\"", ""},
      {"\"'\"", "'"},
      {"'", "'"},
  };
  for (const auto& [written, shown] : broadcasts) {
    sim::WriteFile("/etc/sysconfig/network-scripts/ifcfg-eth0", "BROADCAST="s + written + "\n");
    EXPECT_EQ(Discover("eth0")["broadcastIP"], shown) << written;
  }

  sim::WriteFile("/etc/sysconfig/network-scripts/ifcfg-eth0",
                 "ONBOOT=\"no\"\nBOOTPROTO='dhcp'\nNETMASK=\"255.0.0.0\"\nNETWORK='1.0.0.0'\n");
  sim::WriteFile("/etc/sysconfig/network", "GATEWAY=\"1.0.0.1\"\nHOSTNAME='line3'\n");
  sim::WriteFile("/etc/resolv.conf", "nameserver \"1.1.1.1\"\nnameserver '1.1.1.2'\n");
  EXPECT_THAT(Discover("eth0"), Has({{"onBoot", "Disabled"},
                                     {"ipproto", "dhcp"},
                                     {"netmask", "255.0.0.0"},
                                     {"network", "1.0.0.0"},
                                     {"gateway", "1.0.0.1"},
                                     {"hostname", "line3"},
                                     {"dns1", "\"1.1.1.1\""},
                                     {"dns2", "'1.1.1.2'"}}));

  sim::WriteFile("/var/lib/dhcpcd/dhcpcd-eth0.info",
                 "IPADDR='2.0.0.9'\nDHCPSID='2.0.0.2'\nGATEWAY=\"2.0.0.1\"\nLEASETIME='30'\n");
  EXPECT_THAT(
      Discover("eth0"),
      Has({{"ipAddress", "2.0.0.9"}, {"DHCPSID", "2.0.0.2"}, {"gateway", "2.0.0.1"}, {"DHCPLease", "30"}}));
}

std::string WithCrLf(const std::string& text) {
  std::string dos;
  for (const char c : text) dos += c == '\n' ? "\r\n" : std::string(1, c);
  return dos;
}

// Files written on another system end their lines in CR LF.
TEST(Discovery, FilesWithCarriageReturnsSayWhatTheSameFilesWithoutThemSay) {
  const sim::Machine machine({"15b3:1003", "15b3:1003"});
  const std::pair<const char*, std::string> files[] = {
      {"/etc/sysconfig/network-scripts/ifcfg-eth0", "ONBOOT=no\nBOOTPROTO='dhcp'\n"},
      {"/etc/sysconfig/network-scripts/ifcfg-eth1", "NETMASK=\"255.0.0.0\"\nONBOOT=no\n"},
      {"/etc/sysconfig/network", "GATEWAY='1.0.0.1'\nHOSTNAME=host\n"},
      {"/etc/resolv.conf", "nameserver 1.1.1.1\nnameserver '1.1.1.2'\n"},
      {"/etc/dhcpc/dhcpcd-eth0.info",
       "IPADDR='10.9.0.2'\nDHCPSID='10.9.0.1'\nGATEWAY=\"10.9.0.1\"\nLEASETIME=30\n"},
  };
  const Attributes first = {{"onBoot", "Disabled"},  {"ipproto", "dhcp"},     {"hostname", "host"},
                            {"dns1", "1.1.1.1"},     {"dns2", "'1.1.1.2'"},   {"ipAddress", "10.9.0.2"},
                            {"DHCPSID", "10.9.0.1"}, {"gateway", "10.9.0.1"}, {"DHCPLease", "30"}};
  const Attributes second = {{"netmask", "255.0.0.0"}, {"onBoot", "Disabled"}, {"gateway", "1.0.0.1"}};
  for (const bool dos : {false, true}) {
    SCOPED_TRACE(dos ? "CR LF" : "LF");
    for (const auto& [path, text] : files) sim::WriteFile(path, dos ? WithCrLf(text) : text);
    EXPECT_THAT(Discover("eth0"), Has(first));
    EXPECT_THAT(Discover("eth1"), Has(second));
  }
}

TEST(Discovery, LinkStatusIsShownOnlyOnline) {
  const sim::Machine machine({"15b3:1003", "15b3:1003,fault=no-link"});
  EXPECT_THAT(Discover("eth0"), Not(Contains(Key("linkStatus"))));

  setenv("ZEL_ONLINE", "1", 1);
  EXPECT_EQ(Discover("eth0")["linkStatus"], "Active");
  EXPECT_EQ(Discover("eth1")["linkStatus"], "Inactive");
  unsetenv("ZEL_ONLINE");
}

TEST(Discovery, OnlyTheExactOverrideTagMakesAnAdapterFibre) {
  const sim::Machine machine({"15b3:1003,subsystem=1111:2222", "15b3:1004"});
  sim::WriteFile("./overrides.xml", R"(<overrides>
      <device vendorID="15B3" deviceID="1003" subVendorID="1111" subsystemID="2222"><PhyType>Fiber</PhyType></device>
      <device><PhyType>Fibre</PhyType></device>
    </overrides>)");
  setenv("ZEL_PCI_OVERRIDES", "overrides.xml", 1);

  EXPECT_EQ(Discover("eth0")["AdapterType"], "Fibre");
  EXPECT_EQ(Discover("eth1")["AdapterType"], "Copper");
}

TEST(Discovery, SlotAndBridgeAreShownAsTechnicalDetails) {
  const sim::Machine machine({"15b3:1003", "15b3:1003,slot=3"});
  support::Component component;

  Attributes details;
  for (const XmlObject* detail :
       component.Device("eth1").FindMatchingObjects("property", "@techDetail='1'")) {
    details[detail->GetAttributeValue("name")] = detail->GetAttributeValue("value");
  }
  EXPECT_EQ(details, (Attributes{{"slotNumber", "3"},
                                 {"primaryBusNumber", "0"},
                                 {"primaryDevNumber", "1"},
                                 {"primaryFunNumber", "1"}}));
  EXPECT_EQ(component.Device("eth1").GetProperty("Slot"), "3");
  EXPECT_EQ(component.Device("eth0").GetProperty("Slot"), "");
}

TEST(Discovery, RootPortLinkIsShownForSlotZeroBehindIntelInTheFactory) {
  const struct {
    const char* slot;
    uint16_t rootVendor, linkStatus;
    const char *factory, *speed, *width;
  } cases[] = {
      {"0", 0x8086, 0x3041, "1", "2.5Gbits", "x4"}, {"256", 0x8086, 0x0102, "1", "5Gbits", "x16"},
      {"0", 0x8086, 0x0083, "1", " ", "x8"},        {"3", 0x8086, 0x0041, "1", "", ""},
      {"0", 0x1022, 0x0041, "1", "", ""},           {"0", 0x8086, 0x0041, "0", "", ""},
      {"0", 0x8086, 0xFFFF, "1", "", ""},
  };
  const sim::Machine machine({"15b3:1003"});
  for (const auto& row : cases) {
    SCOPED_TRACE(&row - cases);
    std::filesystem::remove_all("/sys/bus/pci/slots");
    sim::WriteFile("/sys/bus/pci/slots/"s + row.slot + "/address", "0000:01:00\n");
    PatchConfigWord("0000:00:01.0", 0x00, row.rootVendor);
    PatchConfigWord("0000:00:01.0", 0xA2, row.linkStatus);
    setenv("ZEL_FACTORY", row.factory, 1);

    Attributes properties = Discover("eth0");
    EXPECT_EQ(properties["NegotiatedLinkSpeed"], row.speed);
    EXPECT_EQ(properties["NegotiatedLinkWidth"], row.width);
  }
}

TEST(Discovery, DriverlessAdaptersAreFoundOnTovaniPlatformsWithTheirEmbeddedAddresses) {
  const sim::Machine machine({"15b3:1003", "8086:1234,driver=0,pci=ff:1f.7", "1077:8000,driver=0",
                              "1234:5678,driver=0,pci=05:00.0"});
  sim::WriteFile("/sys/firmware/dmi/tables/DMI",
                 "\xD1\x0C\x01\x00"s + "\xFF\xFF\x00\x1B\x21\x0A\x0B\x0C"s + "\0\0"s);
  EXPECT_THAT(Roster(support::Component().Identify()), ElementsAre("eth0 eth0 Network Controller 0"));

  setenv("ZEL_TOVANI", "1", 1);
  support::Component component;
  EXPECT_THAT(Roster(component.Identify()),
              ElementsAre("eth0 eth0 Network Controller 0", "eth1  Network Controller 1",
                          "eth2  Network Controller 2"));
  unsetenv("ZEL_TOVANI");

  EXPECT_THAT(PropertiesOf(component.Device("eth1")), Not(Contains(Key("MAC_ADDR"))));
  EXPECT_THAT(PropertiesOf(component.Device("eth2")), Has({{"MAC_ADDR", "00-1B-21-0A-0B-0C"},
                                                           {"Bus", "255"},
                                                           {"Dev", "31"},
                                                           {"Func", "7"},
                                                           {"VenID", "8086"}}));
  EXPECT_EQ(component.Run("eth2", "linkTest").message, "Did not detect an active link");
}

TEST(Attachment, OutsideTheFactoryOnlyTheCatalogShowsTests) {
  const sim::Machine machine({"15b3:1003"});
  EXPECT_THAT(support::Component().TestNames("eth0"), IsSupersetOf({"linkTest", "speedTest"}));

  unsetenv("ZEL_FACTORY");
  support::Component component;
  const XmlObject catalog(component.Execute("<catalog/>"));
  EXPECT_THAT(Roster(catalog), ElementsAre("eth  Network Controller"));
  EXPECT_NE(catalog.FindFirstMatch("test", "@name='linkTest'"), nullptr);
  EXPECT_THAT(component.TestNames("eth0"), IsEmpty());
}

TEST(Attachment, OnlyTheOemsOwnModelGoesWithoutTests) {
  const sim::Machine machine(
      {"15b3:673c,subsystem=" OEM_SUBSYSTEM, "15b3:673c", "15b3:1003,subsystem=" OEM_SUBSYSTEM});
  support::Component component;

  EXPECT_THAT(component.TestNames("eth0"), IsEmpty());
  EXPECT_THAT(component.TestNames("eth1"), Contains("linkTest"));
  EXPECT_THAT(component.TestNames("eth2"), Contains("linkTest"));
}

TEST(ComponentFile, ReloadedAdaptersRunTheirTestsWithoutAnotherDiscovery) {
  const sim::Machine machine({"15b3:1003,name=eth5,slot=2", "15b3:1003,name=eth0,fault=no-link"});
  const Attributes settings = {{"persistentFilename", "component.dat"}};
  const Attributes before = PropertiesOf(support::Component(settings).Device("eth5"));

  support::Component reloaded(settings);
  EXPECT_TRUE(reloaded.Session().RunTest("eth0", "linkTest").Passed());
  EXPECT_TRUE(reloaded.Session().RunTest("eth0", "speedTest", {{"Speed", "1000"}}).Passed());
  EXPECT_EQ(reloaded.Session().RunTest("eth1", "linkTest").message, "Did not detect an active link");
  EXPECT_EQ(PropertiesOf(reloaded.Device("eth5")), before);
}

TEST(NetworkComponent, AcceptsTheCommandsThatItHasNoWorkFor) {
  const sim::Machine machine({"15b3:1003"});
  support::Component component;
  component.Identify();
  component.ClearEvents();
  for (const char* command : {"<diagRunBegin><diagRun/></diagRunBegin>", "<deviceAction device='eth0'/>",
                              "<diagRunEnd><diagRun/></diagRunEnd>"}) {
    EXPECT_EQ(component.Execute(command), "") << command;
  }
  EXPECT_TRUE(component.Events().empty());
}

}  // namespace
