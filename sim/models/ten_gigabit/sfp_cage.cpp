// The I2C protocol, from the module's side.
#include "sim/models/ten_gigabit/sfp_cage.h"

#include <utility>

namespace sim::ten_gigabit {

// Plays the module's side of an I2C bus, one pin change at a time. Drive spots starts and stops,
// and otherwise calls TakeBit on a rising clock and GiveBit on a falling one. For a received byte
// Acknowledges picks next_state_, which takes over once the ninth pulse ends.
SfpCage::SfpCage() { Insert({}); }

void SfpCage::Insert(const Module& module) {
  bytes_[0] = module.identifier;
  bytes_[3] = module.ten_gigabit_codes;
  bytes_[6] = module.gigabit_codes;
  bytes_[8] = module.cable_technology;
  for (int i = 0; i < 3; ++i) bytes_[37 + i] = static_cast<u8>(module.vendor_oui >> (16 - 8 * i));
  occupied_ = true;
}

void SfpCage::Drive(bool clock, bool data) {
  const bool was_high = std::exchange(clock_, clock);
  const bool data_changed = std::exchange(data_, data) != data;
  if (!occupied_) return;
  // Data falling while the clock stays high is a start, rising a stop.
  if (was_high && clock && data_changed) {  // a start or a stop
    state_ = data ? State::kIdle : State::kAddress;
    bits_ = 0;
    pulling_low_ = false;
  } else if (state_ != State::kIdle && clock != was_high) {
    clock ? TakeBit() : GiveBit();
  }
}

void SfpCage::TakeBit() {
  if (++bits_ <= 8) {
    received_ = static_cast<u8>(received_ << 1 | (data_ ? 1 : 0));
  } else if (state_ == State::kSending) {
    ++offset_;
    next_state_ = data_ ? State::kIdle : State::kSending;
  }
}

void SfpCage::GiveBit() {
  if (bits_ == 9) {
    bits_ = 0;
    state_ = next_state_;
  }
  if (state_ == State::kSending) {
    // Only zeros are driven: 0x03 pulls low for six bits, then the line is released for two and
    // for the master's acknowledge.
    pulling_low_ = bits_ < 8 && !IsSet(bytes_[offset_], 0x80 >> bits_);
  } else {
    pulling_low_ = bits_ == 8 && Acknowledges();
  }
}

bool SfpCage::Acknowledges() {
  constexpr u8 kOwnAddress = 0xA0;
  next_state_ = State::kIdle;
  if (state_ == State::kOffset) {
    offset_ = received_;
    return true;
  }
  if ((received_ & ~1) != kOwnAddress) return false;
  if (requests_to_ignore_ > 0) {
    --requests_to_ignore_;
    return false;
  }
  next_state_ = IsSet(received_, 1) ? State::kSending : State::kOffset;
  return true;
}

}  // namespace sim::ten_gigabit
