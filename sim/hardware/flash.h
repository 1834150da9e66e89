// Flash memory: the cell array, and the serial and parallel chips around one.
#pragma once

#include <array>
#include <vector>

#include "sim/hardware/spi_device.h"
#include "sim/types.h"

namespace sim {

// Programming only clears bits; only an erase sets them. Addresses wrap around the size.
class FlashCells {
 public:
  explicit FlashCells(u32 size) : bytes_(size, 0xFF) {}

  u8 Read(u32 address) const { return bytes_[address % bytes_.size()]; }
  void Program(u32 address, u8 value);
  // Erases the aligned block of `block_size` bytes that holds the address.
  void Erase(u32 address, u32 block_size);

  u32 size() const { return static_cast<u32>(bytes_.size()); }
  std::vector<u8>& bytes() { return bytes_; }
  const std::vector<u8>& bytes() const { return bytes_; }
  // Unwritable cells go through every operation and keep their contents.
  void set_writable(bool writable) { writable_ = writable; }

 private:
  std::vector<u8> bytes_;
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
