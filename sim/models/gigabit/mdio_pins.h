// A PHY's management interface at pin level, for a controller that has no MDIC register.
#pragma once

#include "sim/models/gigabit/paged_phy.h"

namespace sim::gigabit {

class MdioPins {
 public:
  // Bits move on the rising clock edge. `data` is high when the controller does not drive the line.
  void Drive(PagedPhy& phy, bool clock, bool data);
  bool data_out() const { return data_out_; }

 private:
  void TakeBit(PagedPhy& phy, bool bit);

  int preamble_bits_ = 0;
  int frame_bits_ = 0;
  u32 frame_ = 0;
  u32 answer_ = 0;  // of a read
  bool reading_ = false;
  bool clock_ = false;
  bool data_out_ = true;
};

}  // namespace sim::gigabit
