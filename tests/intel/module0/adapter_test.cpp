// Claiming, opening and releasing a gigabit adapter, and reaching its registers, filters and counters.
#include <array>

#include "intel/adapters/module0/module0.h"
#include "tests/intel/module0/bench.h"
#include "tests/intel/support/frames.h"

namespace {

using testing::ElementsAre;

TEST(GigabitModule, ClassifiesIntelDevicesByTheirId) {
  // The last row is the negative case: 0x1229 carries vendor 0x8086 like the others but gets type
  // 0, which NalIsPro1000Device must turn into false.
  const std::pair<u16, NAL_MAC_TYPE> kDevices[] = {
      {0x1000, 1},  {0x1004, 3},  {0x1008, 6},  {0x100E, 7},  {0x100F, 8},  {0x1079, 8},  {0x1076, 11},
      {0x1075, 13}, {0x107D, 20}, {0x108B, 30}, {0x150C, 31}, {0x1096, 40}, {0x1049, 50}, {0x10BE, 51},
      {0x10DE, 52}, {0x10EA, 53}, {0xFF20, 60}, {0x10C9, 62}, {0x10CA, 63}, {0x150E, 64}, {0x1229, 0}};
  for (const auto& [id, type] : kDevices) {
    const PCI_DEVICE header{.VendorId = 0x8086, .DeviceId = id};
    EXPECT_EQ(_NalI8254xGetMacIdFromPci(&header, nullptr), type) << std::hex << id;
    EXPECT_EQ(NalIsPro1000Device(&header), type != 0) << std::hex << id;
  }
  const PCI_DEVICE otherVendor{.VendorId = 0x14E4, .DeviceId = 0x105E};
  EXPECT_FALSE(NalIsPro1000Device(&otherVendor));
}

TEST(GigabitModule, EachControllerGetsItsQueuesAndOffloads) {
  // Pools times queues per pool need not give the queue count, so each column is written out: 8 *
  // 2 is 16 on the 10c9, but the 10de has 2 * 2 against 2 queues.
  const struct {
    const char* device;
    u32 transmit, receive, pools, queuesPerPool, offloads;
  } kRows[] = {
      {"100e", 1, 1, 1, 1, 0},          {"105e", 2, 1, 1, 1, 0x00002055}, {"10d3", 2, 2, 1, 1, 0x00012055},
      {"104c", 1, 1, 1, 1, 0x00002055}, {"10cc", 2, 2, 1, 1, 0x00002055}, {"10de", 2, 2, 2, 2, 0x00016055},
      {"10ea", 1, 1, 1, 1, 0x00006055}, {"10a7", 4, 4, 4, 1, 0x00002055}, {"10c9", 16, 16, 8, 2, 0x0809E055},
      {"150e", 8, 8, 8, 1, 0x0D652055}};
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.device);
    Bench bench(row.device);
    EXPECT_EQ(NalGetTxQueueCount(bench.handle), row.transmit);
    EXPECT_EQ(NalGetRxQueueCount(bench.handle), row.receive);
    EXPECT_EQ(NalGetOffloadCapabilities(bench.handle), row.offloads);
    // Queues are numbered from 0, so the count itself is the first number refused.
    EXPECT_EQ(NalSetCurrentRxQueue(bench.handle, row.receive), NAL_INVALID_PARAMETER);

    u32 pools = 0;
    u32 queuesPerPool = 0;
    NalGetNoOfVmdqPoolsSupported(bench.handle, &pools, &queuesPerPool, nullptr);
    EXPECT_EQ(pools, row.pools);
    EXPECT_EQ(queuesPerPool, row.queuesPerPool);
  }
}

TEST(GigabitModule, TellsItsRegisterWindowAndTheLinkSettingsItKeeps) {
  const struct {
    const char* device;
    u32 advertised, forced;
  } kRows[] = {{"105e", 0x2F, 0xFFFF}, {"105f,media=fibre", 0x20, 0x20}};
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.device);
    Bench bench(row.device);
    u64 physical = 0;
    EXPECT_EQ(NalGetRegisterSetAddress(bench.handle, &physical), bench.handle->RegisterSet);
    EXPECT_EQ(physical, bench.handle->RegisterSetPhysical);
    // Two unset addresses would pass the comparison above as well, so 0 is ruled out here.
    EXPECT_NE(physical, 0u);

    // RecordSize goes in as 0 and must come back as 28: the call fills it in and demands no size
    // from its caller.
    NAL_LINK_SETTINGS settings{.RecordSize = 0};
    EXPECT_EQ(NalGetLinkSettings(bench.handle, nullptr), NAL_INVALID_PARAMETER);
    ASSERT_EQ(NalGetLinkSettings(bench.handle, &settings), NAL_SUCCESS);
    EXPECT_EQ(settings.RecordSize, 28u);
    EXPECT_TRUE(settings.AutoNegEnabled);
    EXPECT_EQ(settings.AutoNegAdvertisedSpeedDuplex, row.advertised);
    EXPECT_EQ(settings.ForcedSpeedDuplex, row.forced);
    EXPECT_EQ(settings.LoopbackMode, 0xFFFFu);
  }
}

TEST(GigabitStop, MasksTheInterruptsThatWereOn) {
  constexpr u32 kIms = 0x00D0;
  Bench bench("105e");
  NalSetInterrupts(bench.handle, true);
  // Unless something was on beforehand, the zero after the stop would prove nothing.
  EXPECT_NE(bench.Read(kIms), 0u);
  NalStopAdapter(bench.handle);
  EXPECT_EQ(bench.Read(kIms), 0u);
}

// In order: the pool of 64, two blocks for each of the four transmit queues, a receive ring, its buffers.
TEST(GigabitStart, ReportsAnyAllocationThatFailsAndReleasesCleanly) {
  // Each number is how many allocations succeed before one fails. 0 leaves the pool empty, 64 hits
  // the first transmit block, 67 the fourth, 72 (64 + 4 * 2) the receive ring and 100 one of its
  // buffers. The numbers depend on the 10a7 having four transmit queues.
  for (const u32 skip : {0, 64, 67, 72, 100}) {
    SCOPED_TRACE(skip);
    Bench bench("10a7");
    bench.machine.driver().FailAllocations(skip, 1);
    EXPECT_EQ(Text(NalStartAdapter(bench.handle)), "Resource allocation failed");
    EXPECT_TRUE(bench.handle->AdapterStopped);
  }
}

TEST(GigabitStart, MakesDoWithASmallerPoolAndThenLeavesARunningAdapterAlone) {
  Bench bench("105e");
  // The ninth buffer fails and the pool stays at 8. Only an empty pool is fatal, as the skip of 0
  // in the test before shows; the rings still get their memory because just one allocation fails.
  bench.machine.driver().FailAllocations(8, 1);
  ASSERT_EQ(Text(NalStartAdapter(bench.handle)), "Success");
  EXPECT_EQ(bench.handle->TransmitBufferCount, 8u);

  u32 writes = 0;
  bench.model.set_observer([&](u32, u32, Model::Via) { ++writes; });
  EXPECT_EQ(Text(NalStartAdapter(bench.handle)), "Success");
  EXPECT_EQ(writes, 0u);
  // The observer holds a reference to writes, which is destroyed before bench, so it must be gone
  // before bench is torn down.
  bench.model.set_observer({});
}

TEST(GigabitRelease, UnmapsTheChipsetFlashThatOnlyTheNvmUsed) {
  Bench bench("10bd", {}, NAL_INIT_EEPROM | NAL_INIT_PCI_COMMAND);
  u16 word = 0;
  EXPECT_EQ(Text(NalReadEeprom16(bench.handle, 0, &word)), "Success");
  EXPECT_EQ(word, bench.model.NvmImage()[0]);
}

TEST(GigabitRegisters, OffsetsThatAControllerLacksAreRefused) {
  const struct {
    const char* device;
    u32 offset;
    bool exists;
  } kRows[] = {
      {"1004", 0x5800, false}, {"1008", 0x5800, true}, {"1008", 0x1FFFE, false}, {"1008", 0x20000, false}};
  for (const auto& row : kRows) {
    Bench bench(row.device);
    u32 value = 0;
    const NAL_STATUS expected = row.exists ? NAL_SUCCESS : InvalidMacRegister();
    EXPECT_EQ(NalReadMacRegister32(bench.handle, row.offset, &value), expected) << row.offset;
    EXPECT_EQ(NalWriteMacRegister32(bench.handle, row.offset, 0), expected) << row.offset;
  }
}

TEST(GigabitRegisters, CanBeReachedThroughTheIoBar) {
  Bench bench("100e", {}, NAL_INIT_IO_REGISTERS | NAL_INIT_PCI_COMMAND);
  // Starts as the wrong answer, so a write that never reaches the observer fails the test too.
  Model::Via seen = Model::Via::kMemory;
  bench.model.set_observer([&](u32, u32, Model::Via via) { seen = via; });
  NalWriteMacRegister32(bench.handle, 0x170, 0x1234);
  bench.model.set_observer({});
  EXPECT_EQ(seen, Model::Via::kIoPorts);
  EXPECT_EQ(bench.Read(0x170), 0x1234u);
}

TEST(GigabitRegisters, ArraysOfThe82542AreReachedFromTheirTranslatedBase) {
  Bench bench("1000,mac=02:11:22:33:44:55");
  EXPECT_THAT(inteltest::MacAddressOf(bench.handle), ElementsAre(0x02, 0x11, 0x22, 0x33, 0x44, 0x55));

  // The VLAN table has one bit for each id in words of 32: id 100 is word 3 (100 / 32), bit 4 (100
  // % 32). Id 101 is the next bit of the same word and stays off.
  bench.model.registers()[0x5600 + 4 * 3] = 1 << 4;
  EXPECT_TRUE(NalIsVlanIdEnabled(bench.handle, 100));
  EXPECT_FALSE(NalIsVlanIdEnabled(bench.handle, 101));

  // This is the upper word of receive address entry 14, at eight bytes an entry. Turning the
  // receiver off must clear its valid bit, bit 31, and keep the rest, so 0x80000001 becomes 1.
  bench.model.registers()[0x5404 + 8 * 14] = 0x80000001;
  NalSetReceiveUnit(bench.handle, false);
  EXPECT_EQ(bench.model.registers()[0x5404 + 8 * 14], 1u);
}

TEST(GigabitPhy, WakeupPagesAreReachedAndClosedAgain) {
  Bench bench("10de");
  // The wakeup pages are opened through this register, so its value from before must be back at
  // the end.
  const u16 control = bench.model.phy().Peek(769, 17);
  for (const u32 page : {800, 801}) {
    // The page number doubles as the value written, so an access that lands on the other page
    // shows up.
    ASSERT_EQ(NalWritePhyRegister16Ex(bench.handle, page, 5, page), NAL_SUCCESS);
    u16 value = 0;
    ASSERT_EQ(NalReadPhyRegister16Ex(bench.handle, page, 5, &value), NAL_SUCCESS);
    EXPECT_EQ(value, page);
    // Peek looks into the model directly; a write and a read that both went to the same wrong page
    // would still agree with each other.
    EXPECT_EQ(bench.model.phy().Peek(page, 5), page);
  }
  EXPECT_EQ(bench.model.phy().Peek(769, 17), control);
  EXPECT_FALSE(bench.model.semaphores().AnyHeld());
}

TEST(GigabitPhy, ValidationBoardOf82574NeedsNoSemaphore) {
  Bench bench("f0f3");
  u32 id = 0;
  u16 control = 0;
  NalGetPhyId(bench.handle, &id);
  EXPECT_EQ(id, 0x01410CD0u);
  EXPECT_EQ(Text(NalReadPhyRegister16(bench.handle, 0, &control)), "Success");
  EXPECT_EQ(Text(NalResetAdapter(bench.handle)), "Success");
}

TEST(GigabitFilters, AnAddressBelongsToTheQueuesOfItsPool) {
  const sim::MacAddress address = {2, 3, 4, 5, 6, 7};
  const struct {
    // The 10de keeps a pool number in the field, so 1 means pool 1. The 10c9 keeps one bit for
    // each pool, so 0b0110 means pools 1 and 2. Pool 0 is in neither.
    const char* device;
    u32 low, poolField, pool;
  } kRows[] = {{"10de", 0x5408, 1, 1}, {"10c9", 0x54E8, 0b0110, 2}};
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.device);
    Bench bench(row.device);
    // The address is stored lowest byte first: 2, 3, 4, 5 make 0x05040302, and 6, 7 make 0x0706 in
    // the upper word. The pool field starts at bit 18 there, and bit 31 makes the entry valid.
    bench.model.registers()[row.low] = 0x05040302;
    bench.model.registers()[row.low + 4] = row.poolField << 18 | 0x0706;
    EXPECT_FALSE(NalCheckMacAdrForQueue(bench.handle, address.data(), row.pool)) << "not yet valid";
    bench.model.registers()[row.low + 4] |= 0x80000000;
    EXPECT_TRUE(NalCheckMacAdrForQueue(bench.handle, address.data(), row.pool));
    EXPECT_FALSE(NalCheckMacAdrForQueue(bench.handle, address.data(), 0));

    sim::MacAddress held{};
    EXPECT_EQ(
        NalGetRarEntry(bench.handle, NalGetNumberOfRarEntries(bench.handle), held.data(), nullptr, nullptr),
        NAL_INVALID_PARAMETER);
  }
}

TEST(GigabitOffload, ChecksumsFollowTheModeAndARefusalChangesNothing) {
  constexpr u32 kRxcsum = 0x5000;
  Bench bench("10c9");
  // Cleared first, so that the 0x300 below comes from the call alone.
  bench.model.registers()[kRxcsum] = 0;
  EXPECT_EQ(NalSetOffloadMode(bench.handle, 0x50), NAL_SUCCESS);
  EXPECT_EQ(bench.Read(kRxcsum), 0x300u);
  EXPECT_EQ(NalSetOffloadMode(bench.handle, 0), NAL_SUCCESS);
  EXPECT_EQ(bench.Read(kRxcsum), 0u);

  // 0x10 is part of the mode accepted above. If it were applied before the refusal of the other
  // flag, the register would no longer read 0.
  EXPECT_EQ(NalSetOffloadMode(bench.handle, 0x10 | NAL_OFFLOAD_TIMESYNC), NotImplemented());
  EXPECT_EQ(NalSetOffloadMode(bench.handle, NAL_OFFLOAD_IPSEC | NAL_OFFLOAD_MACSEC), FeatureNotSupported());
  EXPECT_EQ(bench.Read(kRxcsum), 0u);
}

TEST(GigabitStatistics, CountersAddUpInTheirPlaces) {
  Bench bench("10a7");
  std::array<u64, 80> counters{};
  // Pairs of register offset and index in the caller's array of 64-bit counters.
  const std::pair<u32, u32> kPlaces[] = {{0x4000, 0},  {0x4004, 1},  {0x4020, 8},  {0x4080, 29},
                                         {0x40B0, 36}, {0x40BC, 39}, {0x40D4, 43}, {0x40F4, 51},
                                         {0x40FC, 53}, {0x403C, 64}, {0x4118, 72}, {0x4138, 76}};
  const auto count = [&] {
    // Index plus one gives every place a different value other than 0, so swapped or skipped
    // counters are noticed.
    for (const auto& [offset, index] : kPlaces) bench.model.registers()[offset] = index + 1;
    bench.model.registers()[0x4094] = 1;
  };
  count();
  // One byte short of the 640 needed. The caller's array stays untouched, but the registers are
  // still collected, which is why the totals below cover both rounds.
  EXPECT_EQ(NalGetAdapterStatistics(bench.handle, counters.data(), sizeof counters - 1), NotEnoughSpace());
  EXPECT_THAT(counters, testing::Each(0));
  count();
  ASSERT_EQ(NalGetAdapterStatistics(bench.handle, counters.data(), sizeof counters), NAL_SUCCESS);

  std::array<u64, 80> expected{};
  for (const auto& [offset, index] : kPlaces) expected[index] = 2 * (index + 1);
  // 0x4094 is the upper half of a 64-bit counter, so two rounds of 1 add up to 2 << 32.
  expected[31] = 2ull << 32;
  EXPECT_EQ(counters, expected);
  // The 6 matches the totals at places 0 and 1, which are 2 and 4.
  EXPECT_EQ(NalGetHwStatFailures(bench.handle), 6u);
}

TEST(GigabitPacketBuffer, EveryDwordIsAPlaceOfItsOwnUpToTheEnd) {
  for (const std::string device : {"100e", "10bd", "10a7", "10c9", "150e"}) {
    SCOPED_TRACE(device);
    // The second port, whose part of a shared memory does not begin at 0.
    sim::Machine machine({"8086:" + device + ",pci=01:00.0", "8086:" + device + ",pci=01:00.1"});
    inteltest::OpenAdapter port(machine, inteltest::AccessMode::kDriver, NAL_INIT_FULL, 1);
    const u32 dwords = NalGetFifoSize(port.handle()) / 4;
    // With a size of 0 the loops below would pass without testing anything.
    ASSERT_GT(dwords, 0u);
    // The whole memory is written before any of it is read. If two indexes shared a place, the
    // later write would replace the earlier value and the read would find it.
    for (u32 i = 0; i < dwords; ++i) ASSERT_EQ(NalWriteFifo32(port.handle(), i, i), NAL_SUCCESS);
    u32 value = 0;
    for (u32 i = 0; i < dwords; ++i) {
      ASSERT_EQ(NalReadFifo32(port.handle(), i, &value), NAL_SUCCESS);
      ASSERT_EQ(value, i);
    }
    EXPECT_EQ(NalReadFifo32(port.handle(), dwords, &value), NAL_INVALID_PARAMETER);
    EXPECT_EQ(NalWriteFifo32(port.handle(), dwords, 0), NAL_INVALID_PARAMETER);
  }
}

TEST(GigabitPacketBuffer, ASmallShareOrASlowPhyLimitsTheFrameSize) {
  u32 bytes = 0;
  {
    Bench bench("105e");
    // The low half of this register is the receive share in kilobytes. A share of 2 gives 2048
    // bytes, less 17, so 2031 is the largest frame.
    bench.model.registers().StickBits(0x1000, 0xFFFFFFFF, 0x002E0002);
    NalGetMaxPacketSize(bench.handle, &bytes);
    EXPECT_EQ(bytes, 2048u - 17);
  }
  Bench bench("104c");
  // bytes still holds 2031 from the first adapter, so a call that wrote nothing would fail here.
  NalGetMaxPacketSize(bench.handle, &bytes);
  EXPECT_EQ(bytes, 1500u);
}

}  // namespace
