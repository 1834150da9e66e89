// Finding and reaching each kind of PHY, and what it reports of its cable.
#include "intel/shared/e1000/phy.h"
#include "intel/shared/e1000/phy_igp.h"
#include "tests/intel/e1000/board.h"

namespace e1000test {
namespace {

using namespace e1000;

// Runs the shared PHY calls against simulated boards and checks the registers they leave, the
// status they return and the MDIO commands they make. Peek looks at the model directly and Stick
// pins bits of a register there, so expectations do not depend on the access code being tested.
// FailMdio and MdioWrites both hook the model's observer: the first leaves its hook in place, the
// second takes it out again before it returns.
struct PhyRow {
  const char* device;
  e1000_phy_type type;
  u32 offset;  // The most remote register that this PHY has.
};

constexpr PhyRow kPhys[] = {
    {"1004", e1000_phy_m88, 22},
    {"1008", e1000_phy_m88, 22},
    {"1076", e1000_phy_igp, 0x2F5B},
    {"105e", e1000_phy_igp_2, 0x1F35},
    {"10d3", e1000_phy_bm, Paged(2, 21)},
    {"1096", e1000_phy_gg82563, Paged(193, 20)},
    {"1096", e1000_phy_gg82563, Paged(1, 30)},
    {"1049", e1000_phy_igp_3, Paged(770, 19)},
    {"104c", e1000_phy_ife, 27},
    {"10de", e1000_phy_bm, Paged(2, 21)},
    {"10de", e1000_phy_bm, Paged(800, 5)},
    {"10ea", e1000_phy_82577, Paged(768, 30)},
    {"10ea,fault=no-link", e1000_phy_82577, 20},
    {"10ef", e1000_phy_82578, Paged(800, 5)},
    {"150e", e1000_phy_82580, 20},
    {"1511", e1000_phy_m88, 22},
};

ROW_TEST(EveryPhy, IsIdentifiedAndReached, kPhys) {
  Board board(GetParam().device);
  board.Start();
  EXPECT_EQ(board.hw->phy.type, GetParam().type);
  EXPECT_EQ(e1000_write_phy_reg(board.hw, GetParam().offset, 0x81C3), E1000_SUCCESS);
  // Looking into the model separates a right access from a write and a read that miss the register
  // in the same way; the read back alone would accept those.
  EXPECT_EQ(Peek(board.model, GetParam().offset), 0x81C3);
  u16 value = 0;
  EXPECT_EQ(e1000_read_phy_reg(board.hw, GetParam().offset, &value), E1000_SUCCESS);
  EXPECT_EQ(value, 0x81C3);
  EXPECT_FALSE(board.model.semaphores().AnyHeld());
}

TEST(HeldPhy, IsReadWithoutBeingGivenBack) {
  Board board("1049");
  u16 id = 0;
  ASSERT_EQ(e1000_acquire_phy(board.hw), E1000_SUCCESS);
  // The caller already holds the PHY here. The locked variant must work under that hold and leave
  // it alone, which is why something must still be held afterwards.
  EXPECT_EQ(board.hw->phy.ops.read_phy_reg_locked(board.hw, mii::ID_HIGH, &id), E1000_SUCCESS);
  EXPECT_EQ(id, 0x02A8);
  EXPECT_TRUE(board.model.semaphores().AnyHeld());
  e1000_release_phy(board.hw);
}

TEST(SgmiiPhy, IsSearchedForOnTheI2cBus) {
  Board board("1511", [](GigabitAdapter& model) { model.phy().set_address(7); });
  EXPECT_EQ(board.hw->phy.addr, 7u);
  // 256 is refused as a parameter instead of being cut down to the eight bits that would make it
  // register 0.
  EXPECT_EQ(e1000_write_phy_reg(board.hw, 256, 0), E1000_ERR_PARAM);

  board.model.phy().set_address(0);
  // The |= yields the register with the pin bit set, and that whole value is kept for the
  // comparison after the search.
  const u32 powered_off = board.model.registers()[reg::CTRL_EXT] |= ctrl_ext::kSoftwarePin3;
  EXPECT_EQ(e1000_init_phy_params(board.hw), E1000_ERR_PHY);
  EXPECT_EQ(board.hw->phy.addr, 0u);
  // The search must put the register back as it found it even when no PHY answers.
  EXPECT_EQ(board.model.registers()[reg::CTRL_EXT], powered_off);
}

TEST(Gg82563, IsNotWrittenOnAPageThatItDidNotTake) {
  Board board("1096");
  board.Start();
  const u16 before = Peek(board.model, gg82563::POWER_MANAGEMENT);
  // The page register now reads 0 whatever is written to it, as if the PHY had not taken the page.
  Stick(board.model, gg82563::PAGE_SELECT, 0xFFFF, 0);
  // ~before differs from the old value in every bit, so a write that got through to the register
  // would be noticed below.
  EXPECT_EQ(e1000_write_phy_reg(board.hw, gg82563::POWER_MANAGEMENT, ~before), E1000_ERR_PHY);
  EXPECT_EQ(Peek(board.model, gg82563::POWER_MANAGEMENT), before);
}

// Fails the MDIO commands for which `fails` says so.
void FailMdio(GigabitAdapter& model, const std::function<bool(u32 number)>& fails) {
  // Bits 16 to 20 of the command are the register number. For a command that shall pass, the error
  // bit is stuck at 0, which also undoes the 1 of an earlier failure. The predicate is copied
  // because the observer outlives this call; the model is held by reference.
  model.set_observer([&model, fails](u32 offset, u32 command, GigabitAdapter::Via) {
    if (offset == reg::MDIC)
      model.registers().StickBits(offset, mdic::kError, fails(command >> 16 & 31) ? mdic::kError : 0);
  });
}

TEST(SlowMdioMode, IsLeftAgainWithoutHidingAFailedAccess) {
  Board board("10ea,fault=no-link");
  u16 value = 0;
  // Only the status register fails, so the accesses that switch the bus to slow and back still
  // work, and the error has to survive the switch back.
  FailMdio(board.model, [](u32 number) { return number == mii::STATUS; });
  EXPECT_EQ(e1000_read_phy_reg(board.hw, mii::STATUS, &value), E1000_ERR_PHY);
  EXPECT_EQ(Peek(board.model, hv::MDIO_MODE), hv::kMdioFast);

  // The identifier is blank at first, and then fails in slow mode.
  board.hw->phy.type = e1000_phy_unknown;
  // The failure depends on the mode: the identifier can be read in fast mode, and the retry in
  // slow mode gets the error. Both the error and the return to fast mode are then expected.
  FailMdio(board.model, [&board](u32 number) {
    return number == mii::ID_HIGH && Peek(board.model, hv::MDIO_MODE) == hv::kMdioSlow;
  });
  EXPECT_EQ(e1000_get_phy_id(board.hw), E1000_ERR_PHY);
  EXPECT_EQ(Peek(board.model, hv::MDIO_MODE), hv::kMdioFast);
}

struct DeviceRow {
  const char* device;
};
constexpr DeviceRow kIgps[] = {{"105e"}, {"1076"}};

ROW_TEST(SilentPhy, FailsLowPowerLinkUpEvenWhereThatChangesNothing, kIgps) {
  Board board(GetParam().device);
  board.hw->phy.autoneg_advertised = ability::k1000Full;
  // Every MDIO command fails from here on, so success would mean that a failed access was dropped.
  FailMdio(board.model, [](u32) { return true; });
  EXPECT_EQ(board.hw->phy.ops.set_d3_lplu_state(board.hw, true), E1000_ERR_PHY);
}

// The readings are pinned in the model before the length is asked for. A row that leaves out
// metres expects a stored length of 0 beside its status.
struct CableRow {
  const char* device;
  std::vector<PhyWrite> readings;
  s32 result;
  u16 metres = 0;
};

// The shifts move a reading into its field. On the 150e the field is the length itself, so 77 << 2
// gives 77; on the 100e it is a step, and 2 << 7 gives 95. The 105e and 1076 have four channels,
// and their good rows give each a different reading: 8, 16, 24 and 32 make 9 metres.
const CableRow kCables[] = {
    {"100e", {{17, 2 << 7}}, E1000_SUCCESS, 95},
    {"100e", {{17, 6 << 7}}, E1000_CABLE_LENGTH_UNKNOWN},
    {"105e", {{0x11B1, 8 << 9}, {0x12B1, 16 << 9}, {0x14B1, 24 << 9}, {0x18B1, 32 << 9}}, E1000_SUCCESS, 9},
    {"105e", {{0x14B1, 113 << 9}}, E1000_ERR_PHY},
    {"1076", {{0x1172, 40 << 7}, {0x1272, 41 << 7}, {0x1472, 42 << 7}, {0x1872, 43 << 7}}, E1000_SUCCESS, 40},
    {"1076", {{0x1872, 127 << 7}}, E1000_ERR_PHY},
    {"1096", {{0xBA, 2}}, E1000_SUCCESS, 132},
    {"1096", {{0xBA, 6}}, E1000_CABLE_LENGTH_UNKNOWN},
    {"150e", {{31, 77 << 2}}, E1000_SUCCESS, 77},
};

ROW_TEST(CableLength, FollowsThePhysReadings, kCables) {
  Board board(GetParam().device);
  for (const PhyWrite& reading : GetParam().readings)
    Stick(board.model, reading.offset, 0xFFFF, reading.value);
  EXPECT_EQ(board.hw->phy.ops.get_cable_length(board.hw), GetParam().result);
  EXPECT_EQ(board.hw->phy.cable_length, GetParam().metres);
}

TEST(Tuning82541, DspIsTunedForALongCableUntilTheLinkGoes) {
  Board board("1076");
  board.Start();
  // All four channels report the same long cable before the link is checked.
  for (const u32 channel : {0x1172, 0x1272, 0x1472, 0x1872}) Stick(board.model, channel, 0xFFFF, 60 << 7);
  e1000_write_phy_reg(board.hw, 0x1871, 0xC123);
  e1000_write_phy_reg(board.hw, 0x2F5B, 0x9018);
  EXPECT_EQ(board.CheckLink(), E1000_SUCCESS);
  // The tuning clears the top two bits, 0xC123 to 0x0123, and keeps the rest.
  EXPECT_EQ(Peek(board.model, 0x1871), 0x0123);

  board.model.port().set_cable(Cable::kNone);
  EXPECT_EQ(board.CheckLink(), E1000_SUCCESS);
  // Losing the link sets only bit 15 again, so 0x0123 becomes 0x8123 and not the 0xC123 from
  // before. Register 0x2F5B must still hold what was written above, and negotiation must be on.
  EXPECT_EQ(Peek(board.model, 0x1871), 0x8123);
  EXPECT_EQ(Peek(board.model, 0x2F5B), 0x9018);
  EXPECT_TRUE(Peek(board.model, mii::CONTROL) & mii::kAutoneg);
}

TEST(Tuning82541, EqualiserIsTunedOnlyForAShortCableWithErrors) {
  Board board("1076");
  board.Start();
  EXPECT_EQ(board.CheckLink(), E1000_SUCCESS);
  // Without idle errors the register stays at 0. A single error is enough for 0x0069 below, and
  // the loss of the link then turns that into 0x002A.
  EXPECT_EQ(Peek(board.model, 0x1F35), 0);

  Stick(board.model, mii::GIGABIT_STATUS, mii::kIdleErrorsMask, 1);
  EXPECT_EQ(board.CheckLink(), E1000_SUCCESS);
  EXPECT_EQ(Peek(board.model, 0x1F35), 0x0069);

  board.model.port().set_cable(Cable::kNone);
  EXPECT_EQ(board.CheckLink(), E1000_SUCCESS);
  EXPECT_EQ(Peek(board.model, 0x1F35), 0x002A);
}

// The offset is a MAC register where in_mac is set, and a PHY register otherwise.
struct LpluRow {
  const char* device;
  bool in_mac;
  u32 offset;
  u16 bit;
};
constexpr LpluRow kLplus[] = {
    {"105e", false, 25, 0x04}, {"1076", false, 20, 0x10}, {"1049", true, reg::PHY_CTRL, 0x04}};

ROW_TEST(LowPowerLinkUp, ExcludesSmartSpeed, kLplus) {
  const LpluRow row = GetParam();
  Board board(row.device);
  // Smart speed has to be asked for, because switching low power off is expected to bring it back.
  board.hw->phy.smart_speed = SmartSpeed::kOn;
  // Starts with off while it is already off, then goes on and back, so the last round shows that
  // the change is undone.
  for (const bool active : {false, true, false}) {
    EXPECT_EQ(board.hw->phy.ops.set_d3_lplu_state(board.hw, active), E1000_SUCCESS);
    const u32 value = row.in_mac ? board.model.registers()[row.offset] : Peek(board.model, row.offset);
    EXPECT_EQ((value & row.bit) != 0, active);
    EXPECT_EQ((Peek(board.model, igp::PORT_CONFIG) & igp::kSmartSpeed) != 0, !active);
  }
}

// The MDIO writes that `work` makes, as register number and data.
std::vector<std::pair<u32, u16>> MdioWrites(Board& board, const std::function<void()>& work) {
  std::vector<std::pair<u32, u16>> writes;
  // The observer fills a local vector through a reference, so it must be removed before the
  // function returns.
  board.model.set_observer([&writes](u32 offset, u32 command, GigabitAdapter::Via) {
    if (offset == reg::MDIC && (command & mdic::kWrite))
      writes.emplace_back(command >> 16 & 31, command & 0xFFFF);
  });
  work();
  board.model.set_observer({});
  return writes;
}

TEST(IgpPaging, SelectsThePageOnlyAboveRegister15) {
  Board board("105e");
  u16 value = 0;
  EXPECT_TRUE(MdioWrites(board, [&] { e1000_read_phy_reg(board.hw, 15, &value); }).empty());
  EXPECT_THAT(MdioWrites(board, [&] { e1000_read_phy_reg(board.hw, 16, &value); }),
              testing::ElementsAre(std::pair<u32, u16>{31, 16}));
  // The page register gets the full offset, not a page number. The register number is the low five
  // bits: 0x2F5B & 31 is 27.
  EXPECT_THAT(MdioWrites(board, [&] { e1000_write_phy_reg(board.hw, 0x2F5B, 0x9018); }),
              testing::ElementsAre(std::pair<u32, u16>{31, 0x2F5B}, std::pair<u32, u16>{27, 0x9018}));
}

TEST(Advertisement, OfAnUnknownFlowControlModeWritesNothing) {
  Board board("105e");
  // No enumerator has this value. The mode must be rejected before the first write, so that no
  // half-made advertisement is left in the PHY.
  board.hw->fc.current_mode = static_cast<e1000_fc_mode>(0xFF);
  s32 result = 0;
  EXPECT_TRUE(MdioWrites(board, [&] { result = e1000_phy_setup_autoneg(board.hw); }).empty());
  EXPECT_EQ(result, E1000_ERR_CONFIG);
}

TEST(IgpSetUp, WithoutNegotiationStopsAfterTheCrossover) {
  Board board("105e");
  board.hw->mac.autoneg = false;
  board.hw->phy.reset_disable = false;
  // Setup is expected to end before it records the master or slave setting, so this value must
  // still be there afterwards.
  board.hw->phy.original_ms_type = MasterSlave::kForceMaster;
  // Starts as a failure, so success can only come from the call.
  s32 result = -1;
  const auto writes = MdioWrites(board, [&] { result = e1000_copper_link_setup_igp(board.hw); });
  EXPECT_EQ(result, E1000_SUCCESS);
  ASSERT_FALSE(writes.empty());
  EXPECT_EQ(writes.back().first, 18u);
  EXPECT_EQ(board.hw->phy.original_ms_type, MasterSlave::kForceMaster);
}

TEST(BlankPhyId, IsReadTwiceMoreInSlowModeAndIsNoFailure) {
  Board board("10ea");
  board.hw->phy.type = e1000_phy_unknown;
  // Both halves read as all ones however often they are read, so the retries cannot find an
  // identifier either.
  Stick(board.model, mii::ID_HIGH, 0xFFFF, 0xFFFF);
  Stick(board.model, mii::ID_LOW, 0xFFFF, 0xFFFF);
  std::vector<u16> modes;
  board.model.phy().set_observer([&modes](u32 page, u32 number, u16 value) {
    if (Paged(page, number) == hv::MDIO_MODE) modes.push_back(value);
  });
  EXPECT_EQ(e1000_get_phy_id(board.hw), E1000_SUCCESS);
  board.model.phy().set_observer({});
  // The low four bits are not part of the stored identifier, hence 0xFFFFFFF0 and not 0xFFFFFFFF.
  EXPECT_EQ(board.hw->phy.id, 0xFFFFFFF0u);
  // Each of the two retries enters slow mode by itself, and fast mode is restored once at the end.
  EXPECT_THAT(modes, testing::ElementsAre(hv::kMdioSlow, hv::kMdioSlow, hv::kMdioFast));
}

}  // namespace
}  // namespace e1000test
