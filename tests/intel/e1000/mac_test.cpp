// Classification, reset and initialisation.
#include "tests/intel/e1000/board.h"

namespace e1000test {
namespace {

using namespace e1000;

// The tests cover how the driver recognises a controller, resets it and initialises it. Most of
// them plant NVM words, PCI configuration or stale register contents in a simulated board, start
// or reset it, and read the registers back. Values needed only during a reset are caught by an
// observer, since they are restored afterwards.
TEST(Classification, KnowsEachDeviceAsItsModelDoes) {
  const auto hw = std::make_unique<e1000_hw>();
  int known = 0;
  sim::AdapterConfig config;
  config.vendor = 0x8086;
  // The counter is wider than a device ID: with 16 bits it could never exceed 0xFFFF and the loop
  // would not end.
  for (u32 id = 0; id <= 0xFFFF; ++id) {
    config.device = hw->device_id = id;
    if (e1000_set_mac_type(hw.get()) != E1000_SUCCESS) continue;
    ++known;
    // Virtual functions are exempt from having an entry in the model's device table.
    EXPECT_TRUE(hw->mac.type == e1000_vfadapt || sim::gigabit::FindDevice(config)) << std::hex << id;
  }
  // An exact count, so adding or removing a supported device ID means changing this number too.
  EXPECT_EQ(known, 116);
}

struct CommandRow {
  const char* device;
  u16 command;
  bool pauses_mwi;
};
// Bit 0x0010 of the command enables memory write and invalidate: 0x0157 without it is 0x0147. In
// the second row it is clear from the start and must not be switched on by the restoring step.
constexpr CommandRow kCommands[] = {
    {"1000,rev=2", 0x0157, true}, {"1000,rev=2", 0x0147, true}, {"1000,rev=3", 0x0157, false}};

ROW_TEST(Reset82542, KeepsThePciCommandRegister, kCommands) {
  const CommandRow row = GetParam();
  Board board(row.device);
  GigabitAdapter& model = board.model;
  model.DefineConfig(pci::COMMAND, 2, row.command, 0xFFFF);
  u32 during_reset = 0;
  model.set_observer([&](u32 offset, u32 value, GigabitAdapter::Via) {
    // The command is sampled at the moment of the reset, because the final value is the same
    // whether or not the bit was paused.
    if (offset == reg::CTRL && (value & ctrl::kReset)) during_reset = model.ReadConfig(pci::COMMAND, 2);
  });
  board.Start();
  model.set_observer({});
  EXPECT_EQ(during_reset, row.pauses_mwi ? 0x0147 : row.command);
  EXPECT_EQ(model.ReadConfig(pci::COMMAND, 2), row.command);
}

struct FilterRow {
  const char* device;
  u32 last_address;  // The high word of the last receive address.
};
constexpr FilterRow kFilters[] = {{"1000", 0x5474}, {"100e", 0x5474}, {"10c9", 0x551C}};

ROW_TEST(Initialisation, LeavesOnlyTheStationAddressInTheFilters, kFilters) {
  Board board(GetParam().device);
  sim::RegisterFile& registers = board.model.registers();
  // The last entry of each table is dirtied, which catches a clearing loop that stops one short.
  const u32 stale[] = {GetParam().last_address, reg::MTA + 4 * 127, reg::VFTA + 4 * 127};
  for (const u32 offset : stale) registers[offset] = 0x80001234;
  std::copy_n("\x02\x11\x22\x33\x44\x55", 6, board.hw->mac.addr);

  ASSERT_EQ(e1000_init_hw(board.hw), E1000_SUCCESS);
  EXPECT_EQ(registers[reg::RA], 0x33221102u);
  // The address is packed with its first byte lowest, so 44 55 becomes 0x5544. Bit 31 marks the
  // entry as valid.
  EXPECT_EQ(registers[reg::RA + 4], 0x80005544u);
  for (const u32 offset : stale) EXPECT_EQ(registers[offset], 0u) << std::hex << offset;
}

TEST(AlternateAddress, OfThisPortIsLoadedUnlessItIsMulticast) {
  Board board("10c9,pci=01:00.1");
  const u32 factory = board.model.registers()[reg::RA];
  // Word 0x37 points to the alternate addresses at 0x80. Those of function 1 begin three words
  // further on, at 0x83.
  board.model.SetNvmWord(0x37, 0x80);
  board.model.SetNvmWord(0x84, 0x3322);
  for (const u16 first_word : {0x1102, 0x1103}) {
    board.model.SetNvmWord(0x83, first_word);
    ASSERT_EQ(e1000_reset_hw(board.hw), E1000_SUCCESS);
    // The low byte of the first word is the first byte of the address. In 0x1103 it is 0x03, whose
    // lowest bit means multicast, so the factory address stays.
    EXPECT_EQ(board.model.registers()[reg::RA], first_word & 1 ? factory : 0x33221102);
  }
}

TEST(PciX, ReadSizeIsLoweredAndTheRestOfTheCommandKept) {
  Board board("100f", [](GigabitAdapter& model) {
    model.registers().StickBits(reg::STATUS, status::kPciXMode, status::kPciXMode);
    model.DefineConfig(pci::PCIX_COMMAND, 2, 0x003E, 0xFFFF);
    model.DefineConfig(pci::PCIX_STATUS_HIGH, 2, 0x0060);
  });
  board.Start();
  // Bits 2 and 3 hold the read size and drop from 3 to 2, from 4096 to 2048 bytes, although the
  // status allows 3. The other bits of 0x003E are unchanged.
  EXPECT_EQ(board.model.ReadConfig(pci::PCIX_COMMAND, 2), 0x003Au);
}

TEST(ManagementFirmware, DecidesOnFilteringAndKeepsItsVlan) {
  Board board("108b");
  sim::RegisterFile& registers = board.model.registers();
  registers.StickBits(reg::FWSM, fwsm::kModeMask, fwsm::kModeHostInterface);
  registers.StickBits(reg::HICR, hicr::kEnabled, hicr::kEnabled);
  // "IAMT", no filtering, VLAN 0x45, and the checksum.
  const u32 cookie[] = {0x544D4149, 0x00450000, 0, 0x90000000};
  // The checksum makes the bytes add up to zero modulo 256: the signature gives 0x2B, the VLAN
  // brings it to 0x70, and 0x90 completes 0x100.
  for (u32 i = 0; i < 4; ++i) registers.Define({reg::DHCP_COOKIE + 4 * i, 0, cookie[i]});
  board.Start();
  EXPECT_FALSE(board.hw->mac.tx_pkt_filtering);

  // Clearing the last word removes the checksum, so the request for no filtering must be ignored
  // and filtering switched on.
  registers.Define({reg::DHCP_COOKIE + 12, 0, 0});
  board.Start();
  EXPECT_TRUE(board.hw->mac.tx_pkt_filtering) << "trusted a damaged cookie";
  // VLAN 0x45 is 69 = 2 * 32 + 5, so its bit is number 5 of word 2. It has to be there after the
  // second start too.
  EXPECT_EQ(registers[reg::VFTA + 4 * 2], 1u << 5);
}

TEST(BoardWithoutNvm, GetsItsSettingsFromSoftware) {
  Board board("10a7");
  board.model.registers().StickBits(reg::EECD, eecd::kPresent, 0);
  board.Start();
  EXPECT_EQ(board.model.registers()[0x5B44] & 0xFFFF, 0x2F81u);
  EXPECT_EQ(Peek(board.model, 0x2F5B), 0x9018);
}

}  // namespace
}  // namespace e1000test
