// The BM, 82577 and 82578 PHYs as the MDIO bus sees them: which address each page takes, the windows on
// the debug and wake-up registers, and the slow bus that an 82577 without link needs. Transactions are
// spelled out, so that a wrong register number in the controller code cannot agree with itself.
#include "intel/shared/e1000/phy_hv.h"
#include "tests/intel/e1000/board.h"

namespace e1000test {
namespace {

using namespace e1000;

// One MDIO transaction; a read carries no data.
struct Mdio {
  bool write;
  u32 address;
  u32 reg;
  u16 data;
  bool operator==(const Mdio&) const = default;
};
constexpr Mdio R(u32 address, u32 reg) { return {false, address, reg, 0}; }
constexpr Mdio W(u32 address, u32 reg, u16 data) { return {true, address, reg, data}; }

void PrintTo(const Mdio& mdio, std::ostream* out) {
  *out << (mdio.write ? "W(" : "R(") << mdio.address << ", " << mdio.reg << ", 0x" << std::hex << mdio.data
       << ")";
}

std::vector<Mdio> BusDuring(Board& board, const std::function<s32()>& access) {
  constexpr u32 kMdic = 0x0020;
  std::vector<Mdio> seen;
  board.model.set_observer([&seen](u32 offset, u32 command, GigabitAdapter::Via) {
    if (offset == kMdic)
      seen.push_back({(command & 1u << 26) != 0, command >> 21 & 31, command >> 16 & 31, u16(command)});
  });
  EXPECT_EQ(access(), E1000_SUCCESS);
  board.model.set_observer({});
  return seen;
}

// Page 769 register 17 holds 0x0011 before the access: the host wake-up bit and one bit to keep.
const std::vector<Mdio> kWakeupWrite = {W(1, 31, 0x6020), R(1, 17),         W(1, 17, 0x0001),
                                        W(1, 17, 0x0005), W(1, 31, 0x6400), W(1, 17, 0x0001),
                                        W(1, 18, 0xBEEF), W(1, 31, 0x6020), W(1, 17, 0x0001)};
const std::vector<Mdio> kWakeupRead = {W(1, 31, 0x6020), R(1, 17),         W(1, 17, 0x0001),
                                       W(1, 17, 0x0005), W(1, 31, 0x6400), W(1, 17, 0x0001),
                                       R(1, 18),         W(1, 31, 0x6020), W(1, 17, 0x0001)};

struct WindowRow {
  const char* device;
  bool write;
  u32 offset;
  std::vector<Mdio> bus;
};

const WindowRow kWindows[] = {
    // 82578: the lower pages at address 2, page 768 as page 0 of address 1, which also selects pages.
    {"10ef", false, 2, {R(2, 2)}},
    {"10ef", false, 17, {W(1, 31, 0), R(2, 17)}},
    {"10ef", false, Paged(768, 25), {W(1, 31, 0), R(1, 25)}},
    {"10ef", false, Paged(769, 27), {W(1, 31, 0x6020), R(1, 27)}},
    {"10ef", false, Paged(2, 3), {W(2, 29, 0x03), R(2, 30)}},
    {"10ef", false, Paged(1, 3), {W(2, 29, 0x23), R(2, 30)}},
    {"10ef", true, Paged(800, 1), kWakeupWrite},
    // 82577: its debug window lies lower; without link the bus is slowed down around the access.
    {"10ea", false, Paged(2, 3), {W(2, 16, 0x03), R(2, 17)}},
    {"10ea,fault=no-link",
     false,
     0,
     {W(1, 31, 0x6020), W(1, 16, 0x2580), R(2, 0), W(1, 31, 0x6020), W(1, 16, 0x2180), R(1, 16)}},
    // BM beside a chipset: registers 25 and 31 of page 0 lie at address 1.
    {"10de", false, 2, {R(2, 2)}},
    {"10de", false, 25, {W(1, 31, 0), R(1, 25)}},
    {"10de", false, Paged(26, 0), {W(2, 22, 26), R(2, 0)}},
    {"10de", false, Paged(800, 1), kWakeupRead},
    // BM inside the 82574: one address, pages in register 22.
    {"10d3", false, 2, {R(1, 2)}},
    {"10d3", false, Paged(2, 21), {W(1, 22, 2), R(1, 21)}},
};

ROW_TEST(PagedPhy, ReachesEachPageThroughItsAddressAndWindow, kWindows) {
  const WindowRow& row = GetParam();
  Board board(row.device);
  ASSERT_EQ(e1000_write_phy_reg(board.hw, Paged(769, 17), 0x0011), E1000_SUCCESS);
  const auto bus = BusDuring(board, [&] {
    u16 value = 0xBEEF;
    return row.write ? e1000_write_phy_reg(board.hw, row.offset, value)
                     : e1000_read_phy_reg(board.hw, row.offset, &value);
  });
  EXPECT_EQ(bus, row.bus);
  EXPECT_FALSE(board.model.semaphores().AnyHeld());
}

TEST(WakeupWindow, ReachesTheWakeupRegisterAndClosesAgain) {
  Board board("10ef");
  ASSERT_EQ(e1000_write_phy_reg(board.hw, Paged(800, 1), 0x1234), E1000_SUCCESS);
  EXPECT_EQ(board.model.phy().Peek(800, 1), 0x1234);
  u16 value = 0;
  EXPECT_EQ(e1000_read_phy_reg(board.hw, Paged(800, 1), &value), E1000_SUCCESS);
  EXPECT_EQ(value, 0x1234);
  EXPECT_EQ(Peek(board.model, Paged(769, 17)) & 0x0004, 0);
}

TEST(CableLength82577, ThatThePhyCannotTellIsStoredAndReported) {
  Board board("10ea");
  Stick(board.model, 31, 0xFFFF, 255 << 2);
  EXPECT_EQ(board.hw->phy.ops.get_cable_length(board.hw), E1000_CABLE_LENGTH_UNKNOWN);
  EXPECT_EQ(board.hw->phy.cable_length, 255);
}

}  // namespace
}  // namespace e1000test
