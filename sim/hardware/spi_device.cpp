// Bits to bytes and back.
#include "sim/hardware/spi_device.h"

namespace sim {

void SpiDevice::Drive(bool chip_select, bool clock, bool data_in) {
  const bool rising = clock && !clock_;
  const bool falling = !clock && clock_;
  clock_ = clock;

  if (chip_select) {
    if (!received_.empty() && bit_count_ == 0) Finish(received_);
    received_.clear();
    bit_count_ = 0;
    shift_out_ = 0xFF;
    data_out_ = true;
  } else if (rising) {
    shift_in_ = static_cast<u8>(shift_in_ << 1 | (data_in ? 1 : 0));
    if (++bit_count_ == 8) {
      bit_count_ = 0;
      received_.push_back(shift_in_);
      shift_out_ = Answer(received_);
    }
  } else if (falling) {
    data_out_ = (shift_out_ >> (7 - bit_count_) & 1) != 0;
  }
}

}  // namespace sim
