// A PHY with clause-45 registers: a 10GBASE-T one, or the NL PHY in front of a cage.
#pragma once

#include <map>
#include <utility>

#include "sim/models/ten_gigabit/sfp_cage.h"

namespace sim::ten_gigabit {

class Clause45Phy {
 public:
  static constexpr u32 kPma = 1;

  // An id that is not known makes a 10GBASE-T PHY without a loopback.
  Clause45Phy(u32 id, const SfpCage& cage);

  // `line_speed` is the most that the far end does, in Mb/s, or 0 without one.
  u16 Read(u32 device, u16 reg, u32 line_speed = 0) const;
  void Write(u32 device, u16 reg, u16 value);

  bool InLoopback() const;
  // What negotiation with such a far end comes to; 0 for no link.
  u32 Speed(u32 line_speed) const;

 private:
  void Reset();
  u16 Stored(u32 device, u16 reg) const;
  std::pair<u16, u16> GigabitOffer() const;

  u32 id_;
  const SfpCage* cage_;
  std::map<std::pair<u32, u16>, u16> registers_;
  bool offers_10g_ = true;  // as of the last restart
  bool offers_1g_ = true;
  u64 pcs_control_written_at_ = 0;
};

}  // namespace sim::ten_gigabit
