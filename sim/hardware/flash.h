// Flash memory: the cell array, and the serial and parallel chips around one.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "sim/hardware/spi_device.h"
#include "sim/hardware/zeroed_array.h"
#include "sim/types.h"

namespace sim {

// Programming only clears bits; only an erase sets them. Addresses wrap around the size.
class FlashCells {
 public:
  explicit FlashCells(u32 size) : inverted_(size) {}

  u8 Read(u32 address) const { return Get(address % size()); }
  void Program(u32 address, u8 value);
  // Erases the aligned block of `block_size` bytes that holds the address.
  void Erase(u32 address, u32 block_size);
  // Sets a cell outright, as the factory's programmer does: past the command set and an unwritable
  // state. Throws std::out_of_range beyond the size.
  void Store(u32 address, u8 value);
  // Copies the cells from the first on, as many as `to` holds, which must be no more than the size.
  void CopyTo(std::span<u8> to) const;

  u32 size() const { return static_cast<u32>(in_vector_ ? bytes_.size() : inverted_.size()); }
  // The cells as a vector, for tests that set or compare whole contents. From the first call the
  // cells live in it, so that what is done through it and through the operations stays one state.
  std::vector<u8>& bytes();
  // Unwritable cells go through every operation and keep their contents.
  void set_writable(bool writable) { writable_ = writable; }

 private:
  u8 Get(u32 index) const { return in_vector_ ? bytes_[index] : static_cast<u8>(~inverted_[index]); }
  void Set(u32 index, u8 value);

  // The complement of each cell, so that erased cells are zero pages that cost nothing until written.
  ZeroedArray<u8> inverted_;
  std::vector<u8> bytes_;
  bool in_vector_ = false;
  bool writable_ = true;
};

class SerialFlash : public SpiDevice {
 public:
  struct Chip {
    u8 id_command;         // the one it answers: 0x9F (JEDEC), 0x90, 0xAB or 0x15
    std::array<u8, 3> id;  // manufacturer, device, capacity
    u32 size;
    bool starts_protected = false;
  };
  explicit SerialFlash(const Chip& chip);

  FlashCells& cells() { return cells_; }
  const FlashCells& cells() const { return cells_; }
  bool is_protected() const;

 private:
  u8 Answer(std::span<const u8> received) override;
  void Finish(std::span<const u8> received) override;

  Chip chip_;
  FlashCells cells_;
  u8 protection_;
  bool writes_enabled_ = false;
};

// A chip on an address and data bus, whose commands follow the unlock cycles at 0x5555 and 0x2AAA.
class ParallelFlash {
 public:
  ParallelFlash(u16 id, u32 size) : id_(id), cells_(size) {}

  u8 Read(u32 address) const;
  void Write(u32 address, u8 value);

  FlashCells& cells() { return cells_; }
  const FlashCells& cells() const { return cells_; }

 private:
  enum class Mode { kRead, kIdentify, kProgram, kErase };

  u16 id_;
  FlashCells cells_;
  Mode mode_ = Mode::kRead;
  int unlock_cycles_ = 0;
};

}  // namespace sim
