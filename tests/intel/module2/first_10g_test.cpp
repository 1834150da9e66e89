// The first 10-gigabit family: its self-tests, its MAC loopback and the operations beneath them.
#include <gmock/gmock.h>

#include "intel/adapters/module2/i8259x_i.h"
#include "sim/models/i8259x/first_10g_adapter.h"
#include "tests/intel/support/frames.h"

using namespace inteltest;
using enum SelfTest;
using Model = sim::i8259x::First10gAdapter;

namespace {

SELF_TEST_TABLE(First10gHealthy,
                Healthy({"8086:1048", "8086:1a48,fault=no-link"}, {kRegisters, kInterrupt, kEeprom}));
SELF_TEST_TABLE(First10gDirect,
                Healthy({"8086:1048"}, {kRegisters, kInterrupt, kEeprom}, AccessMode::kDirect));

const std::vector<SelfTestCase> kFaults = {
    {"8086:1048", kFifo, "Not Implemented"},
    {"8086:1048", kPhyLoopback, "Not Implemented"},
    {"8086:1048", kExternalLoopback, "Not Implemented"},
    {"8086:1048,fault=stuck-register", kRegisters, "Register test failed"},
    {"8086:1048,fault=no-interrupt", kInterrupt, "Interrupt test failed"},
    {"8086:1048,fault=eeprom-checksum", kEeprom, "EEPROM test failed"},
    {"8086:1048,fault=eeprom-checksum", kRegisters, kPassed},
    {"8086:1048,fault=dead", kRegisters, "Register test failed"},
    {"8086:1048,fault=dead", kInterrupt, "Interrupt test failed"},
    {"8086:1048,fault=dead", kEeprom, "EEPROM test failed"},
    {"8086:1048", kInterrupt, "Interrupt test failed", AccessMode::kDriver, "LastCauseLost",
     [](sim::Machine& machine) { machine.adapter<Model>().LoseCauses(1 << 9); }},
    {"8086:1048", kRegisters, "Resource allocation failed", AccessMode::kDriver, "MemoryRunsOut",
     [](sim::Machine& machine) { machine.driver().FailAllocations(100); }},
};
SELF_TEST_TABLE(First10gFaults, kFaults);

TEST(First10gLoopback, VerifiesEveryFrameAndLeavesLoopback) {
  const std::pair<std::string, std::string> kRows[] = {
      {"8086:1048,fault=no-link", kPassed},
      {"8086:1048,fault=corrupt-frames", "Packet failed validation"},
      {"8086:1048,fault=drop-frames", "Expected packet was not received"},
      {"8086:1048,fault=dead", "Resource is unavailable"},
  };
  sim::MachineOptions options;
  for (const auto& row : kRows) options.adapters.push_back(row.first);
  sim::Machine machine(options);
  machine.driver().set_memory_above_4gib(true);
  for (size_t i = 0; i < std::size(kRows); ++i) {
    SCOPED_TRACE(kRows[i].first);
    OpenAdapter open(machine, AccessMode::kDriver, NAL_INIT_FULL, i);
    CUDL_TXRX_PARAMETERS params = _CudlRandomFrameParameters(500, 100, 4096);
    params.UseCudlHardwareStats = true;
    EXPECT_EQ(Text(CudlTestMacLoopback(open.node(), nullptr, 0, nullptr, nullptr, params)), kRows[i].second);
    EXPECT_EQ(open.node()->VuduzStats.VerificationSuccess, kRows[i].second == kPassed ? 500u : 0u);
    EXPECT_FALSE(machine.adapter<Model>(i).InLoopback());
  }
}

TEST(First10gOptics, FollowTheDeviceId) {
  sim::Machine machine({"8086:1048", "8086:1b48", "8086:109e"});
  const ixgb_optics kExpected[] = {ixgb_optics::kTxn17401, ixgb_optics::kG6104, ixgb_optics::kUnknown};
  for (size_t i = 0; i < std::size(kExpected); ++i) {
    OpenAdapter open(machine, AccessMode::kDriver, NAL_INIT_FULL, i);
    EXPECT_EQ(Text(NalStartAdapter(open.handle())), kPassed);
    EXPECT_FALSE(ixgb::Hw(open.handle())->AdapterStopped);
    EXPECT_EQ(ixgb::Hw(open.handle())->PhyType, kExpected[i]);
  }
}

TEST(First10gOptics, AreToldApartByTheirVendorName) {
  sim::Machine machine({"8086:1a48"});
  OpenAdapter open(machine);
  NalResetAdapter(open.handle());
  EXPECT_EQ(ixgb::Hw(open.handle())->PhyType, ixgb_optics::kG6005);
  for (u16 i = 0; i < 5; ++i) machine.adapter<Model>().optics_register(1, 0x803A + i) = "INTEL"[i];
  NalResetAdapter(open.handle());
  EXPECT_EQ(ixgb::Hw(open.handle())->PhyType, ixgb_optics::kTxn17201);
}

TEST(First10gLink, ThatNeverAlignsIsGivenUpAfterEightResets) {
  sim::Machine machine({"8086:1048,fault=no-link"});
  OpenAdapter open(machine);
  sim::RegisterFile& registers = machine.adapter<Model>().registers();
  u32 statusReads = 0;
  registers.OnRead(0x0010, [&] {
    ++statusReads;
    return registers[0x0010];
  });
  ixgb_check_for_link(ixgb::Hw(open.handle()));
  EXPECT_FALSE(ixgb::Hw(open.handle())->LinkUp);
  EXPECT_EQ(statusReads, 1u + 8 + 7 * 256);  // the first reset is given 8 polls, each later one 256
}

TEST(First10gFlash, IsMappedAsFarAsTheEepromSays) {
  sim::Machine machine({"8086:1048"});
  machine.adapter<Model>().memories().SetEepromWord(15, 1 << 9);
  OpenAdapter open(machine);
  u32 size = 0;
  EXPECT_EQ(Text(NalGetFlashSize(open.handle(), &size)), kPassed);
  EXPECT_EQ(size, 0x20000u);
  EXPECT_EQ(open.handle()->FlashInfo.FlashPhysicalSize, 0x40000u);
}

TEST(First10gStart, MakesRingsOnlyWhenItInitialisesTheHardware) {
  sim::Machine machine({"8086:1048"});
  OpenAdapter open(machine, AccessMode::kDriver, NAL_INIT_FULL & ~NAL_INIT_HARDWARE);
  const u64 allocations = machine.driver().allocation_count();
  EXPECT_EQ(Text(NalStartAdapter(open.handle())), kPassed);
  EXPECT_EQ(machine.driver().allocation_count(), allocations);
  EXPECT_TRUE(ixgb::Hw(open.handle())->AdapterStopped);
  EXPECT_EQ(Send(open.handle(), FrameTo(machine.adapter(), 64)), "Resource is unavailable");
}

// An open adapter, whose plug returns every frame.
class First10g : public testing::Test {
 protected:
  sim::Machine machine{"8086:1048"};
  Model& model = machine.adapter<Model>();
  OpenAdapter open{machine};
  NAL_ADAPTER_HANDLE adapter = open.handle();
};

TEST_F(First10g, RegisterTestNamesTheRowThatFailed) {
  EXPECT_EQ(open.Run(kRegisters), kPassed);
  EXPECT_EQ(open.failing_register(), 0xFFFFFFFF);
  model.registers().StickBits(0x05FC, 1u << 31, 0);
  EXPECT_EQ(open.Run(kRegisters), "Register test failed");
  EXPECT_EQ(open.failing_register(), 0x0400u);
}

TEST_F(First10g, MacAddressNeedsChecksumAndSignature) {
  sim::MacAddress address{};
  u32 words = 0;
  NalGetEepromSize(adapter, &words);
  EXPECT_EQ(words, 64u);
  EXPECT_EQ(Text(NalWriteEeprom16(adapter, 64, 0)), "EEPROM index is bad or out of range");
  NalWriteEeprom16(adapter, 2, 0x5544);
  EXPECT_EQ(Text(NalReadAdapterMacAddress(adapter, address.data())), "EEPROM image is bad");
  NalUpdateEepromChecksum(adapter);
  EXPECT_THAT(MacAddressOf(adapter), testing::ElementsAre(0x00, 0x1B, 0x21, 0x3C, 0x44, 0x55));
  NalWriteEeprom16(adapter, 10, 0x8000);
  NalUpdateEepromChecksum(adapter);
  EXPECT_EQ(Text(NalReadAdapterMacAddress(adapter, address.data())), "EEPROM image is bad");
}

TEST_F(First10g, RingsOfARoundedUpCountWrapWithinTheirMemory) {
  ASSERT_EQ(Text(NalI8259xAllocateTransmitResources(adapter, 100)), kPassed);
  ASSERT_EQ(Text(NalI8259xAllocateReceiveResources(adapter, 100)), kPassed);
  StartUnits(adapter);
  EXPECT_EQ(model.registers()[0x0610], 104u * 16);
  for (u32 i = 0; i < 250; ++i) {
    ASSERT_EQ(Send(adapter, FrameTo(model, 64, i)), kPassed);
    ASSERT_EQ(Receive(adapter), FrameTo(model, 64, i));
  }
}

TEST_F(First10g, StalledTransmitterRunsOutOfDescriptors) {
  NalStartAdapter(adapter);
  const Frame frame = FrameTo(model, 64);
  u32 queued = 0;
  while (queued < 100 && Send(adapter, frame) == "Transmit packet timed out") ++queued;
  EXPECT_EQ(queued, 62u);
  EXPECT_EQ(Send(adapter, frame), "Resource is unavailable");
  EXPECT_EQ(ixgb::Family(adapter).TxQueue.FreeCount, 2u);
}

TEST_F(First10g, LengthsAreKeptToTheirBuffers) {
  StartUnits(adapter);
  EXPECT_EQ(Send(adapter, FrameTo(model, 4097)), "The packet size is too large for this adapter");
  Send(adapter, FrameTo(model, 1000));
  EXPECT_EQ(Receive(adapter, 60), FrameTo(model, 60));
  EXPECT_EQ(Receive(adapter), Frame());

  Send(adapter, FrameTo(model, 64));
  model.DmaStore<u16>(ixgb::Family(adapter).RxQueue.RingPhysicalAddress() + 16 + 8, 0xFFFF);
  EXPECT_EQ(Receive(adapter).size(), 4096u);
}

TEST_F(First10g, ConfirmWithoutTriesTimesOutThoughTheFrameGoesOut) {
  StartUnits(adapter);
  const Frame frame = FrameTo(model, 64);
  EXPECT_EQ(Text(_NalI8259xTransmitDataOnQueueAndConfirm(adapter, 0, frame.data(), frame.size(), 0, nullptr)),
            "Transmit packet timed out");
  EXPECT_EQ(Receive(adapter), frame);
}

TEST_F(First10g, CallersDescriptorsAreSentAndReturned) {
  StartUnits(adapter);
  const Frame frame = FrameTo(model, 64);
  const NAL_GENERIC_DESCRIPTOR withoutData{.High = 0x08000000}, lastData{.High = 0x09100000};
  EXPECT_EQ(Text(NalTransmitDescriptorOnQueue(adapter, 0, &withoutData)), kPassed);
  EXPECT_EQ(
      Text(NalTransmitDataAndDescriptorOnQueue(adapter, 0, frame.data(), frame.size(), nullptr, &lastData)),
      kPassed);
  NAL_GENERIC_DESCRIPTOR received{};
  EXPECT_EQ(Text(NalReceiveDataAndDescriptorOnQueue(adapter, 0, nullptr, nullptr, nullptr, &received)),
            kPassed);
  EXPECT_EQ(received.High, 0x3'0000'0040u);  // done, end of packet, 64 bytes
  EXPECT_EQ(Receive(adapter), Frame());
}

TEST_F(First10g, StartOfARestartedAdapterLeavesItsRingsAlone) {
  NalStartAdapter(adapter);
  NalStopAdapter(adapter);
  StartUnits(adapter);
  Send(adapter, FrameTo(model, 64));
  NalStartAdapter(adapter);
  EXPECT_EQ(Receive(adapter), FrameTo(model, 64));
}

TEST_F(First10g, FreedRingsAreNotUsed) {
  NalStartAdapter(adapter);
  u32 free = 0;
  NalGetTransmitResourceCountOnQueue(adapter, 0, &free);
  EXPECT_EQ(free, 64u);
  NalI8259xFreeTransmitResources(adapter);
  NalI8259xFreeReceiveResources(adapter);
  EXPECT_EQ(Send(adapter, FrameTo(model, 64)), "Resource is unavailable");
  EXPECT_EQ(Receive(adapter), Frame());
}

TEST_F(First10g, LinkIsTenGigabitFibreWithTheFlowControlAskedFor) {
  NAL_LINK_SETTINGS settings{.AutoNegAdvertisedFlowControl = 3};
  NAL_LINK_STATE state;
  EXPECT_EQ(Text(NalResetLink(adapter, &settings, &state)), kPassed);
  EXPECT_EQ(model.registers()[0x0000] >> 27, 3u);
  EXPECT_EQ(state.LinkFlowControl, 3u);
  u32 speeds = 0;
  NalGetLinkCapabilities(adapter, &speeds);
  EXPECT_THAT((std::array{speeds, state.LinkSpeedDuplex}), testing::Each(0x80u));

  model.registers()[0x0080] = 1 << 2;
  EXPECT_TRUE(NalHasLinkChanged(adapter));
  EXPECT_FALSE(NalHasLinkChanged(adapter));
}

TEST_F(First10g, PhyRegistersHaveSixteenBitNumbersAndThePhyNoId) {
  u16 value = 0;
  EXPECT_EQ(Text(NalWritePhyRegister16(adapter, 0x8001, 0x1234)), kPassed);
  EXPECT_EQ(NalWritePhyRegister16(adapter, 0x18001, 0), NAL_INVALID_PARAMETER);
  EXPECT_EQ(model.optics_register(0, 0x8001), 0x1234);
  EXPECT_EQ(Text(NalReadPhyRegister16(adapter, 0x8001, &value)), kPassed);
  EXPECT_EQ(value, 0x1234);
  u32 id = 1;
  NalGetPhyId(adapter, &id);
  EXPECT_EQ(id, 0u);
}

TEST_F(First10g, ListOfTestsKeepsToItsRoom) {
  std::vector<u32> ids(4);
  u32 count = ids.size();
  EXPECT_EQ(Text(CudlGetSupportedTests(open.node(), &count, ids.data())), "Not enough space");
  EXPECT_EQ(count, 6u);
  EXPECT_THAT(ids, testing::ElementsAre(1, 3, 4, 12));
}

TEST_F(First10g, OnlyTheMacCanLoopBack) {
  NAL_LINK_SETTINGS settings{.LoopbackMode = NAL_LOOPBACK_MODE_PHY};
  EXPECT_EQ(NalResetLink(adapter, &settings, nullptr), NAL_INVALID_PARAMETER);
  EXPECT_FALSE(model.InLoopback());
}

TEST_F(First10g, StatisticsComeRegisterByRegisterOrAsCounters) {
  NAL_I8259X_REGISTER_STATISTICS registers{};
  NAL_I8259X_COUNTER_STATISTICS counters{};
  model.registers()[0x2100] = 5;
  model.registers()[0x2104] = 2;
  model.registers()[0x2068] = 3;
  model.registers()[0x21D8] = 7;
  EXPECT_EQ(Text(NalGetAdapterStatistics(adapter, &registers, 400)), "Not enough space");
  EXPECT_EQ(Text(NalGetAdapterStatistics(adapter, &registers, 480)), kPassed);
  EXPECT_EQ(Text(NalGetAdapterStatistics(adapter, &counters, 336)), kPassed);
  EXPECT_THAT((std::array{registers[26], registers[27], registers[59]}), testing::ElementsAre(5, 2, 7));
  EXPECT_THAT((std::array{counters[17], counters[41]}), testing::ElementsAre(0x200000005, 7));
  EXPECT_EQ(NalGetHwStatFailures(adapter), 3u);
}

TEST_F(First10g, PacketMemoryIsReadPageByPage) {
  EXPECT_EQ(NalGetFifoSize(adapter), model.packet_memory().size() * 4);
  std::iota(model.packet_memory().begin(), model.packet_memory().end(), 1);
  u32 value = 0;
  for (const u32 index : {0x0u, 0x401u, 0xFFFFu, 0x10000u, 0x11FFFu}) {
    EXPECT_EQ(Text(NalReadFifo32(adapter, index, &value)), kPassed);
    EXPECT_EQ(value, index + 1);
  }
  for (const u32 index : {0x12000u, 0x40000000u})
    EXPECT_EQ(NalReadFifo32(adapter, index, &value), NAL_INVALID_PARAMETER);
}

}  // namespace
