// The bus scan, configuration space and device records.
#include "intel/src/linux/library/linuxinterface.h"
#include "tests/intel/core/testfamily.h"

namespace inteltest {
namespace {

std::string Name(const NAL_DEVICE_LOCATION& location) {
  return sim::PciAddress{location.Bus, static_cast<u8>(location.Device()),
                         static_cast<u8>(location.Function())}
      .Text();
}

TEST(Scan, ListsBridgesAndEveryFunctionInOrder) {
  TestMachine machine({"1234:0001,pci=fe:1f.0", "1234:0001,pci=03:00.0", "10b7:9200,pci=03:00.7"});
  std::vector<std::string> expected;
  for (const auto& function : machine.bus().functions()) expected.push_back(function->address().Text());
  std::ranges::sort(expected);

  for (const AccessMode mode : {AccessMode::kDriver, AccessMode::kDirect}) {
    const AccessLayer layer(machine, mode);
    ASSERT_EQ(NalGetDeviceCount(), expected.size());
    for (u32 room : {2u, 20u}) {
      std::vector<NAL_DEVICE_LOCATION> locations(room);
      ASSERT_EQ(NalScanForDevices(locations.data(), &room), NAL_SUCCESS);
      ASSERT_EQ(room, std::min(locations.size(), expected.size()));
      for (u32 i = 0; i < room; ++i) EXPECT_EQ(Name(locations[i]), expected[i]);
    }
  }
}

TEST(Scan, ExpressSlotIsMatchedByBusDeviceAndFunction) {
  TestMachine machine({"1234:0001,pci=03:02.0", "1234:0001,pci=03:02.1"});
  const AccessLayer layer(machine);
  NAL_DEVICE_LOCATION location;
  for (const u32 slot : {0x2203, 0x4203}) {  // the second is empty, and changes nothing
    EXPECT_EQ(NalGetDeviceLocationFromPciExpressSlot(slot, &location), NAL_SUCCESS);
    EXPECT_TRUE(location.IsSameFunction(NAL_DEVICE_LOCATION::At(0, 3, 2, 1)));
  }
}

TEST(Scan, ModeChoosesWhatEntersTheList) {
  TestMachine machine({kBoard, "10b7:9200"});
  const AccessLayer layer(machine);
  _ADAPTER_LIST* list = nullptr;
  const std::pair<u32, size_t> rows[] = {{CUDL_SCAN_ALL, machine.bus().functions().size()},
                                         {CUDL_SCAN_NETWORK, 2},
                                         {CUDL_SCAN_SUPPORTED, 1},
                                         {4, 0}};
  for (const auto& [mode, count] : rows) {
    CudlGenerateAdapterList(mode, false, &list);
    EXPECT_EQ(CudlGetNumberOfAdaptersInList(list), count) << mode;
    EXPECT_EQ(CudlGetNthAdapter(list, count), nullptr);
  }
}

using Configuration = OpenBoard;

TEST_F(Configuration, RecordDecodesIdentityAndEachKindOfBar) {
  machine.board().DefineConfig(0x14, 4, 0x12);        // the upper half of BAR 0
  machine.board().DefineConfig(0x24, 4, 0xF0000004);  // "64-bit", where there is no upper half
  machine.board().DefineConfig(0x2C, 4, 0x7044103C);
  NAL_DEVICE device{};
  ASSERT_EQ(NalGetDeviceInformation(&device, adapter->DeviceLocation), NAL_SUCCESS);
  EXPECT_EQ(device.SubsystemVendorId, 0x103C);
  EXPECT_EQ(device.SubsystemId, 0x7044);
  EXPECT_EQ(device.ResourceCount, 4u);
  EXPECT_EQ(NalGetMemoryResource(&device, 0, NAL_RESOURCE_MEMORY),
            0x1200000000 | adapter->RegisterSetPhysical);
  EXPECT_EQ(NalGetMemoryResource(&device, 2, NAL_RESOURCE_MEMORY), 0xF0000000);
  EXPECT_EQ(NalGetMemoryResource(&device, 0, NAL_RESOURCE_IO), machine.board().BarAddress(2));
  EXPECT_EQ(NalGetMemoryResource(&device, 1, NAL_RESOURCE_IO), 0u);

  Global_SubstDeviceTable[5] = {0x105E, adapter->DeviceLocation};
  NalGetDeviceInformation(&device, adapter->DeviceLocation);
  EXPECT_EQ(device.VendorId << 16 | device.DeviceId, 0x8086105E);
}

TEST_F(Configuration, RangesReachTheirBytesAndNoOthers) {
  const NAL_DEVICE_LOCATION location = adapter->DeviceLocation;
  for (const u32 offset : {0xF0, 4088, 4092}) machine.board().DefineConfig(offset, 4, 0xAABBCCDD, 0xFFFFFFFF);

  u32 value = 0;
  NalWritePciConfigVariable(0xF0 / 4, 0b0110, 0x11223344, location);
  NalReadPciConfigVariable(0xF0 / 4, 0b1011, &value, location);
  EXPECT_EQ(value, 0xAA0033DD);
  _NalWritePciConfig16(0xF2, 0x5566, location);
  NalReadPciConfig32(0xF0 / 4, &value, location);
  EXPECT_EQ(value, 0x556633DDu);

  u8 bytes[7] = {1, 2, 3, 4, 5, 6, 7};
  EXPECT_EQ(NalWritePciExConfigSpace(4088, 6, bytes, location), NAL_SUCCESS);
  EXPECT_EQ(NalReadPciExConfigspace(4088, 7, bytes, location), NAL_SUCCESS);
  EXPECT_THAT(bytes, testing::ElementsAre(1, 2, 3, 4, 5, 6, 0xBB));
  EXPECT_EQ(_NalWritePciExWord(adapter, 4094, 0x1234), NAL_SUCCESS);
  EXPECT_EQ(_NalReadPciExWord(adapter, 4094), 0x1234);

  EXPECT_EQ(NalWritePciExConfig16(4095, 0, location), NAL_INVALID_PARAMETER);
  EXPECT_EQ(NalReadPciExConfigspace(2, 4, bytes, location), NAL_INVALID_PARAMETER);
  EXPECT_EQ(NalReadPciExConfigspace(0xFFFFFFFC, 4, bytes, location), NAL_INVALID_PARAMETER);
  EXPECT_EQ(_NalWritePciConfig16(256, 0, location), NAL_INVALID_PARAMETER);
}

TEST_F(Configuration, CommandRegisterGainsItsBitsAndLosesNone) {
  const NAL_DEVICE_LOCATION location = adapter->DeviceLocation;
  constexpr u32 kCommand = 4;
  machine.board().DefineConfig(kCommand, 2, 0x0400, 0xFFFF);
  for (const auto& [enableIo, expected] : {std::pair{false, 0x0406}, {true, 0x0407}, {false, 0x0407}}) {
    EXPECT_EQ(NalSetUpCommandRegister(&location, enableIo), NAL_SUCCESS);
    EXPECT_EQ(_NalReadPciExWord(adapter, kCommand), expected);
  }
}

TEST_F(Configuration, MsiXReportNamesTheTable) {
  u32 mask = 0, tableOffset = 0, capability = 0;
  u64 bar = 0;
  bool supported = false;
  NalGetMsiXCapabilities(adapter, &mask, &bar, &tableOffset, &capability, &supported);
  ASSERT_TRUE(supported);
  machine.board().DefineConfig(capability + 4, 4, 0x2003);
  NalGetMsiXCapabilities(adapter, &mask, &bar, &tableOffset, &capability, &supported);
  EXPECT_EQ(bar, machine.board().BarAddress(3));
  EXPECT_EQ(tableOffset, 0x2000u);
}

TEST(Capabilities, WalkEndsInAListThatLoops) {
  u8 space[256] = {};
  space[0x34] = 0x40;
  space[0x40] = 1, space[0x41] = 0x50;
  space[0x50] = 5, space[0x51] = 0x40;
  EXPECT_EQ(NalFindPciExCapability(space, 5, nullptr), nullptr)
      << "the status register says that there is no list";
  space[6] = 0x10;
  EXPECT_EQ(NalFindPciExCapability(space, 5, nullptr), space + 0x50);
  EXPECT_EQ(NalFindPciExCapability(space, 0x11, nullptr), nullptr);
}

TEST(BusInformation, OnlyAPciAddressGivesALocation) {
  EXPECT_TRUE(
      _NalParseBusInformation("0002:0a:1F.1").value().IsSameFunction(NAL_DEVICE_LOCATION::At(2, 10, 31, 1)));
  EXPECT_TRUE(_NalParseBusInformation("03:00.0").value().IsSameFunction(NAL_DEVICE_LOCATION::At(0, 3, 0, 0)));
  for (const char* text : {"", "N/A", "tap", "00.0", "usb-0000:00:14.0-1", "10000:01:00.0", "0000:01:20.0"}) {
    EXPECT_FALSE(_NalParseBusInformation(text)) << text;
  }
  EXPECT_EQ(_NalLinuxAsciiToHex("1x"), 0x10u);
  EXPECT_EQ(_NalLinuxAsciiToHex("1F"), _NalLinuxAsciiToHex("1f"));
  EXPECT_EQ(_NalLinuxAsciiToHex("123456789abcdef01"), 0x123456789ABCDEF0u);
  EXPECT_EQ(_NalLinuxAsciiToHex(static_cast<const char*>(nullptr)), 0u);
  EXPECT_FALSE(_NalParseBusInformation("1x:00.0"));
}

}  // namespace
}  // namespace inteltest
