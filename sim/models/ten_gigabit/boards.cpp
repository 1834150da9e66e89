// The table of boards.
#include "sim/models/ten_gigabit/boards.h"

#include "sim/models/ten_gigabit/registers.h"

namespace sim::ten_gigabit {
namespace {

using enum Generation;
using enum Wiring;

// Turns a PCI device ID into a constant row that tells which controller generation, wiring, link
// mode and PHY to act out. The lookup hands out pointers into the table itself, so callers may
// keep them for the whole run and free nothing.
constexpr u32 kParallel = autoc::kMode10gParallel;
constexpr u32 kSerial = autoc::kMode10gSerial;
constexpr u32 kKx4 = autoc::kModeBackplane | autoc::kKx | autoc::kKx4;
// Adds to kKx4, so a kKr board keeps the KX and KX4 bits as well.
constexpr u32 kKr = kKx4 | autoc::kKr;

// Rows wired as kCopperPhy or kCageBehindNl give a PHY ID; the others leave it at 0.
constexpr Board kBoards[] = {
    {0x10B6, k82598, kDirect, kKx4},
    {0x1508, k82598, kDirect, autoc::kMode1gAutoneg},
    {0x10C6, k82598, kDirect, kParallel},
    {0x10C7, k82598, kDirect, kParallel},
    {0x10F4, k82598, kDirect, kParallel},
    {0x10DD, k82598, kDirect, kParallel},
    {0x10EC, k82598, kDirect, kParallel},
    {0x10DB, k82598, kCageBehindNl, kParallel, kNlPhyId},
    {0x10E1, k82598, kCageBehindNl, kParallel, kNlPhyId},
    {0x10F1, k82598, kCageBehindNl, kParallel, kNlPhyId},
    {0x10C8, k82598, kCopperPhy, kKx4, kTnPhyId},
    {0x150B, k82598, kCopperPhy, kKx4, kTnPhyId},
    {0x10D8, k82599, kDirect, kKx4},
    {0x10F7, k82599, kDirect, kKx4},
    {0x1514, k82599, kDirect, kKx4},
    {0x10F8, k82599, kDirect, kKr},
    {0x1517, k82599, kDirect, kKr},
    {0x10F9, k82599, kDirect, kParallel},
    {0x10FC, k82599, kDirect, kParallel},
    {0x10FB, k82599, kCage, kSerial},
    {0x1507, k82599, kCage, kSerial},
    {0xF0C4, k82599, kCage, kSerial},
    {0x10FA, k82599, kCopperPhy, kKx4, kOtherBaseTPhyId},
    {0xF0C2, kX540, kCopperPhy, kParallel, kOtherBaseTPhyId},
};

}  // namespace

const Board* FindBoard(u16 device) {
  for (const Board& board : kBoards) {
    // IDs must be unique, since the first matching row wins.
    if (board.device == device) return &board;
  }
  return nullptr;
}

}  // namespace sim::ten_gigabit
