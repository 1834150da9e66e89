// The configuration and the workarounds of the chipset controllers' PHYs.
#include "intel/shared/e1000/ich8lan.h"
#include "intel/shared/e1000/phy.h"
#include "tests/intel/e1000/board.h"

namespace e1000test {
namespace {

using namespace e1000;
using sim::gigabit::ChipsetFlash;
using sim::gigabit::kIndirectPage;

// The tests run the shared e1000 code against simulated chipset boards and judge it by what ends
// up in the model's PHY, port and semaphores, as well as by the returned status.
// GiveLcdConfiguration plants a list of PHY writes in the NVM, which a later MAC or PHY reset is
// expected to replay. Conditions are therefore set between building the board and the call that
// has to notice them. The row tests repeat one check over several devices or revisions.
constexpr u32 kLcdWord = 0x80;

// Puts the writes in the NVM, and leaves them to software.
void GiveLcdConfiguration(GigabitAdapter& model, std::initializer_list<PhyWrite> entries) {
  // An entry takes two words, the value before the offset, so entry n starts at word 0x80 + 2n.
  u32 word = kLcdWord;
  for (const PhyWrite& entry : entries) {
    model.SetNvmWord(word++, entry.value);
    model.SetNvmWord(word++, entry.offset);
  }
  model.registers().Define({reg::FEXTNVM, ~0u, fextnvm::kSoftwareConfigHigh});
  // The list's position goes into the upper half of EXTCNF_CTRL, counted in double words: 0x80 / 2
  // = 0x40, giving 0x00400000. An entry fills one double word, so the size below is simply the
  // number of entries.
  model.registers().Define({reg::EXTCNF_CTRL, ~0u, kLcdWord / 2 << 16});
  model.registers().Define({reg::EXTCNF_SIZE, ~0u, static_cast<u32>(entries.size()) << 16});
}

TEST(LcdConfiguration, IsWrittenToItsPagesAfterAResetUnlessHardwareDoesIt) {
  Board board("1049");
  // The entry for 0x1F selects a page for those after it: 0x0C00 followed by offset 0x11 must
  // arrive at 0x0C11.
  GiveLcdConfiguration(board.model, {{0x14, 0x1111}, {0x1F, 0x0C00}, {0x11, 0x1234}});
  EXPECT_EQ(e1000_reset_hw(board.hw), E1000_SUCCESS);
  EXPECT_EQ(Peek(board.model, 0x14), 0x1111);
  EXPECT_EQ(Peek(board.model, 0x0C11), 0x1234);

  // With this bit set, software has to leave the list alone. The reset wipes the 0x1234 written
  // before, so the 0 read below shows that nothing was replayed.
  board.model.registers()[reg::EXTCNF_CTRL] |= extcnf_ctrl::kLcdWriteEnable;
  EXPECT_EQ(e1000_phy_hw_reset(board.hw), E1000_SUCCESS);
  EXPECT_EQ(Peek(board.model, 0x0C11), 0);
}

struct PchRow {
  const char* device;
};
// Without link, each access to an 82577 first slows the bus down, at another address.
constexpr PchRow kPchs[] = {{"10ef"}, {"10ea"}, {"10ea,fault=no-link"}};

ROW_TEST(PchLcdConfiguration, ReachesBothAddressesAndCopiesTheMacsSettings, kPchs) {
  Board board(GetParam().device);
  // Bit 0x20 of an offset chooses between the two PHY addresses: 0x34 is 0x20 + 0x14 and lands in
  // plain register 0x14, while 0x14 without the bit lands on page 768.
  GiveLcdConfiguration(board.model, {{0x34, 0x2222}, {0x14, 0x1111}});
  board.model.registers().Define({reg::STRAP, 0, 0x49 << 17});
  board.model.registers()[reg::PHY_CTRL] = phy_ctrl::kD0Lplu | phy_ctrl::kNonD0GigabitDisable;
  EXPECT_EQ(e1000_phy_hw_reset(board.hw), E1000_SUCCESS);
  EXPECT_EQ(Peek(board.model, 0x14), 0x2222);
  EXPECT_EQ(Peek(board.model, Paged(768, 0x14)), 0x1111);
  // The low seven bits are the 0x49 from STRAP; 0x0200 and 0x0080 are added to it, which makes
  // 0x02C9.
  EXPECT_EQ(Peek(board.model, hv::SMBUS_ADDRESS), 0x02C9);
  // Only the D0 setting is carried over. The gigabit disable for the other power states must leave
  // no bit here.
  EXPECT_EQ(Peek(board.model, hv::OEM_BITS), hv::kLplu | hv::kRestartAutoneg);
}

TEST(LcdConfiguration, ThatFailsDoesNotMisdirectLaterWrites) {
  Board board("10ef");
  GiveLcdConfiguration(board.model, {{0x14, 0x1111}, {0x15, 0x2222}});
  board.model.chipset_flash().set_cycle_filter([](ChipsetFlash::Operation, u32 address) {
    // The flash is addressed in bytes, so word 0x82, the value of the second entry, lies 0x104
    // bytes into the bank. The first entry is read without an error, and the failure comes in the
    // middle of the list.
    const bool second_entry = address == ChipsetFlash::BankAddress(0) + 2 * (kLcdWord + 2);
    return second_entry ? ChipsetFlash::Outcome::kError : ChipsetFlash::Outcome::kDone;
  });
  EXPECT_EQ(e1000_sw_lcd_config_ich8lan(board.hw), E1000_ERR_NVM);
  EXPECT_FALSE(board.model.semaphores().AnyHeld());
  // Entries without bit 0x20 go to the other PHY address. If the failing path did not put the
  // address back, this write would go there too and plain register 0x14 would not hold 0x3333.
  EXPECT_EQ(e1000_write_phy_reg(board.hw, 0x14, 0x3333), E1000_SUCCESS);
  EXPECT_EQ(Peek(board.model, 0x14), 0x3333);
}

ROW_TEST(K1PowerState, IsOffDuringAGigabitLinkOnly, kPchs) {
  Board board(GetParam().device);
  board.Start();
  // K1 is read only after a link check, since that is when the driver is expected to adapt it to
  // the current speed.
  const auto k1_after_check = [&board] {
    EXPECT_EQ(board.CheckLink(), E1000_SUCCESS);
    return (board.model.port().kumeran(kmrn::K1_CONFIG) & kmrn::kK1Enable) != 0;
  };
  board.model.port().set_cable(Cable::kPartner);
  EXPECT_FALSE(k1_after_check());
  board.hw->phy.autoneg_advertised = ability::k100Full;
  ASSERT_EQ(e1000_setup_link(board.hw), E1000_SUCCESS);
  EXPECT_TRUE(k1_after_check());
  board.model.port().set_cable(Cable::kNone);
  EXPECT_TRUE(k1_after_check());
  EXPECT_EQ(Peek(board.model, hv::K1_CONTROL), hv::kK1WithoutLink);
  // A speed left forced in CTRL after K1 was switched would tie down later links.
  EXPECT_FALSE(board.model.registers()[reg::CTRL] & ctrl::kForceSpeed);
}

// An expected fix of 0 means that the register must stay untouched. The debug register differs by
// device and is read through the indirect page.
struct FixRow {
  const char* device;
  u8 mac_revision;
  u32 phy_revision;
  u16 page_769_fix;
  u32 debug_register;
  u16 debug_fix;
};
constexpr FixRow kFixes[] = {
    {"10ea", 2, 2, 0x4431, 0x8833, 0x0002},
    {"10ea", 3, 3, 0, 0x8833, 0},
    {"10ef", 2, 1, 0x4431, 0x29, 0x66C0},
    {"10ef", 3, 0, 0, 0x29, 0},
};

ROW_TEST(PchPhyFixes, GoOnlyToTheRevisionsThatNeedThem, kFixes) {
  const FixRow row = GetParam();
  Board board(row.device);
  // The revisions are replaced in the driver's structure after the board is set up, so the choice
  // of fixes has to come from these fields at the time of the reset.
  board.hw->revision_id = row.mac_revision;
  board.hw->phy.revision = row.phy_revision;
  EXPECT_EQ(e1000_phy_hw_reset(board.hw), E1000_SUCCESS);
  EXPECT_EQ(Peek(board.model, Paged(769, 25)), row.page_769_fix);
  EXPECT_EQ(board.model.phy().Peek(kIndirectPage, row.debug_register), row.debug_fix);
}

TEST(KumeranLockLoss, ResetsThePhyAndFinallyGivesUpGigabit) {
  Board board("1049");
  board.Start();
  u16 speed = 0;
  u16 duplex = 0;
  const u64 resets = board.model.phy().reset_count();
  EXPECT_EQ(e1000_get_speed_and_duplex(board.hw, &speed, &duplex), E1000_SUCCESS);

  // The lock now reads as lost however often the PHY is reset. With the workaround off, the speed
  // query must still succeed and reset nothing.
  Stick(board.model, igp::KUMERAN_DIAGNOSTIC, igp::kLockLost, igp::kLockLost);
  e1000_set_kmrn_lock_loss_workaround_ich8lan(board.hw, false);
  EXPECT_EQ(e1000_get_speed_and_duplex(board.hw, &speed, &duplex), E1000_SUCCESS);
  EXPECT_EQ(board.model.phy().reset_count(), resets);

  e1000_set_kmrn_lock_loss_workaround_ich8lan(board.hw, true);
  EXPECT_EQ(e1000_get_speed_and_duplex(board.hw, &speed, &duplex), E1000_ERR_PHY);
  // Ten resets are the limit. After them the query fails and gigabit is disabled in PHY_CTRL, so a
  // lock that never returns cannot keep the driver looping.
  EXPECT_EQ(board.model.phy().reset_count(), resets + 10);
  EXPECT_TRUE(board.model.registers()[reg::PHY_CTRL] & phy_ctrl::kGigabitDisable);
  EXPECT_EQ(board.model.port().ActiveLoop(), sim::gigabit::Loop::kNone) << "the Kumeran link still loops";
}

TEST(ChipsetPhy, IsLeftAloneWhileFirmwareForbidsAReset) {
  Board board("10de");
  board.model.registers().StickBits(reg::FWSM, fwsm::kPhyResetAllowed, 0);
  const u64 resets = board.model.phy().reset_count();
  board.Start();
  // A forbidden reset reports success, so only the model's reset counter can tell that the PHY was
  // left alone.
  EXPECT_EQ(e1000_phy_hw_reset(board.hw), E1000_SUCCESS);
  EXPECT_EQ(board.model.phy().reset_count(), resets);
}

}  // namespace
}  // namespace e1000test
