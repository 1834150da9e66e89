// The operations of the 10/100 module: opening, EEPROM and flash, the link, and the two rings.
#include <linux/mii.h>

#include "intel/adapters/module1/i8255x_link.h"
#include "intel/adapters/module1/i8255x_txrx.h"
#include "sim/models/i8255x/fast_ethernet_adapter.h"
#include "tests/intel/support/frames.h"

using namespace inteltest;
using Model = sim::i8255x::FastEthernetAdapter;

namespace {

constexpr char kBadIndex[] = "EEPROM index is bad or out of range";

TEST(FastEthernetOpen, TypeAndEepromFollowTheController) {
  sim::Machine machine({"8086:1229", "8086:1092,rev=12"});
  const struct {
    NAL_MAC_TYPE type;
    u32 words;
  } kExpected[] = {{0x10008, 64}, {0x10011, 256}};
  for (size_t i = 0; i < std::size(kExpected); ++i) {
    OpenAdapter open(machine, AccessMode::kDriver, NAL_INIT_FULL, i);
    NAL_ADAPTER_HANDLE adapter = open.handle();
    const u32 words = kExpected[i].words;
    EXPECT_EQ(NalGetMacType(adapter), kExpected[i].type);
    EXPECT_EQ(MacAddressOf(adapter), machine.adapter(i).config().mac);

    EXPECT_EQ(Text(NalWriteEeprom16(adapter, words, 1)), kBadIndex);
    EXPECT_EQ(Text(NalWriteEeprom16(adapter, words - 2, 0x1234)), kPassed);
    EXPECT_EQ(machine.adapter<Model>(i).memories().eeprom().Read(words - 2), 0x1234);
    EXPECT_EQ(open.Run(SelfTest::kEeprom), "EEPROM test failed");
    EXPECT_EQ(Text(NalUpdateEepromChecksum(adapter)), kPassed);
    EXPECT_EQ(open.Run(SelfTest::kEeprom), kPassed);
  }
}

TEST(FastEthernetOpen, UnmeasuredEepromAndMissingRingsAreNotUsed) {
  sim::Machine machine({"8086:1229"});
  OpenAdapter open(machine, AccessMode::kDriver, NAL_INIT_PCI_COMMAND);
  EXPECT_EQ(Text(NalUpdateEepromChecksum(open.handle())), kBadIndex);
  EXPECT_EQ(machine.adapter<Model>().memories().eeprom().write_count(), 0u);
  EXPECT_EQ(Text(NalStartAdapter(open.handle())), "Resource is unavailable");
  EXPECT_EQ(NalGetHwStatFailures(open.handle()), 0u);
  EXPECT_EQ(Receive(open.handle()), Frame());
}

TEST(FastEthernetOpen, ComboCardShowsItsFlashAndGetsItsExpansionRomBack) {
  sim::Machine machine({"8086:1229,subsystem=8086:2201"});
  Model& model = machine.adapter<Model>();
  model.memories().flash().cells().Program(0xFFFF, 0x42);
  const u32 rom = model.ReadConfig(0x30, 4);
  {
    OpenAdapter open(machine);
    EXPECT_EQ(model.ReadConfig(0x30, 4), model.ReadConfig(0x18, 4) | 1);
    EXPECT_EQ(open.handle()->FlashInfo.FlashId, 0xBFD5);
    u8 byte = 0;
    EXPECT_EQ(Text(NalReadFlash8(open.handle(), 0xFFFF, &byte)), kPassed);
    EXPECT_EQ(byte, 0x42);
    EXPECT_EQ(NalReadFlash8(open.handle(), 0x10000, &byte), NAL_INVALID_PARAMETER);
  }
  EXPECT_EQ(model.ReadConfig(0x30, 4), rom);
}

TEST(FastEthernetOpen, ResetSetsCrossoverAsTheEepromSays) {
  sim::Machine machine({"8086:1229,rev=15"});
  Model& model = machine.adapter<Model>();
  model.memories().SetEepromWord(3, 0x0080);
  OpenAdapter open(machine);
  NalResetAdapter(open.handle());
  EXPECT_EQ(model.phy().Read(28), 0x0080);
}

TEST(FastEthernetOpen, SomePhysGiveATypeOfTheirOwn) {
  sim::Machine machine({"8086:1229"});
  Model& model = machine.adapter<Model>();
  OpenAdapter open(machine);
  const std::pair<u32, NAL_MAC_TYPE> kRows[] = {{0x031002A8, 0x1000E},
                                                {0x004DD061, 0x1000E},
                                                {0x032002A8, 0x1000F},
                                                {0x033002A8, 0x10010},
                                                {0x02A80154, 0}};
  for (const auto& [phy, expected] : kRows) {
    model.FitPhy(phy);
    u32 id = 0;
    NalGetPhyId(open.handle(), &id);
    EXPECT_EQ(id, phy);
    NAL_MAC_TYPE type = 0;
    EXPECT_FALSE(_NalI8255IsEkron(open.handle(), &type));
    model.phy().Write(27, 0x8000);
    EXPECT_EQ(_NalI8255IsEkron(open.handle(), &type), expected != 0);
    EXPECT_EQ(type, expected);
  }
}

TEST(FastEthernetOpen, FibreBoardRunsAtFullSpeedOnly) {
  sim::Machine machine({"8086:1229,media=fibre"});
  OpenAdapter open(machine);
  // Stands for the build setting that names the board.
  open.handle()->Dispatch.GetMediaType = [](NAL_ADAPTER_HANDLE) { return NAL_MEDIA_FIBER; };
  u32 speeds = 0;
  NalGetLinkCapabilities(open.handle(), &speeds);
  EXPECT_EQ(speeds, NAL_SPEED_100_FULL);

  NAL_LINK_STATE state;
  EXPECT_EQ(Text(NalResetLink(open.handle(), nullptr, &state)), kPassed);
  EXPECT_EQ(state.LinkSpeedDuplex, NAL_SPEED_100_FULL);
  sim::Phy& phy = machine.adapter<Model>().phy();
  EXPECT_EQ(phy.Read(MII_BMCR) & BMCR_ISOLATE, 0);
  EXPECT_EQ(phy.Speed(), 100u);
}

TEST(FastEthernetOpen, ReleaseHaltsAReceiveUnitThatWasThoughtStopped) {
  sim::Machine machine({"8086:1229"});
  sim::i8255x::FrameUnits& units = machine.adapter<Model>().units();
  {
    OpenAdapter open(machine);
    NalStartAdapter(open.handle());
    units.Execute(0x01, i8255x::BusAddress(i8255x::Family(open.handle()).RxToProcess->Block));
  }
  EXPECT_EQ(units.Status(), 0);
}

// A started adapter, whose plug returns every frame.
class FastEthernetRunning : public testing::Test {
 protected:
  void SetUp() override { StartUnits(adapter); }

  u32 Waiting() {
    u32 count = 0;
    NalGetReceiveResourceCountOnQueue(adapter, 0, &count);
    return count;
  }

  sim::Machine machine{"8086:1229"};
  Model& model = machine.adapter<Model>();
  OpenAdapter open{machine};
  NAL_ADAPTER_HANDLE adapter = open.handle();
};

TEST_F(FastEthernetRunning, NumbersOutOfRangeReachNoRegister) {
  u8 byte = 0;
  u32 dword = 0;
  EXPECT_EQ(Text(NalReadMacRegister8(adapter, 31, &byte)), kPassed);
  EXPECT_EQ(Text(NalReadMacRegister8(adapter, 32, &byte)), "Invalid MAC register");
  EXPECT_EQ(Text(NalReadMacRegister32(adapter, 31, &dword)), "Invalid MAC register");
  EXPECT_EQ(NalWritePhyRegister16(adapter, 32, BMCR_PDOWN), NAL_INVALID_PARAMETER);
  EXPECT_TRUE(model.phy().HasLink());
}

TEST_F(FastEthernetRunning, FullReceiveRingLosesOnlyTheFramesThatDidNotFit) {
  for (u32 i = 0; i < 260; ++i) ASSERT_EQ(Send(adapter, FrameTo(model, 64, i)), kPassed);
  EXPECT_EQ(Waiting(), 256u);
  for (u32 i = 0; i < 600; ++i) {
    ASSERT_EQ(Receive(adapter), FrameTo(model, 64, i)) << i;
    ASSERT_EQ(Send(adapter, FrameTo(model, 64, i + 256)), kPassed);
  }
}

TEST_F(FastEthernetRunning, ReceiveUnitGoesOnWhereItWasStopped) {
  for (u8 i = 0; i < 3; ++i) {
    Send(adapter, FrameTo(model, 64, i));
    EXPECT_EQ(Receive(adapter), FrameTo(model, 64, i));
    NalSetReceiveUnit(adapter, false);
    NalSetReceiveUnit(adapter, true);
  }
}

TEST_F(FastEthernetRunning, LengthsAreCutToTheirBuffers) {
  EXPECT_EQ(Send(adapter, FrameTo(model, 4000)), "The packet size is too large for this adapter");
  EXPECT_EQ(Receive(adapter), FrameTo(model, 1518));

  Send(adapter, FrameTo(model, 1000));
  EXPECT_EQ(Receive(adapter, 64), FrameTo(model, 64));
  EXPECT_EQ(Waiting(), 0u);

  Send(adapter, FrameTo(model, 64));
  const u64 descriptor = i8255x::Family(adapter).RxToProcess->Block.PhysicalAddress();
  model.DmaStore<u16>(descriptor + 12, 0xFFFF);
  EXPECT_EQ(Receive(adapter).size(), 2048u);
}

TEST_F(FastEthernetRunning, StalledCommandUnitRunsOutOfBlocks) {
  model.units().SelectiveReset();
  u32 free = 0;
  NalGetTransmitResourceCountOnQueue(adapter, 0, &free);
  EXPECT_EQ(free, 62u);  // the configure block is not reclaimed
  const Frame frame = FrameTo(model, 64);
  u32 queued = 0;
  while (queued < 100 && Send(adapter, frame) == "Transmit packet timed out") ++queued;
  EXPECT_EQ(queued, 60u);
  EXPECT_EQ(Send(adapter, frame), "Resource is unavailable");
  EXPECT_EQ(Text(NalSetTransmitUnit(adapter, false)), kPassed);
  EXPECT_EQ(Send(adapter, frame), "Adapter start required for this operation");
}

TEST_F(FastEthernetRunning, StatisticsAddUpAndOutliveAStop) {
  for (u32 round = 0; round < 2; ++round) {
    Send(adapter, FrameTo(model, 100));
    Receive(adapter, 60);
    model.units().counters()[10 + round] = 3;
    EXPECT_EQ(NalGetHwStatFailures(adapter), 3 * (round + 1));
  }
  NalStopAdapter(adapter);
  NAL_I8255X_STATISTICS totals{};
  EXPECT_EQ(Text(NalGetAdapterStatistics(adapter, &totals, sizeof totals - 1)), "Not enough space");
  EXPECT_EQ(Text(NalGetAdapterStatistics(adapter, &totals, sizeof totals)),
            "Adapter start required for this operation");
  EXPECT_EQ(totals[0], 2u);
  EXPECT_EQ(totals[21], 100u);  // the last block has not been reclaimed
  EXPECT_EQ(totals[22], 200u);
}

TEST_F(FastEthernetRunning, LinkFollowsItsSettings) {
  const struct {
    NAL_LINK_SETTINGS settings;
    u32 mode, megabits;
    bool full;
  } kRows[] = {
      {{.ForcedSpeedDuplex = NAL_SPEED_10_FULL}, NAL_SPEED_10_FULL, 10, true},
      {{.ForcedSpeedDuplex = NAL_SPEED_100_HALF}, NAL_SPEED_100_HALF, 100, false},
      {{.AutoNegEnabled = true, .AutoNegAdvertisedSpeedDuplex = 0x3}, NAL_SPEED_10_FULL, 10, true},
      {{.AutoNegEnabled = true, .AutoNegAdvertisedSpeedDuplex = 0x7}, NAL_SPEED_100_HALF, 100, false},
  };
  for (auto row : kRows) {
    NAL_LINK_STATE state;
    EXPECT_EQ(Text(NalResetLink(adapter, &row.settings, &state)), kPassed);
    EXPECT_EQ(row.settings.LoopbackMode, NAL_LOOPBACK_MODE_UNCHANGED);
    EXPECT_EQ(state.LinkSpeedDuplex, row.mode);
    EXPECT_EQ(model.phy().Speed(), row.megabits);
    EXPECT_EQ(model.phy().FullDuplex(), row.full);
    EXPECT_EQ(model.units().configuration()[19] >> 6 & 1, row.full && !row.settings.AutoNegEnabled);
  }
  model.phy().set_wire_alive(false);
  EXPECT_EQ(Text(NalResetLink(adapter, nullptr, nullptr)), "Adapter has no link");
}

TEST_F(FastEthernetRunning, LoopbackAndFlowControlReachTheConfiguration) {
  const struct {
    u32 loopback, flowControl;
    u8 byte10, byte19;
  } kRows[] = {
      {NAL_LOOPBACK_MODE_MAC, 0, 0x6B, 0x80},  {NAL_LOOPBACK_MODE_PHY, 0, 0xEB, 0xC0},
      {NAL_LOOPBACK_MODE_NONE, 3, 0x2B, 0x98}, {NAL_LOOPBACK_MODE_NONE, 0, 0x2B, 0x84},
      {NAL_LOOPBACK_MODE_NONE, 1, 0x2B, 0x8C}, {NAL_LOOPBACK_MODE_NONE, 2, 0x2B, 0x88},
  };
  for (const auto& row : kRows) {
    NAL_LINK_SETTINGS settings;
    NalGetLinkSettings(adapter, &settings);
    settings.LoopbackMode = row.loopback;
    settings.AutoNegAdvertisedFlowControl = row.flowControl;
    NalResetLink(adapter, &settings, nullptr);
    EXPECT_EQ(model.units().configuration()[10], row.byte10);
    EXPECT_EQ(model.units().configuration()[19], row.byte19);
    if (row.loopback != NAL_LOOPBACK_MODE_NONE) continue;
    EXPECT_EQ((model.phy().Read(MII_ADVERTISE) & ADVERTISE_PAUSE_CAP) != 0, row.flowControl != 0);
  }
}

TEST_F(FastEthernetRunning, LinkChangeIsReportedOnce) {
  model.registers()[0x18] = 0x80000000;
  EXPECT_TRUE(NalHasLinkChanged(adapter));
  EXPECT_FALSE(NalHasLinkChanged(adapter));
}

TEST_F(FastEthernetRunning, FreedRingsAreNotUsed) {
  NalStopAdapter(adapter);
  NalI8255xFreeTransmitResources(adapter);
  NalI8255xFreeReceiveResources(adapter);
  EXPECT_EQ(Text(NalSetTransmitUnit(adapter, true)), "Resource is unavailable");
  EXPECT_EQ(Text(NalSetReceiveUnit(adapter, true)), "Adapter start required for this operation");
}

}  // namespace
