// Serial EEPROMs at pin level: Microwire (3-wire) and SPI.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "sim/types.h"

namespace sim {

class SerialEeprom {
 public:
  // The word count is a power of two; addresses wrap around it.
  explicit SerialEeprom(std::vector<u16> words) : words_(std::move(words)) {}
  virtual ~SerialEeprom() = default;

  // The levels of the three input pins, and that of the output pin.
  virtual void Drive(bool chip_select, bool clock, bool data_in) = 0;
  virtual bool data_out() const = 0;

  // Word access, for a controller's read and write registers.
  u16 Read(u32 address) const { return words_[address % words_.size()]; }
  void Write(u32 address, u16 value) {
    ++write_count_;
    if (writable_) words_[address % words_.size()] = value;
  }

  std::vector<u16>& words() { return words_; }
  const std::vector<u16>& words() const { return words_; }
  // An unwritable chip goes through every write and keeps its contents.
  void set_writable(bool writable) { writable_ = writable; }
  u64 write_count() const { return write_count_; }

 private:
  std::vector<u16> words_;
  bool writable_ = true;
  u64 write_count_ = 0;
};

// Chip select is active high. A read answers a zero bit after the last address bit.
std::unique_ptr<SerialEeprom> MakeMicrowireEeprom(std::vector<u16> words, int address_bits);

// Chip select is active low. Bytes are addressed, a word's low byte first, with 8 bits (and bit 8
// in the opcode) or 16. A write wraps around within its page.
std::unique_ptr<SerialEeprom> MakeSpiEeprom(std::vector<u16> words, int address_bits, u32 page_bytes);

// Sets word `checksum_word` so that the words up to and including it, and `elsewhere`, the sum of any
// other words that it covers, add up to 0xBABA.
void SealChecksum(std::vector<u16>& words, size_t checksum_word, u16 elsewhere = 0);

}  // namespace sim
