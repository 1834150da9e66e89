// The settings that the controllers and their PHYs need. A model works without them, so they are
// checked by value.
#include "intel/shared/e1000/phy.h"
#include "tests/intel/e1000/board.h"

namespace e1000test {
namespace {

using namespace e1000;

// Checks the register settings of the controllers and their PHYs by value: MAC registers after
// e1000_init_hw, and PHY registers by the MDIO writes that e1000_setup_link makes. A Bits entry
// serves both, with its offset being a MAC address in the first case and a PHY register number in
// the second; bits outside the mask are not compared. The remaining tests look at single settings,
// such as LED modes, the spare station address and the handling of invalid serdes symbols.
struct Bits {
  u32 offset;
  u32 mask;
  u32 value;
};

struct MacRow {
  const char* device;
  std::vector<Bits> settings;
};

const MacRow kMacs[] = {
    {"105e",
     {{0x3828, 0x017F0000, 0x01410000},
      {0x3928, 0x017F0000, 0x01410000},
      {0x3840, 0x7F800000, 0x07800000},
      {0x3940, 0x77400000, 0x17400000},
      {0x1100, 1, 1},
      {0x0018, 0x00080000, 0}}},
    {"105f", {{0x0024, 0xFFFF, 0x0400}}},
    {"108b",
     {{0x3840, 0x78000000, 0},
      {0x0000, 0x20000000, 0},
      {0x0018, 0x00C00000, 0x00400000},
      {0x5B00, 0x08000000, 0x08000000}}},
    {"10d3", {{0x5B00, 0x08400000, 0x08400000}, {0x5B64, 1, 1}}},
    {"100e",
     {{0x0038, 0xFFFF, 0},
      {0x3828, 0x013F0000, 0x01010000},
      {0x0400, 0x003FF000, 0x0003F000},
      {0x0028, 0xFFFFFFFF, 0x00C28001},
      {0x002C, 0xFFFF, 0x0100},
      {0x0030, 0xFFFF, 0x8808}}},
    {"10b5", {{0x0018, 0x00020000, 0x00020000}}},
    {"1076", {{0x0E00, 0x07000F00, 0x07000300}, {0x3828, 0x013F0000, 0x01010000}}},
    {"1096",
     {{0x3840, 0x78000000, 0},
      {0x3928, 0x017F0000, 0x01410000},
      {0x0400, 0x01000000, 0x01000000},
      {0x0404, 0x000FFC00, 0x00010000},
      {0x0410, 0x3FF, 8},
      {0x5F04, 0x00100000, 0}}},
    {"1098", {{0x3840, 0x78100000, 0}}},
    {"1049",
     {{0x0018, 0x00420000, 0x00420000},
      {0x3928, 0x017F003F, 0x0141001F},
      {0x3840, 0x3D800000, 0x3D800000},
      {0x3940, 0x55000000, 0x55000000},
      {0x5B00, 0x3F, 0x3F}}},
    {"10ea", {{0x0018, 0x00520000, 0x00520000}, {0x5B00, 0x3F, 0}}},
};

ROW_TEST(MacSettings, AreMadeWhateverWasThereBefore, kMacs) {
  Board board(GetParam().device);
  sim::RegisterFile& registers = board.model.registers();
  ASSERT_EQ(e1000_reset_hw(board.hw), E1000_SUCCESS);
  for (const Bits& bits : GetParam().settings) {
    // Sets the compared bits to the opposite of what is expected, after the reset, so that
    // initialisation has to change them. For mask 0x00C00000 and value 0x00400000 the register
    // starts with 0x00800000 in those bits.
    registers[bits.offset] = (registers[bits.offset] & ~bits.mask) | (~bits.value & bits.mask);
  }
  ASSERT_EQ(e1000_init_hw(board.hw), E1000_SUCCESS);
  for (const Bits& bits : GetParam().settings) {
    EXPECT_EQ(registers[bits.offset] & bits.mask, bits.value) << std::hex << bits.offset;
  }
}

struct PhyRow {
  const char* device;
  void (*prepare)(Board&);
  std::vector<Bits> writes;  // These, in this order, among others.
};

// Where pages are used, the write that selects one comes before the register in it: for the 1096,
// 193 goes to register 22 before bit 0 is set in register 20. The order of the entries therefore
// matters as much as their values.
const PhyRow kPhys[] = {
    {"100e",
     [](Board& board) {
       board.hw->phy.mdix = Crossover::kAutomaticAtGigabit;
       board.hw->phy.disable_polarity_correction = true;
       board.hw->phy.revision = 3;
     },
     {{16, 0x0862, 0x0842}, {20, 0x0F70, 0x0170}, {0, 0x8000, 0x8000}, {0, 0x1200, 0x1200}}},
    {"108b",
     [](Board& board) {
       board.hw->phy.mdix = Crossover::kMdiX;
       board.hw->phy.revision = 2;
     },
     {{16, 0x0862, 0x0820}, {20, 0x0E70, 0x0870}}},
    // Gigabit at half duplex cannot be offered, so everything else is.
    {"10d3",
     [](Board& board) { board.hw->phy.autoneg_advertised = ability::k1000Half; },
     {{29, 0xFFFF, 3}, {30, 0xFFFF, 0}, {4, 0x01E0, 0x01E0}, {9, 0x0300, 0x0200}}},
    // A forced link that does not come gets the DSP reset.
    {"100e,fault=no-link",
     [](Board& board) {
       board.hw->mac.autoneg = false;
       // Forced 100 Mb/s at full duplex shows in register 0 as 0x2100 under the mask 0x3140: speed
       // and duplex are set, and the negotiation bit 0x1000 is clear.
       board.hw->mac.forced_speed_duplex = ability::k100Full;
       board.hw->phy.autoneg_wait_to_complete = true;
     },
     {{0, 0x3140, 0x2100},
      {29, 0xFFFF, 0x1D},
      {30, 0xFFFF, 0xC1},
      {30, 0xFFFF, 0},
      {20, 0x70, 0x70},
      {16, 0x0860, 0x0800}}},
    {"105e",
     [](Board& board) {
       board.hw->phy.mdix = Crossover::kMdiX;
       board.hw->phy.autoneg_advertised = ability::k1000Full;
       // Register 9 must first lose bit 12, the manual setting, and then get it back with bit 11
       // clear, which means slave. As only gigabit is offered, the 10 and 100 Mb/s bits 0x01E0 of
       // register 4 are clear.
       board.hw->phy.ms_type = MasterSlave::kForceSlave;
     },
     {{25, 0x02, 0},
      {18, 0x3000, 0x2000},
      {16, 0x80, 0},
      {9, 0x1000, 0},
      {9, 0x1800, 0x1000},
      {4, 0x01E0, 0}}},
    // The NVM asks for class A, and for an amplitude.
    {"1026",
     [](Board& board) { board.model.SetNvmWord(7, 0x8000); },
     {{29, 0xFFFF, 0x0B}, {30, 0xFFFF, 0x8104}, {16, 0x08, 0x08}}},
    {"107b",
     [](Board& board) {
       // Of 0x00F7 only the 7 may arrive in register 26.
       board.model.SetNvmWord(6, 0x00F7);
       // Leaves 9 in the selector register 29. The last expected write puts the 9 back after 5 and
       // 4 were selected.
       e1000_write_phy_reg(board.hw, 29, 9);
     },
     {{26, 0xFFFF, 7},
      {29, 0xFFFF, 5},
      {30, 0x0100, 0},
      {29, 0xFFFF, 4},
      {30, 0x0800, 0x0800},
      {29, 0xFFFF, 9}}},
    {"1096",
     [](Board& board) { board.hw->phy.mdix = Crossover::kAutomaticAtGigabit; },
     {{22, 0xFFFF, 2},
      {21, 0x17, 0x17},
      {16, 0x62, 0x60},
      {0, 0x8000, 0x8000},
      {26, 0x2000, 0},
      {22, 0xFFFF, 193},
      {20, 1, 1},
      {16, 0x0800, 0},
      {22, 0xFFFF, 194},
      {18, 0x10, 0x10}}},
    {"104c", [](Board& board) { board.hw->phy.mdix = Crossover::kMdiX; }, {{28, 0xC0, 0x40}}},
    {"10ef", [](Board&) {}, {{16, 0x0800, 0x0800}, {20, 0x3C, 0x20}}},
    {"10ea", [](Board&) {}, {{22, 0x8C00, 0x8C00}, {23, 0x1C00, 0}}},
};

// Runs `work`, and expects `writes` on the MDIO bus.
void ExpectPhyWrites(Board& board, const std::vector<Bits>& writes, const std::function<s32()>& work) {
  // Index of the next write to wait for. Other writes may come in between, but an entry counts
  // only after all those before it, so a write that comes too early is passed over.
  size_t seen = 0;
  board.model.set_observer([&](u32 offset, u32 command, GigabitAdapter::Via) {
    // The check against the size also keeps the index below from running past the end once
    // everything was seen.
    if (offset != reg::MDIC || !(command & mdic::kWrite) || seen == writes.size()) return;
    const Bits& next = writes[seen];
    // The mask reaches only into the low 16 data bits, so the register number in bits 16 to 20 is
    // compared separately.
    if ((command >> 16 & 31) == next.offset && (command & next.mask) == next.value) ++seen;
  });
  EXPECT_EQ(work(), E1000_SUCCESS);
  board.model.set_observer({});
  // A smaller count means that a write was missing or out of order; it is the index of the first
  // one not found.
  EXPECT_EQ(seen, writes.size());
}

ROW_TEST(PhySettings, AreWrittenInTheirOrder, kPhys) {
  Board board(GetParam().device);
  board.Start();
  board.hw->phy.reset_disable = false;
  board.hw->mac.autoneg = true;
  // Runs after the common settings, so that a row can override them, as the one with the forced
  // link does with autoneg.
  GetParam().prepare(board);
  ExpectPhyWrites(board, GetParam().writes, [&] { return e1000_setup_link(board.hw); });
}

TEST(Phy82578, GetsItsDebugSettingBeforeItIsPoweredDown) {
  Board board("10ef");
  board.hw->phy.revision = 1;
  // Both debug writes must be on the bus before 0x0800, the power-down bit, goes to register 0.
  ExpectPhyWrites(board, {{29, 0xFFFF, 3}, {30, 0xFFFF, 0x7EFF}, {0, 0xFFFF, 0x0800}},
                  [&] { return e1000_write_phy_reg(board.hw, mii::CONTROL, mii::kPowerDown); });
}

TEST(IdentificationLed, BlankSettingsGiveTheDefaultModes) {
  Board board("100e");
  board.model.SetNvmWord(4, 0xFFFF);
  board.model.registers()[reg::LEDCTL] = 0x01020304;
  ASSERT_EQ(board.hw->mac.ops.id_led_init(board.hw), E1000_SUCCESS);
  // The lower two bytes, 0x0304, stay as they were in LEDCTL. The upper two are replaced in both
  // modes, and the modes differ only in the top byte, 0x0F against 0x0E.
  EXPECT_EQ(board.hw->mac.ledctl_mode1, 0x0F0F0304u);
  EXPECT_EQ(board.hw->mac.ledctl_mode2, 0x0E0F0304u);
}

TEST(Reset82571, KeepsASpareCopyOfTheStationAddress) {
  Board board("105e");
  // Set before Start, so that the start has this address to program.
  std::copy_n("\x02\x11\x22\x33\x44\x55", 6, board.hw->mac.addr);
  board.Start();
  // Address entries are 8 bytes long, so this is entry 14. Its first register holds the first four
  // bytes with the lowest first: 02 11 22 33 reads as 0x33221102.
  EXPECT_EQ(board.model.registers()[reg::RA + 8 * 14], 0x33221102u);
}

TEST(Serdes82571, ToleratesOneInvalidSymbolButNotTwo) {
  Board board("1060");
  board.model.port().set_cable(Cable::kPartner);
  board.Start();
  // The link has to be up before the symbols are tried, since the first case expects it to be
  // kept.
  for (int checks = 0; checks < 3; ++checks) board.CheckLink();

  int invalid_reads = 0;
  board.model.registers().OnRead(reg::RXCW, [&] {
    // The next invalid_reads reads carry the invalid symbol. The counter then goes below zero, and
    // further reads are good.
    return rxcw::kSynchronised | rxcw::kConfigSets | (invalid_reads-- > 0 ? rxcw::kInvalidSymbol : 0);
  });
  // One bad read is tried first, because two take the link down.
  for (const int symbols : {1, 2}) {
    invalid_reads = symbols;
    EXPECT_EQ(board.CheckLink(), E1000_SUCCESS);
    EXPECT_EQ(board.hw->mac.serdes_has_link, symbols == 1);
  }
  // The earlier hook refers to the local counter, which is destroyed before the board, so it is
  // replaced by one that needs nothing.
  board.model.registers().OnRead(reg::RXCW, [] { return 0u; });
}

}  // namespace
}  // namespace e1000test
