// The boards of the 82598, the 82599 and the X540: which controller, and what lies behind its port.
#pragma once

#include "sim/types.h"

namespace sim::ten_gigabit {

enum class Generation { k82598, k82599, kX540 };

enum class Wiring {
  kDirect,       // a backplane, a CX4 connector or fixed optics
  kCopperPhy,    // 10GBASE-T
  kCage,         // an SFP+ module on the controller's I2C pins
  kCageBehindNl  // an SFP+ module behind the NL PHY
};

inline constexpr u32 kTnPhyId = 0x00A19410;
inline constexpr u32 kOtherBaseTPhyId = 0x03A1B420;
inline constexpr u32 kNlPhyId = 0x03429050;

struct Board {
  u16 device;
  Generation generation;
  Wiring wiring;
  u32 autoc;       // as the EEPROM sets it
  u32 phy_id = 0;  // 0 without a PHY

  bool Is82598() const { return generation == Generation::k82598; }
  bool IsX540() const { return generation == Generation::kX540; }
  u32 transmit_queues() const { return Is82598() ? 32 : 128; }
  u32 receive_queues() const { return Is82598() ? 64 : 128; }
  u32 filter_entries() const { return Is82598() ? 16 : 128; }
};

// Null for a device of another family.
const Board* FindBoard(u16 device);

}  // namespace sim::ten_gigabit
