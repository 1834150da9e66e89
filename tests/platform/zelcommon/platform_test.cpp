// The queries about PCI and firmware, on a simulated machine's sysfs.
#include <gmock/gmock.h>

#include <filesystem>

#include "platform/zelcommon/firmware.h"
#include "platform/zelcommon/pci.h"
#include "platform/zelcommon/xmlobject.h"
#include "sim/machine.h"

namespace {

using namespace std::string_literals;

// The properties of the summary's functions on that bus, as "name=value ".
std::string SummaryOfBus(const std::string& bus) {
  // The summary's top element holds one child for each function, and each of those holds its
  // properties as children with "name" and "value" attributes. Their order in the text is that of
  // the XML, so a caller that compares the whole text also fixes the order of the properties.
  const XmlObject summary(kovGetPCISummary());
  std::string text;
  for (const XmlObject& function : summary.Objects()) {
    // The bus is compared as decimal text, so bus 0x2a is asked for as "42".
    if (function.GetProperty("bus") != bus) continue;
    for (const XmlObject& property : function.Objects()) {
      text += property.GetAttributeValue("name") + '=' + property.GetAttributeValue("value") + ' ';
    }
  }
  return text;
}

// Lays out one function as sysfs does: a directory under /sys/devices whose parent directories are
// the bridges above it, and a link to it in /sys/bus/pci/devices. Only "vendor" is written, which
// is why the other IDs are expected as FFFF.
void AddFunction(const std::filesystem::path& belowDevices) {
  sim::WriteFile("/sys/devices" / belowDevices / "vendor", "0x14e4\n");
  // The target is resolved from the link's own directory, so three steps up from
  // /sys/bus/pci/devices lead to /sys, and "devices" goes down again.
  std::filesystem::create_symlink("../../../devices" / belowDevices,
                                  "/sys/bus/pci/devices" / belowDevices.filename());
}

TEST(Pci, SummaryGivesTheSlotOfACardWithASwitchAndTheNearestBridge) {
  const sim::Machine machine{sim::MachineOptions{}};
  // Bus 0x2a, device 0x10, function 1 must come out as 42, 16 and 1. The directory just above it,
  // 21:1f.7, is the nearest bridge and gives the primary numbers 33, 31 and 7.
  AddFunction("pci0000:00/0000:00:1c.0/0000:20:00.0/0000:21:1f.7/0000:2a:10.1");
  // This function has the same bus number in PCI domain 0001. The expected text holds a single
  // function, so this one must not show up on bus 42.
  AddFunction("pci0001:00/0001:2a:00.0");
  // The slot's address is that of 20:00, two levels above the function, so the search has to climb
  // past the nearest bridge. Of the slot name "7-1" only the 7 is reported.
  sim::WriteFile("/sys/bus/pci/slots/7-1/address", "0000:20:00\n");

  EXPECT_EQ(SummaryOfBus("42"),
            "bus=42 device=16 function=1 vendorID=14E4 deviceID=FFFF subVendorID=FFFF subsystemID=FFFF "
            "slotNumber=7 primaryBusNumber=33 primaryDevNumber=31 primaryFunNumber=7 ");
}

TEST(Pci, ConfigurationReadsGiveAllOnesWhereNothingAnswers) {
  const sim::Machine machine({"15b3:1003,pci=03:00.0,subsystem=1234:abcd"});

  EXPECT_EQ(kovGetPciConfigWORD(3, 0, 0, 0), 0x15B3);
  // The last argument counts words, not bytes: word 23 is byte 46 (0x2E), where the PCI header
  // keeps the subsystem ID.
  EXPECT_EQ(kovGetPciConfigWORD(3, 0, 0, 23), 0xABCD);
  // For the byte read the offset is in bytes. 0x0B is the base class, and 2 means a network
  // controller.
  EXPECT_EQ(kovGetPciConfigBYTE(3, 0, 0, 0x0B), 2);
  EXPECT_EQ(kovGetPciConfigWORD(3, 0, 1, 0), 0xFFFF);
  // PCI has only devices 0 to 31 and functions 0 to 7, so these numbers can't exist. They must
  // still read as all ones.
  EXPECT_EQ(kovGetPciConfigBYTE(255, 255, 255, 0), 0xFF);

  // As much as the kernel shows a caller who is not root.
  std::filesystem::resize_file("/sys/bus/pci/devices/0000:03:00.0/config", 64);
  // Word 32 starts at byte 64, the first one past the shortened file; word 31 would be the last
  // that still fits.
  EXPECT_EQ(kovGetPciConfigWORD(3, 0, 0, 32), 0xFFFF);
}

TEST(Pci, NamesComeFromTheRightVendorsSection) {
  std::string name;
  // Zeros for the subsystem give the plain vendor and device name. A known subsystem adds its own
  // name in parentheses, as the next lookup shows.
  ASSERT_TRUE(kovGetPCIDeviceName(name, 0x8086, 0x100E, 0, 0));
  EXPECT_EQ(name, "Intel Corporation 82540EM Gigabit Ethernet Controller");
  ASSERT_TRUE(kovGetPCIDeviceName(name, 0x8086, 0x100E, 0x8086, 0x001E));
  EXPECT_EQ(name, "Intel Corporation 82540EM Gigabit Ethernet Controller (PRO/1000 MT Desktop Adapter)");

  // NetXen has no such device; Intel, further down the list, has.
  EXPECT_FALSE(kovGetPCIDeviceName(name, 0x4040, 0x100E, 0, 0));
  EXPECT_FALSE(kovGetPCIDeviceName(name, 0x0000, 0x0000, 0, 0));
}

TEST(Pci, NamesAreFoundInAnyOrderAndAsOftenAsAsked) {
  // The rows jump back and forth between vendors, ask for device 0x105E twice with different
  // subsystems and mix misses with hits, so that a lookup which depended on where the last one
  // ended would fail.
  const struct {
    uint16_t vendor, device, subVendor, subDevice;
    const char* name;  // null when there is none
  } cases[] = {
      {0x8086, 0x105E, 0x103C, 0x704E,
       "Intel Corporation 82571EB/82571GB Gigabit Ethernet Controller D0/D1 (copper applications) (Dual Port "
       "1000Base-T (PCIe) [AD337A])"},
      {0x15B3, 0x1003, 0, 0, "Mellanox Technologies MT27500 Family [ConnectX-3]"},
      {0x8086, 0xFFFE, 0, 0, nullptr},
      {0x14E4, 0x1659, 0, 0, "Broadcom Inc. and subsidiaries NetXtreme BCM5721 Gigabit Ethernet PCI Express"},
      {0x8086, 0x105E, 0x103C, 0x7044,
       "Intel Corporation 82571EB/82571GB Gigabit Ethernet Controller D0/D1 (copper applications) (NC360T "
       "PCI "
       "Express Dual Port Gigabit Server Adapter)"},
      {0x0E11, 0x1003, 0, 0, nullptr},
      {0xFFFF, 0x0000, 0, 0, nullptr},
      {0x8086, 0x100E, 0, 0, "Intel Corporation 82540EM Gigabit Ethernet Controller"},
  };
  for (const auto& row : cases) {
    // The row's index is its distance from the start of the array. This works only because row is
    // a reference into the array and not a copy.
    SCOPED_TRACE(&row - cases);
    // Set afresh for each row, because a lookup that fails must leave the caller's string as it
    // was.
    std::string name = "unchanged";
    EXPECT_EQ(kovGetPCIDeviceName(name, row.vendor, row.device, row.subVendor, row.subDevice),
              row.name != nullptr);
    EXPECT_EQ(name, row.name != nullptr ? row.name : "unchanged");
  }
}

TEST(Pci, FirstMatchingOverrideWithTheTagCounts) {
  const sim::Machine machine{sim::MachineOptions{}};
  // The first device matches on its vendor alone but has no PhyType, so the search must go on past
  // it. The second and third both fit device 105F with subsystem 1, and there the earlier one
  // wins. The IDs are written in both cases of letters.
  sim::WriteFile("./overrides.xml", R"(<overrides>
      <device vendorID="8086"><Other>x</Other></device>
      <device vendorID="8086" deviceID="105f" subsystemID="0001"><PhyType>Copper</PhyType></device>
      <device vendorID="8086" deviceID="105F"><PhyType>Fiber</PhyType></device>
    </overrides>)");
  const auto phyType = [](uint16_t device, uint16_t subDevice) {
    std::string value;
    return kovFindPCIOverrideTagValue("PhyType", value, 0x8086, device, 0x8086, subDevice) ? value : "none";
  };

  // The file is already there, but nothing is read from it until the variable names it. This check
  // therefore has to come before setenv.
  EXPECT_EQ(phyType(0x105F, 1), "none");
  setenv("ZEL_PCI_OVERRIDES", "overrides.xml", 1);
  EXPECT_EQ(phyType(0x105F, 1), "Copper");
  EXPECT_EQ(phyType(0x105F, 2), "Fiber");
  // Only the first element fits device 105E, and it lacks the tag.
  EXPECT_EQ(phyType(0x105E, 1), "none");
}

TEST(Firmware, TableThatIsCutAnywhereGivesOnlyItsWholeStructures) {
  const sim::Machine machine{sim::MachineOptions{}};
  // The s suffix keeps the zero bytes; as a plain literal the text would end at the first one. An
  // SMBIOS structure is a formatted part, whose length is its second byte (6 here, 12 below), then
  // its strings, closed by two zero bytes.
  const std::string bios = "\x00\x06\x00\x00\x00\x00"s + "maker\0date\0\0"s;
  const std::string adapters = "\xD1\x0C\x01\x00"s + "\x09\x03\x00\x1B\x21\x00\x00\xFE"s + "\0\0"s;
  const std::string table = bios + adapters;

  for (size_t length = 0; length <= table.size(); ++length) {
    sim::WriteFile("/sys/firmware/dmi/tables/DMI", table.substr(0, length));
    // The first structure is 18 bytes long and the table 32, so lengths 0 to 17 give no structure,
    // 18 to 31 give one, and only 32 gives both.
    const size_t whole = (length >= bios.size()) + (length == table.size());
    EXPECT_EQ(XmlObject(kovGetSmbiosInfo()).Objects().size(), whole) << length;
  }

  // The last pass of the loop wrote the whole table, so the second structure is there to be read.
  const XmlObject record = XmlObject(kovGetSmbiosInfo()).Objects().at(1);
  EXPECT_EQ(
      record.GetProperty("macBus") + ':' + record.GetProperty("macDev") + '.' + record.GetProperty("macFcn"),
      "3:1.1");
  EXPECT_EQ(record.GetProperty("macMacAdr"), "00-1B-21-00-00-FE");
}

TEST(Firmware, VariableIsFoundByItsWholeNameAndCutToTheBuffer) {
  const sim::Machine machine{sim::MachineOptions{}};
  // An efivars file is named after the variable and its GUID, and starts with four bytes of
  // attributes that don't belong to the value. The value here is "abcdef".
  sim::WriteFile("/sys/firmware/efi/efivars/Boot-Next-8be4df61-93ca-11d2-aa0d-00e098032b8c",
                 "\7\0\0\0abcdef"s);

  std::string buffer = "....";
  // Goes in as the room in the buffer and comes back as the number of bytes stored. It isn't set
  // again between the two calls, so the failed one must leave it at 3.
  int size = 3;
  EXPECT_FALSE(getEv("Boot", buffer.data(), &size));
  ASSERT_TRUE(getEv("Boot-Next", buffer.data(), &size));
  EXPECT_EQ(size, 3);
  // The fourth character shows that nothing is written past the given size, not even a terminating
  // zero.
  EXPECT_EQ(buffer, "abc.");
}

}  // namespace
