// Opening and releasing an adapter, and the operations on an open one.
#include <sys/resource.h>

#include <filesystem>

#include "intel/src/linux/library/linuxinterface.h"
#include "sim/hardware/clock.h"
#include "tests/intel/core/testfamily.h"

namespace inteltest {
namespace {

class InEachMode : public testing::TestWithParam<AccessMode> {};
INSTANTIATE_TEST_SUITE_P(, InEachMode, testing::Values(AccessMode::kDriver, AccessMode::kDirect),
                         [](const auto& mode) {
                           return mode.param == AccessMode::kDirect ? "Direct" : "Driver";
                         });

TEST_P(InEachMode, RegistersPortsAndDmaMemoryReachTheAdapter) {
  TestMachine machine;
  const OpenAdapter open(machine, GetParam());
  ASSERT_EQ(Text(open.status()), kPassed);
  NalWriteMacRegister32(open.handle(), Board::kScratch, 0x12345678);
  EXPECT_EQ(NalReadPort32(open.handle()->IoBase + Board::kScratch), 0x12345678u);
  NalWritePort8(open.handle()->IoBase + Board::kScratch, 0x9A);
  EXPECT_EQ(NalReadRegister16(open.handle()->RegisterSet + Board::kScratch), 0x9A);
  NalWritePort32(open.handle()->IoBase + Board::kScratch, 0x11223344);
  EXPECT_EQ(NalReadPort16(open.handle()->IoBase + Board::kScratch), 0x3344);
  NalWriteRegister16(open.handle()->RegisterSet + Board::kScratch, 0x5566);
  EXPECT_EQ(NalReadPort8(open.handle()->IoBase + Board::kScratch), 0x66);

  const NalDmaBlock block(0x20000, 4096);
  ASSERT_TRUE(block);
  NalKMemset(block.Address() + 4, 0x1EE, 4);
  NalWriteDma<u16>(block.Address(), 0xBEEF);
  EXPECT_EQ(machine.board().DmaLoad<u64>(block.PhysicalAddress()), 0xEEEEEEEE0000BEEF);
  machine.board().DmaStore<u32>(block.PhysicalAddress() + 100, 42);
  EXPECT_EQ(NalReadDma<u32>(block.Address() + 100), 42u);
  EXPECT_FALSE(NalDmaBlock(0x20001, 0));
}

TEST_P(InEachMode, DescriptorChangesReachTheRingWhetherMadeInPlaceOrInACopy) {
  TestMachine machine;
  const OpenAdapter open(machine, GetParam());
  const NalDmaBlock ring(sizeof(NAL_GENERIC_DESCRIPTOR), 16);
  for (const bool direct : {false, true}) {
    NAL_GENERIC_DESCRIPTOR copy{};
    auto* descriptor = _NalFetchGenericDescriptor(ring.Address(), &copy, NAL_DESCRIPTOR_LEGACY, direct);
    EXPECT_EQ(descriptor != &copy, direct && GetParam() == AccessMode::kDirect);
    ++descriptor->High;
    _NalReturnGenericDescriptor(ring.Address(), descriptor, NAL_DESCRIPTOR_LEGACY, direct);
  }
  EXPECT_EQ(machine.board().DmaLoad<u64>(ring.PhysicalAddress() + 8), 2u);
}

TEST_P(InEachMode, InterfaceOfAnyNameIsDownExactlyWhileTheAdapterIsOpen) {
  TestMachine machine({"10b7:9200", "1234:0001,name=enp3s0"});
  const OpenAdapter open(machine, GetParam(), NAL_INIT_FULL, 1);
  EXPECT_EQ(Text(open.status()), kPassed);
  EXPECT_FALSE(machine.IsInterfaceUp("enp3s0"));
  EXPECT_TRUE(machine.IsInterfaceUp("eth0"));
}

TEST_P(InEachMode, RangeIsMappedFromAnAddressInsideAPage) {
  TestMachine machine;
  const AccessLayer layer(machine, GetParam());
  machine.board().registers[Board::kScratch] = 0x12345678;
  const u64 physical = machine.board().BarAddress(0) + Board::kScratch;
  u64 address = 0;
  u32 length = 4;
  ASSERT_EQ(NalMmapAddress(&address, physical, &length), NAL_SUCCESS);
  EXPECT_EQ(length, 4u) << "though the rest of the page is mapped as well";
  EXPECT_EQ(NalReadRegister32(address), 0x12345678u);
  EXPECT_EQ(NalUnmapAddress(address, physical, length), NAL_SUCCESS);

  EXPECT_EQ(NalUnmapAddress(0, physical, length), NAL_INVALID_PARAMETER);
}

TEST(Open, GivenRecordIsBelieved) {
  TestMachine machine({"1234:0001,pci=03:00.0"});
  const AccessLayer layer(machine);
  const auto location = NAL_DEVICE_LOCATION::At(0, 3, 0, 0);
  NAL_DEVICE device{};
  ASSERT_EQ(NalGetDeviceInformation(&device, location), NAL_SUCCESS);
  device.RevisionId = 0x77;
  NAL_ADAPTER_HANDLE adapter = nullptr;
  ASSERT_EQ(Text(NalInitializeAdapter(&device, &adapter, NAL_INIT_FULL, location)), kPassed);
  EXPECT_EQ(adapter->RevisionId, 0x77);
  NalReleaseAdapter(adapter);
}

TEST(Open, InterfaceThatWasDownStaysDown) {
  TestMachine machine;
  ASSERT_EQ(_NalDownLinuxDriver("eth0"), NAL_SUCCESS);
  EXPECT_EQ(Text(OpenAdapter(machine).status()), kPassed);
  EXPECT_FALSE(machine.IsInterfaceUp("eth0"));
}

TEST(Open, AdapterWithoutAnInterfaceGivesItsRegionsBack) {
  TestMachine machine({"1234:0001,driver=0"});
  EXPECT_EQ(Text(OpenAdapter(machine).status()), kPassed);
}

TEST(Open, FailureHasItsStatusAndHoldsNothing) {
  struct Row {
    const char* expected;
    void (*prepare)(TestMachine&);
  };
  // Each adds an obstacle that the open meets before those of the rows above it.
  const Row rows[] = {
      {"Hardware Failure", [](TestMachine&) { script.open_status = HardwareFailure(); }},
      {"Module does not contain validity signature", [](TestMachine&) { script.validity_code = 7; }},
      {"A parameter was invalid", [](TestMachine& machine) { machine.driver().set_grants_regions(false); }},
      {"Adapter is already in use",
       [](TestMachine& machine) { machine.driver().ClaimForOtherUser(machine.board().address()); }},
  };
  TestMachine machine;
  for (const Row& row : rows) {
    row.prepare(machine);
    const OpenAdapter open(machine);
    EXPECT_EQ(Text(open.status()), row.expected);
    EXPECT_EQ(open.handle(), nullptr);
    EXPECT_TRUE(machine.IsInterfaceUp("eth0")) << row.expected;
  }
}

TEST(Open, RefusesWhatItCannotDrive) {
  TestMachine machine({"10b7:9200", "1234:0bad"});
  const AccessLayer layer(machine);
  const auto open = [&](NAL_DEVICE_LOCATION location) {
    NAL_ADAPTER_HANDLE handle = nullptr;
    const NAL_STATUS status = NalInitializeAdapter(nullptr, &handle, NAL_INIT_FULL, location);
    EXPECT_TRUE(machine.IsInterfaceUp("eth0"));
    NalReleaseAdapter(handle);
    return Text(status);
  };
  EXPECT_EQ(open(LocationOf(machine.adapter(0))), "This module does not support this device");
  EXPECT_EQ(open(LocationOf(machine.adapter(1))), "No PCI memory resources assigned by BIOS or OS!");
  EXPECT_EQ(open(NAL_DEVICE_LOCATION::At(0, 77, 0, 0)), "Not a valid PCI slot");
}

TEST(Open, EmptyModulesDriveNothing) {
  TestMachine machine;
  const AccessLayer layer(machine);
  const NAL_DEVICE_LOCATION location = LocationOf(machine.board());
  NAL_ADAPTER_HANDLE handle = nullptr;
  const struct {
    bool (*is_supported)(const NAL_DEVICE_LOCATION*);
    NAL_INITIALIZE_ADAPTER initialize;
    u32 (*validity_code)();
    bool (*is_active)();
    NAL_STATUS (*scan_virtual)(const NAL_DEVICE_LOCATION*, NAL_DEVICE_LOCATION*, u32*);
    NAL_STATUS (*describe)(NAL_DEVICE*, NAL_DEVICE_LOCATION);
  } modules[] = {
#define MODULE(N)                           \
  {NalIsSupportedDeviceModule##N,           \
   NalInitializeAdapterModule##N,           \
   NalGetValidityCodeModule##N,             \
   NalIsActiveModule##N,                    \
   NalModuleScanForVirtualDevicesModule##N, \
   NalModuleGetDeviceInformationModule##N}
      MODULE(5), MODULE(6), MODULE(7), MODULE(8), MODULE(9),
#undef MODULE
  };
  for (const auto& module : modules) {
    EXPECT_FALSE(module.is_supported(&location));
    EXPECT_EQ(Text(module.initialize(nullptr, &handle, NAL_INIT_FULL, location)),
              "This module does not support this device");
    EXPECT_EQ(module.validity_code(), 0u);
    EXPECT_FALSE(module.is_active());
    u32 count = 5;
    EXPECT_EQ(module.scan_virtual(&location, nullptr, &count), NAL_SUCCESS);
    EXPECT_EQ(count, 0u);
    NAL_DEVICE device{.VendorId = 0x1234};
    EXPECT_EQ(module.describe(&device, location), NAL_INVALID_PARAMETER);
    EXPECT_EQ(device.VendorId, 0x1234) << "the record is left as it was";
  }
  EXPECT_EQ(machine.board().access_count(), 0u);
}

NAL_DEVICE_LOCATION VirtualFunctionOf(const Board& board) {
  NAL_DEVICE_LOCATION location = LocationOf(board);
  location.Signature = NAL_SIGNATURE;
  location.IsVirtual = 1;
  return location;
}

TEST(Open, VirtualFunctionIsDescribedByItsModuleAndLeavesTheInterfaceUp) {
  TestMachine machine;
  const AccessLayer layer(machine);
  NAL_DEVICE_LOCATION location = VirtualFunctionOf(machine.board());
  NAL_ADAPTER_HANDLE handle = nullptr;
  ASSERT_EQ(Text(NalInitializeAdapter(nullptr, &handle, NAL_INIT_FULL, location)), kPassed);
  EXPECT_TRUE(machine.IsInterfaceUp("eth0"));
  EXPECT_EQ(handle->InitFlags, NAL_INIT_FULL);
  NalReleaseAdapter(handle);
  location.Module = 1;
  EXPECT_EQ(NalInitializeAdapter(nullptr, &handle, NAL_INIT_FULL, location), NAL_INVALID_PARAMETER);
}

TEST(Open, TableHolds128Adapters) {
  TestMachine machine;
  const AccessLayer layer(machine);
  const NAL_DEVICE_LOCATION location = VirtualFunctionOf(machine.board());  // which needs no scan
  std::vector<NAL_ADAPTER_HANDLE> handles(128);
  for (NAL_ADAPTER_HANDLE& handle : handles)
    ASSERT_EQ(NalInitializeAdapter(nullptr, &handle, 0, location), NAL_SUCCESS);
  NAL_ADAPTER_HANDLE another = handles[0];
  EXPECT_EQ(Text(NalInitializeAdapter(nullptr, &another, 0, location)), "Adapter initialization failed");
  EXPECT_EQ(another, nullptr);
  NalReleaseAdapter(handles[5]);
  EXPECT_EQ(NalInitializeAdapter(nullptr, &handles[5], 0, location), NAL_SUCCESS);
  for (NAL_ADAPTER_HANDLE handle : handles) NalReleaseAdapter(handle);
}

TEST(Open, FailsWhenTheInterfacesCannotBeSearched) {
  TestMachine machine;
  const AccessLayer layer(machine);
  rlimit saved{};
  getrlimit(RLIMIT_NOFILE, &saved);
  const rlimit noSockets{0, saved.rlim_max};
  const NAL_DEVICE_LOCATION location = LocationOf(machine.board());
  NAL_ADAPTER_HANDLE handle = nullptr;

  setrlimit(RLIMIT_NOFILE, &noSockets);
  const NAL_STATUS status = NalInitializeAdapter(nullptr, &handle, NAL_INIT_FULL, location);
  setrlimit(RLIMIT_NOFILE, &saved);

  EXPECT_EQ(Text(status), "IOCTL to driver failed");
  EXPECT_EQ(machine.board().access_count(), 0u);
  NalReleaseAdapter(handle);
}

TEST(Interface, NameIsNeverMoreThanAnArgumentOfTheCommand) {
  TestMachine machine;
  for (const char* name : {"x;>hit;true", "-V"})
    EXPECT_EQ(Text(_NalDownLinuxDriver(name)), "IOCTL to driver failed");
  EXPECT_FALSE(std::filesystem::exists("hit"));
  EXPECT_THAT(machine.CommandLog(), testing::ElementsAre("ifconfig x;>hit;true down"));
}

using Operations = OpenBoard;

TEST_F(Operations, SecondClaimFailsAndLeavesTheFirstAlone) {
  NAL_ADAPTER_HANDLE second = nullptr;
  EXPECT_EQ(Text(NalInitializeAdapter(nullptr, &second, NAL_INIT_FULL, adapter->DeviceLocation)),
            "Adapter is already in use");
  EXPECT_EQ(NalReleaseAdapter(second), NAL_SUCCESS);
  EXPECT_THAT(machine.driver().Leftovers(), testing::Contains("1 claims"));
  EXPECT_FALSE(machine.IsInterfaceUp("eth0"));
}

TEST_F(Operations, NodeThatFailsToReopenKeepsNeitherTestsNorMemory) {
  ASSERT_EQ(open.Run(SelfTest::kInterrupt), kPassed);
  script.open_status = HardwareFailure();
  EXPECT_EQ(CudlInitializeAdapter(NAL_INIT_FULL, node), HardwareFailure());
  EXPECT_FALSE(node->MsiMessagePage);
  EXPECT_EQ(CudlTestAdapterInterrupt(node), NotImplemented());
}

TEST_F(Operations, ReleasedHandleReachesNoSlot) {
  EXPECT_EQ(CudlReleaseAdapter(node), NAL_SUCCESS);
  u32 value = 0;
  EXPECT_EQ(NalResetAdapter(adapter), InvalidHandle());
  EXPECT_EQ(NalReadEeprom16(adapter, 0, nullptr), InvalidHandle());
  EXPECT_EQ(NalTransmitData(adapter, nullptr, 0, nullptr), InvalidHandle());
  EXPECT_EQ(NalReadMacRegister32(adapter, 0, &value), NAL_INVALID_PARAMETER);
  EXPECT_EQ(NalGetMediaType(adapter), NAL_MEDIA_UNKNOWN);
  EXPECT_EQ(NalGetEepromInfo(adapter), nullptr);
  EXPECT_EQ(NalGetOffloadCapabilities(adapter) | NalGetCurrentResourceMethod(adapter, true), 0u);
  EXPECT_EQ(NalSetTimesyncParams(adapter, nullptr), NAL_INVALID_PARAMETER);
  EXPECT_EQ(NalReleaseAdapter(adapter), InvalidHandle());
  EXPECT_EQ(CudlReleaseAdapter(node), NAL_INVALID_PARAMETER);
  EXPECT_EQ(open.Run(SelfTest::kFifo), "Adapter not ready");
}

TEST_F(Operations, EmptySlotsAndBadArgumentsHaveTheirAnswers) {
  u32 count = 0;
  EXPECT_EQ(NalHasLinkChanged(adapter), 3);
  EXPECT_EQ(NalReadEeprom16(adapter, 0, nullptr), NAL_INVALID_PARAMETER);
  EXPECT_EQ(NalTransmitDataOnQueue(adapter, 1, nullptr, 0, nullptr), InvalidHandle());
  EXPECT_EQ(NalGetReceiveResourceCountOnQueue(adapter, 1, &count), NAL_INVALID_PARAMETER);
  EXPECT_EQ(open.Run(SelfTest::kRegisters), "Not Implemented");
}

TEST_F(Operations, ModuleFillsTheRecordBeforeItIsReported) {
  adapter->Dispatch.GetEepromSize = [](NAL_ADAPTER_HANDLE self, u32*) {
    return self->EepromInfo.EepromSize += 64, NAL_SUCCESS;
  };
  for (int call = 0; call < 2; ++call) EXPECT_EQ(NalGetEepromInfo(adapter)->EepromSize, 64u);
  adapter->Dispatch.GetMaxPacketSize = [](NAL_ADAPTER_HANDLE self) { return self->MaxPacketSize = 9000, 0u; };
  u32 bytes = 0;
  NalGetMaxPacketSize(adapter, &bytes);
  EXPECT_EQ(bytes, 9000u);
  u64 physical = 0;
  EXPECT_EQ(NalGetRegisterSetAddress(adapter, &physical), adapter->RegisterSet);
  EXPECT_EQ(physical, machine.board().BarAddress(0));
}

TEST_F(Operations, ResetWaitsAlwaysAndTellsOnlyOfSuccess) {
  int resets = 0;
  adapter->OnReset = {[](void* count) { ++*static_cast<int*>(count); }, &resets};
  NalSetResetDelay(adapter, 7);
  const u64 start = sim::Now();
  NalResetAdapter(adapter);
  adapter->Dispatch.ResetAdapter = [](NAL_ADAPTER_HANDLE) { return HardwareFailure(); };
  EXPECT_EQ(open.Run(SelfTest::kEeprom), "Adapter not ready");
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(sim::Now() - start, 14000u);
}

TEST_F(Operations, OffloadModeFollowsTheCapabilitiesAndTheModule) {
  adapter->OffloadCapabilities = NAL_OFFLOAD_TSO | NAL_OFFLOAD_RSS;
  adapter->Dispatch.SetOffloadMode = [](NAL_ADAPTER_HANDLE, u32 mode) {
    return mode == NAL_OFFLOAD_TSO ? NAL_SUCCESS : FeatureNotSupported();
  };
  EXPECT_EQ(NalSetOffloadMode(adapter, NAL_OFFLOAD_TSO), NAL_SUCCESS);
  EXPECT_EQ(NalSetOffloadMode(adapter, NAL_OFFLOAD_IPSEC), NAL_INVALID_PARAMETER);
  EXPECT_EQ(NalGetOffloadMode(adapter), NAL_OFFLOAD_TSO);
  EXPECT_EQ(NalSetOffloadMode(adapter, NAL_OFFLOAD_RSS), FeatureNotSupported());
  EXPECT_EQ(NalGetOffloadMode(adapter), 0u);
}

TEST_F(Operations, DerivedTuplesAvoidTheCallersFilters) {
  adapter->Dispatch.GetFilterCount = [](NAL_ADAPTER_HANDLE, u32) { return 2u; };
  const NAL_TUPLE_FILTER filters[2] = {{.FirstAddress = 20}, {.SecondPort = 71}};
  const NAL_TUPLE_PARAMETERS parameters{.Filters = filters};
  ASSERT_EQ(NalSetTupleParams(adapter, &parameters, true), NAL_SUCCESS);
  const NAL_TUPLE_PARAMETERS& kept = adapter->TupleParameters;
  EXPECT_NE(kept.Filters, filters);
  EXPECT_EQ(kept.Filters[1].SecondPort, 71);
  EXPECT_THAT(kept.Derived[0], testing::FieldsAre(31, 37, 31, 37, 0, testing::_));
  EXPECT_THAT(kept.Derived[1], testing::FieldsAre(101, 103, 101, 103, 1, testing::_));
}

TEST_F(Operations, AdapterKeepsItsOwnCopyOfTheOffloadDefaults) {
  adapter->Dispatch.GetIpSecMaxSecurityAssociations = [](NAL_ADAPTER_HANDLE) { return 2u; };
  ASSERT_EQ(_NalSetupIpSecDefaults(adapter), NAL_SUCCESS);
  EXPECT_THAT(adapter->IpSecParameters.Associations[0].Words, testing::ElementsAre(NAL_ALL_ONES, 1, 0));
  EXPECT_EQ(adapter->IpSecParameters.Associations[1].Spi, 0u);
  _NalSetupTsoDefaults(adapter);
  EXPECT_EQ(adapter->TsoMaximumSegmentSize, 560u);
  _NalSetupMacSecDefaults(adapter, node->PermanentNetAddress);
  EXPECT_EQ(
      u64{adapter->MacSecParameters.StationAddressHigh} << 32 | adapter->MacSecParameters.StationAddressLow,
      0x070605040302u);
}

using TransmitPool = OpenBoard;

TEST_F(TransmitPool, HandsEachBufferToOneQueueAtATime) {
  ASSERT_EQ(_NalAllocateTransmitBuffers(adapter, 1, 64, 0), NAL_SUCCESS);
  ASSERT_EQ(_NalAllocateTransmitBuffers(adapter, 3, 64, 0), NAL_SUCCESS);
  for (const u32 expected : {0u, 1u, 2u, NAL_NO_TRANSMIT_BUFFER})
    EXPECT_EQ(_NalGetNextAvailableTransmitBuffer(adapter, 4), expected);

  u32 index = 1;
  EXPECT_EQ(_NalReleaseTransmitBufferAt(adapter, &index, 0), NAL_INVALID_PARAMETER);
  EXPECT_EQ(_NalReleaseTransmitBufferAt(adapter, &index, 4), NAL_SUCCESS);
  EXPECT_EQ(_NalReleaseTransmitBufferAt(adapter, &index, 4), NAL_INVALID_PARAMETER);
  EXPECT_EQ(_NalGetTransmitBufferCount(adapter), 1u);
  EXPECT_EQ(_NalGetNextAvailableTransmitBuffer(adapter, 0), 1u);

  _NalResetAllTransmitBuffers(adapter);
  adapter->Dispatch.GetTransmitDescriptorCountOnQueue = [](NAL_ADAPTER_HANDLE, u32 queue, u32* count) {
    return *count = queue == 0 ? 20 : 2, NAL_SUCCESS;
  };
  for (const u32 queue : {0, 1}) {
    u32 usable = 0;
    _NalGetTransmitResourceCountOnQueue(adapter, queue, &usable);
    EXPECT_EQ(usable, queue == 0 ? 3u : 2u);
  }
}

TEST_F(TransmitPool, KeepsEightBuffersOrNone) {
  machine.driver().FailAllocations(7, 1);
  EXPECT_EQ(_NalAllocateTransmitBuffers(adapter, 64, 64, 0), AllocationFailed());
  EXPECT_EQ(_NalGetTransmitBufferCount(adapter), 0u);
  machine.driver().FailAllocations(8, 1);
  EXPECT_EQ(_NalAllocateTransmitBuffers(adapter, 64, 64, 0), AllocatedLessThanRequested());
  EXPECT_EQ(_NalGetTransmitBufferCount(adapter), 8u);
}

}  // namespace
}  // namespace inteltest
