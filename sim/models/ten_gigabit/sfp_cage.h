// An SFP+ cage, and the identification EEPROM of its module as a device on an I2C bus.
#pragma once

#include <array>

#include "sim/types.h"

namespace sim::ten_gigabit {

class SfpCage {
 public:
  // The bytes of SFF-8472 that tell modules apart. The default is a two-speed short-range module.
  struct Module {
    u8 identifier = 3;
    u8 ten_gigabit_codes = 0x10;
    u8 gigabit_codes = 0x01;
    u8 cable_technology = 0;
    u32 vendor_oui = 0x001B21;
  };

  SfpCage();

  void Insert(const Module& module);
  void Remove() { occupied_ = false; }
  bool occupied() const { return occupied_; }
  u8 Byte(u8 offset) const { return bytes_[offset]; }

  // The module lets its address go unanswered that many times.
  void IgnoreRequests(u32 count) { requests_to_ignore_ = count; }

  // The master's two outputs, and the open-drain data line that it shares with the module.
  void Drive(bool clock, bool data);
  bool data_line() const { return data_ && !pulling_low_; }

 private:
  enum class State { kIdle, kAddress, kOffset, kSending };

  void TakeBit();
  void GiveBit();
  bool Acknowledges();

  std::array<u8, 256> bytes_{};
  bool occupied_ = false;
  u32 requests_to_ignore_ = 0;

  bool clock_ = true;
  bool data_ = true;
  bool pulling_low_ = false;
  State state_ = State::kIdle;
  State next_state_ = State::kIdle;
  int bits_ = 0;  // clock pulses of the current byte; the ninth is the acknowledge
  u8 received_ = 0;
  u8 offset_ = 0;
};

}  // namespace sim::ten_gigabit
