// Modules, PHYs, and the search for a link.
#include "intel/shared/ixgbe/ixgbe_common.h"
#include "intel/shared/ixgbe/ixgbe_x540.h"
#include "tests/intel/module3/bench.h"

namespace module3test {
namespace {

using namespace ixgbe;
using model::Nvm;
using Module = model::SfpCage::Module;

constexpr Module kForeignLr = {.ten_gigabit_codes = 0x20, .gigabit_codes = 0, .vendor_oui = 0x009065};
constexpr Module kCable = {
    .ten_gigabit_codes = 0, .gigabit_codes = 0, .cable_technology = 4, .vendor_oui = 0x004076};

// The speed that the link comes up at when software asks for all that the port has; 0 for none.
u32 Negotiate(Bench& bench) { return bench.SetLoopback(NAL_LOOPBACK_MODE_NONE).LinkSpeedDuplex; }

TEST(Module3Sfp, ModulesAreToldApart) {
  const struct {
    std::string adapter;
    std::optional<Module> module;
    u16 capabilities;
    PhyType phy;
    SfpType sfp;
    bool multispeed;
  } rows[] = {
      {k82599Sfp, Module{}, 0, PhyType::kSfpOui001B21, SfpType::kOpticalPort0, true},
      {k82599Sfp, kCable, 0, PhyType::kCableOui004076, SfpType::kDirectAttachPort0, false},
      {k82599Sfp, kForeignLr, 0, PhyType::kSfpUnsupported, SfpType::kOpticalPort0, false},
      {k82599Sfp, kForeignLr, 1, PhyType::kSfpOui009065, SfpType::kOpticalPort0, false},
      {k82599Sfp, Module{.vendor_oui = 0x00176A}, 1, PhyType::kSfpOui00176A, SfpType::kOpticalPort0, true},
      {k82599Sfp, Module{.vendor_oui = 0x123456}, 1, PhyType::kOtherSfp, SfpType::kOpticalPort0, true},
      {k82599Sfp, Module{.identifier = 1}, 1, PhyType::kSfpUnsupported, SfpType::kUnknown, false},
      {k82599Sfp, std::nullopt, 0, PhyType::kNone, SfpType::kNotPresent, false},
      {k82598Sfp, kForeignLr, 0, PhyType::kNl, SfpType::kLr, false},
      {k82598Sfp, std::nullopt, 0, PhyType::kNl, SfpType::kNotPresent, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(&row - rows);
    Bench bench(row.adapter, [&](Model& m) {
      row.module ? m.port().cage().Insert(*row.module) : m.port().cage().Remove();
      m.nvm().eeprom().words()[0x2C] = row.capabilities;
    });
    bench.Reset();
    EXPECT_EQ(bench.hw->phy.type, row.phy);
    EXPECT_EQ(bench.hw->phy.sfp_type, row.sfp);
    EXPECT_EQ(bench.hw->phy.multispeed_fiber, row.multispeed);
  }
}

TEST(Module3Sfp, TheSecondPortHasItsOwnSemaphoreModuleTypeAndSanAddress) {
  sim::Machine machine({k82599Sfp + ",pci=05:00.0", k82599Sfp + ",pci=05:00.1"});
  const inteltest::OpenAdapter open(machine, inteltest::AccessMode::kDriver, NAL_INIT_FULL, 1);
  NalResetAdapter(open.handle());
  EXPECT_EQ(Hw(open.handle())->phy.sfp_type, SfpType::kOpticalPort1);
  EXPECT_EQ(Hw(open.handle())->mac.san_addr[3], 0xF1);
}

TEST(Module3Sfp, AByteReadIsTriedTenTimes) {
  Bench bench(k82599Sfp);
  u8 byte = 0;
  bench.hardware.port().cage().IgnoreRequests(9);
  EXPECT_EQ(bench.hw->phy.ops.read_i2c_eeprom(bench.hw, 38, &byte), kSuccess);
  EXPECT_EQ(byte, 0x1B);
  bench.hardware.port().cage().IgnoreRequests(10);
  EXPECT_EQ(bench.hw->phy.ops.read_i2c_eeprom(bench.hw, 38, &byte), kErrI2c);

  // A data line that is stuck low must not pass for acknowledges and a byte of 0.
  bench.hardware.registers().StickBits(model::reg::kI2c, 1 << 2, 0);
  EXPECT_EQ(bench.hw->phy.ops.read_i2c_eeprom(bench.hw, 38, &byte), kErrI2c);
}

TEST(Module3Sfp, AResetLoadsTheModulesSettings) {
  {
    Bench bench(k82599Sfp);
    bench.Reset();
    EXPECT_EQ(bench.hardware.port().analog(Nvm::kSfpAnalogRegister), Nvm::kSfpSetting);
  }
  Bench bench(k82598Sfp);
  bench.Reset();
  EXPECT_EQ(bench.hardware.port().phy().Read(model::Clause45Phy::kPma, Nvm::kSfpPhyRegister),
            Nvm::kSfpSetting);
}

TEST(Module3Sfp, AWalkThroughBadSettingsEndsAndFails) {
  const auto fill_from = [](u32 first, u16 value) -> Preparation {
    return [=](Model& m) {
      std::fill(&m.nvm().eeprom().words()[first], &m.nvm().eeprom().words().back() + 1, value);
    };
  };
  const Preparation unreadable = [](Model& m) {
    m.nvm().set_read_hangs([](u32 word) { return word == Nvm::kSfpData + 2; });
  };
  const struct {
    std::string adapter;
    Preparation damage;
    s32 result;
  } rows[] = {
      {k82599Sfp, fill_from(Nvm::kSfpData, 0xB001), kErrEeprom},
      {k82599Sfp, unreadable, kErrEeprom},
      {k82599Sfp, fill_from(Nvm::kSfpList, 9), kErrPhy},
      {k82599Sfp, fill_from(Nvm::kSfpList, 0xFFFF), kErrSfpNotSupported},
      {k82599Sfp, fill_from(Nvm::kSfpList + 6, 0), kErrSfpNotSupported},  // listed without data
      {k82599Sfp, fill_from(0x2B, 0xFFFF), kSuccess},                     // no list at all
      {k82598Sfp, fill_from(Nvm::kSfpData, 0xF000), kErrPhy},
      {k82598Sfp, fill_from(Nvm::kSfpData, 0x1FFF), kErrPhy},
      {k82598Sfp, fill_from(Nvm::kSfpData, 0xF001), kErrPhy},
      {k82598Sfp, fill_from(Nvm::kSfpData, 0x2000), kErrPhy},
      {k82598Sfp, unreadable, kErrPhy},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(&row - rows);
    Bench bench(row.adapter);
    bench.Reset();
    row.damage(bench.hardware);
    EXPECT_EQ((Is82598(bench.adapter) ? bench.hw->phy.ops.reset : bench.hw->mac.ops.setup_sfp)(bench.hw),
              row.result);
  }
}

TEST(Module3Link, ComesUpAtThePartnersSpeed) {
  const std::pair<u32, u32> speeds[] = {{1000, NAL_SPEED_1000_FULL}, {0, 0}, {10000, NAL_SPEED_10G_FULL}};
  for (const std::string& adapter :
       {k82599, k82599Sfp, k82599Copper, k82598Copper, std::string("8086:10b6")}) {
    Bench bench(adapter);
    bench.Reset();
    for (const auto& [partner, expected] : speeds) {
      bench.hardware.port().set_partner_speed(partner);
      EXPECT_EQ(Negotiate(bench), expected) << adapter;
    }
  }
}

TEST(Module3Link, OffersOnlyWhatIsAskedForAndRefusesWhatThePortLacks) {
  for (const std::string& adapter :
       {k82599Copper, k82598Copper, std::string("8086:10f7"), std::string("8086:10b6")}) {
    Bench bench(adapter);
    bench.Reset();
    NAL_LINK_SETTINGS settings = {.AutoNegEnabled = true,
                                  .AutoNegAdvertisedSpeedDuplex = NAL_SPEED_1000_FULL};
    EXPECT_EQ(NalResetLink(bench.adapter, &settings, nullptr), NAL_SUCCESS);
    settings.AutoNegAdvertisedSpeedDuplex = NAL_SPEED_100_FULL | NAL_SPEED_10G_FULL;
    EXPECT_EQ(NalResetLink(bench.adapter, &settings, nullptr), NAL_INVALID_PARAMETER);
    EXPECT_EQ(bench.hardware.port().Speed(), 1000u) << adapter;
  }
}

TEST(Module3Link, ASetUpThatWaitsTellsWhetherNegotiationEnded) {
  for (const std::string& adapter : {k82599, std::string("8086:10b6")}) {
    for (const bool has_partner : {true, false}) {
      Bench bench(has_partner ? adapter : adapter + ",fault=no-link");
      EXPECT_EQ(ixgbe_setup_link(bench.hw, kSpeed10G, true, true),
                has_partner ? kSuccess : kErrAutonegIncomplete)
          << adapter;
    }
  }
}

TEST(Module3Link, AResetBringsBackTheSpeedsThatThePortCameWith) {
  for (const std::string& adapter : {k82599, std::string("8086:10b6")}) {
    Bench bench(adapter);
    bench.Reset();
    const u32 original = bench.hardware.registers().Read(model::reg::kAutoc);
    ASSERT_EQ(ixgbe_setup_link(bench.hw, kSpeed1G, true, false), kSuccess);
    ASSERT_NE(bench.hardware.registers().Read(model::reg::kAutoc), original);
    EXPECT_EQ(ixgbe_reset_hw(bench.hw), kSuccess);
    EXPECT_EQ(bench.hardware.registers().Read(model::reg::kAutoc), original) << adapter;
  }
}

TEST(Module3Link, SmartSpeedFallsBackWhenKrDoesNotTrain) {
  Bench bench(k82599, [](Model& m) { m.port().set_kr_trains(false); });
  bench.Reset();
  EXPECT_EQ(Negotiate(bench), 0u);
  bench.hw->phy.smart_speed = SmartSpeed::kOn;
  EXPECT_EQ(Negotiate(bench), NAL_SPEED_10G_FULL);
  EXPECT_TRUE(bench.hw->phy.smart_speed_active);

  bench.hardware.port().set_partner_speed(0);
  EXPECT_EQ(Negotiate(bench), 0u);
  EXPECT_TRUE(bench.hardware.registers().Read(model::reg::kAutoc) & model::autoc::kKr) << "offered again";
}

TEST(Module3Link, AChangeShowsOnceOrForAsLongAsATwoSpeedModuleHasNoPartner) {
  Bench bench(k82599Sfp);
  bench.Reset();
  bench.hardware.interrupts().Raise(1 << 20);
  EXPECT_TRUE(NalHasLinkChanged(bench.adapter));
  EXPECT_FALSE(NalHasLinkChanged(bench.adapter));
  bench.hardware.port().set_partner_speed(0);
  EXPECT_TRUE(NalHasLinkChanged(bench.adapter));
}

TEST(Module3Link, AnX540ThatIsNoPrototypeLeavesTheLinkToItsPhy) {
  Bench bench(kX540);
  u32 id = 0;
  NalGetPhyId(bench.adapter, &id);
  EXPECT_EQ(id, model::kOtherBaseTPhyId);
  EXPECT_EQ(ixgbe_setup_link(bench.hw, kSpeed1G, true, false), kErrNotImplemented);

  bench.hw->device_id = 0;
  ixgbe_init_ops_X540(bench.hw);
  EXPECT_EQ(ixgbe_setup_link(bench.hw, kSpeed1G, true, false), kSuccess);
  EXPECT_EQ(bench.hardware.port().Speed(), 1000u);
}

TEST(Module3Link, FlowControlIsAdvertisedOnlyWithWaterMarks) {
  Bench bench(k82599);
  bench.hw->fc.requested_mode = FlowControl::kTxPause;
  EXPECT_EQ(ixgbe_setup_fc(bench.hw, 0), kErrInvalidLinkSettings);
  bench.hw->fc.high_water = bench.hw->fc.low_water = bench.hw->fc.pause_time = 1;
  EXPECT_EQ(ixgbe_setup_fc(bench.hw, 0), kSuccess);
  EXPECT_EQ(bench.hardware.registers().Read(0x4218), 0x100u);
  EXPECT_EQ(bench.hardware.registers().Read(model::reg::kAutoc) >> 28 & 3, 2u);
}

TEST(Module3Phy, AHungBusOrAFirmwareThatKeepsThePhyIsAHardwareFailure) {
  const std::pair<u32, u32> jams[] = {{model::reg::kMdioCommand, 1u << 30}, {model::reg::kResources, 2 << 5}};
  for (const auto& [offset, bit] : jams) {
    Bench bench(k82598Copper);
    u16 value = 0;
    bench.hardware.registers().StickBits(offset, bit, bit);
    EXPECT_EQ(NalReadPhyRegister16(bench.adapter, 2, &value), HardwareFailure());
    EXPECT_EQ(NalWritePhyRegister16(bench.adapter, 0, 0), HardwareFailure());
    bench.hardware.registers().StickBits(offset, 0, 0);
    EXPECT_EQ(NalReadPhyRegister16(bench.adapter, 2, &value), NAL_SUCCESS);
    EXPECT_EQ(value, 0x00A1);
  }
}

}  // namespace
}  // namespace module3test
