// The pins of an SPI chip: bits are taken on the rising clock edge and given on the falling one.
#pragma once

#include <span>
#include <vector>

#include "sim/types.h"

namespace sim {

class SpiDevice {
 public:
  virtual ~SpiDevice() = default;

  // The levels of the three input pins. Chip select is active low.
  void Drive(bool chip_select, bool clock, bool data_in);
  bool data_out() const { return data_out_; }

 protected:
  // The byte to send next, given the bytes received since the chip was selected (one at least).
  virtual u8 Answer(std::span<const u8> received) = 0;
  // The chip was deselected after these whole bytes (one at least).
  virtual void Finish(std::span<const u8> received) = 0;

 private:
  std::vector<u8> received_;
  u8 shift_in_ = 0;
  u8 shift_out_ = 0xFF;
  int bit_count_ = 0;
  bool clock_ = false;
  bool data_out_ = true;
};

}  // namespace sim
