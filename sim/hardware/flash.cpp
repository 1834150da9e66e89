// The command sets of serial and parallel flash chips.
#include "sim/hardware/flash.h"

#include <algorithm>
#include <stdexcept>

namespace sim {
namespace {

// Models flash chips command by command on top of a shared kind of cell array. For a serial chip,
// Answer works out a reply byte from the bytes received so far, while Finish carries out the
// enables, writes and erases. A parallel chip takes one bus write at a time and remembers its
// place in a command in mode_ and unlock_cycles_. Both change their cells through Program and
// Erase, which do nothing on an unwritable array and give the chip no sign of it.
enum SerialCommand : u8 {
  kWriteStatus = 0x01,
  kProgram = 0x02,
  kRead = 0x03,
  kDisableWrites = 0x04,
  kReadStatus = 0x05,
  kEnableWrites = 0x06,
  kFastRead = 0x0B,
  kErase4K = 0x20,
  kEnableStatusWrite = 0x50,
  kErase32K = 0x52,
  kEraseChip = 0x60,
  kReadIdAtAddress = 0x90,
  kReadSignature = 0xAB,
  kEraseBulk = 0xC7,
  kErase64K = 0xD8,
};
constexpr size_t kHeaderSize = 4;  // command and 24-bit address
constexpr u8 kStatusWritesEnabled = 0x02;
constexpr u8 kStatusBlockProtect = 0x3C;

// The address follows the command byte, highest byte first: 03 01 02 03 gives 0x010203. Callers
// check for kHeaderSize bytes beforehand.
u32 AddressOf(std::span<const u8> received) { return received[1] << 16 | received[2] << 8 | received[3]; }

enum ParallelCommand : u8 {
  kParallelEraseChip = 0x10,
  kParallelEraseSector = 0x30,
  kUnlock2 = 0x55,
  kPrepareErase = 0x80,
  kIdentify = 0x90,
  kPrepareProgram = 0xA0,
  kUnlock1 = 0xAA,
  kLeave = 0xF0,
};
constexpr u32 kUnlock1Address = 0x5555;
constexpr u32 kUnlock2Address = 0x2AAA;

}  // namespace

void FlashCells::Program(u32 address, u8 value) {
  const u32 index = address % size();
  // The AND keeps cleared bits cleared: 0xF0 programmed over 0x3C leaves 0x30.
  if (writable_) Set(index, Get(index) & value);
}

void FlashCells::Erase(u32 address, u32 block_size) {
  block_size = std::min(block_size, size());
  if (!writable_) return;
  // Rounds down to the start of the block: 0x12345 with 4 KiB blocks gives 0x12000. The limit
  // above turns a block larger than the chip into an erase of all of it.
  const u32 first = address % size() / block_size * block_size;
  if (in_vector_) {
    std::fill_n(&bytes_[first], block_size, 0xFF);
  } else if (block_size == inverted_.size()) {
    inverted_.Clear();
  } else {
    // Zero is the erased state here, because the array holds complements and reads back as 0xFF.
    std::fill_n(&inverted_[first], block_size, 0);
  }
}

void FlashCells::Store(u32 address, u8 value) {
  if (address >= size()) throw std::out_of_range("flash address");
  Set(address, value);
}

void FlashCells::CopyTo(std::span<u8> to) const {
  if (in_vector_) {
    std::copy_n(bytes_.begin(), to.size(), to.begin());
  } else {
    std::transform(inverted_.begin(), inverted_.begin() + to.size(), to.begin(),
                   [](u8 inverted) { return static_cast<u8>(~inverted); });
  }
}

std::vector<u8>& FlashCells::bytes() {
  if (!in_vector_) {
    bytes_.resize(inverted_.size());
    // Must run before in_vector_ changes, since CopyTo picks its source by that flag, and before
    // the old array is dropped.
    CopyTo(bytes_);
    inverted_ = ZeroedArray<u8>();
    in_vector_ = true;
  }
  return bytes_;
}

void FlashCells::Set(u32 index, u8 value) {
  if (in_vector_) {
    bytes_[index] = value;
  } else {
    inverted_[index] = static_cast<u8>(~value);
  }
}

SerialFlash::SerialFlash(const Chip& chip)
    : chip_(chip), cells_(chip.size), protection_(chip.starts_protected ? kStatusBlockProtect : 0) {}

// Any one protect bit locks the whole chip, not a part of it.
bool SerialFlash::is_protected() const { return protection_ != 0; }

u8 SerialFlash::Answer(std::span<const u8> received) {
  const u8 command = received[0];
  if (command == kReadStatus) return protection_ | (writes_enabled_ ? kStatusWritesEnabled : 0);
  if (command == chip_.id_command) {
    // These two commands take an address before the ID begins; others answer right after the
    // command byte. Reading on repeats the ID from its first byte.
    const size_t header = command == kReadIdAtAddress || command == kReadSignature ? kHeaderSize : 1;
    return received.size() < header ? 0xFF : chip_.id[(received.size() - header) % chip_.id.size()];
  }
  // A fast read has one dummy byte after the address. The reply to the last header byte is the
  // addressed cell, and each further byte moves on by one.
  const size_t header = command == kFastRead ? kHeaderSize + 1 : kHeaderSize;
  if ((command != kRead && command != kFastRead) || received.size() < header) return 0xFF;
  return cells_.Read(AddressOf(received) + static_cast<u32>(received.size() - header));
}

void SerialFlash::Finish(std::span<const u8> received) {
  const u8 command = received[0];
  // Polling the status must not use up a write enable.
  if (command == kReadStatus) return;
  // An enable covers only the next command other than a status read, so its old value is saved
  // before this command replaces it. Enable, erase, erase performs just the first erase.
  const bool enabled = writes_enabled_;
  writes_enabled_ = command == kEnableWrites || command == kEnableStatusWrite;
  if (!enabled) return;

  if (command == kWriteStatus && received.size() > 1) protection_ = received[1] & kStatusBlockProtect;
  if (is_protected()) return;
  if (command == kEraseChip || command == kEraseBulk) cells_.Erase(0, cells_.size());
  if (received.size() < kHeaderSize) return;

  u32 address = AddressOf(received);
  if (command == kErase4K) cells_.Erase(address, 0x1000);
  if (command == kErase32K) cells_.Erase(address, 0x8000);
  if (command == kErase64K) cells_.Erase(address, 0x10000);
  if (command == kProgram) {
    for (const u8 byte : received.subspan(kHeaderSize)) cells_.Program(address++, byte);
  }
}

u8 ParallelFlash::Read(u32 address) const {
  // Even addresses give the high byte: an ID of 0x1234 reads as 0x12, then 0x34.
  if (mode_ == Mode::kIdentify) return static_cast<u8>(address % 2 == 0 ? id_ >> 8 : id_);
  return cells_.Read(address);
}

void ParallelFlash::Write(u32 address, u8 value) {
  const int cycles = unlock_cycles_;
  // Cleared up front, so a write that does not continue the unlock sequence makes it start over.
  unlock_cycles_ = 0;
  // Tested first because the write after a program command is data, even if it looks like an
  // unlock or a leave command.
  if (mode_ == Mode::kProgram) {
    cells_.Program(address, value);
    mode_ = Mode::kRead;
  } else if (cycles == 0 && address == kUnlock1Address && value == kUnlock1) {
    unlock_cycles_ = 1;
  } else if (cycles == 1 && address == kUnlock2Address && value == kUnlock2) {
    unlock_cycles_ = 2;
  } else if (cycles == 2 && mode_ == Mode::kErase) {
    // An erase needs a second unlock: AA, 55, 80, AA, 55, then 10 or 30. Another last value erases
    // nothing but still ends the command.
    if (value == kParallelEraseChip) cells_.Erase(0, cells_.size());
    if (value == kParallelEraseSector) cells_.Erase(address, 0x1000);
    mode_ = Mode::kRead;
  } else if (value == kLeave) {
    mode_ = Mode::kRead;
  } else if (cycles == 2 && address == kUnlock1Address) {
    if (value == kIdentify) mode_ = Mode::kIdentify;
    if (value == kPrepareProgram) mode_ = Mode::kProgram;
    if (value == kPrepareErase) mode_ = Mode::kErase;
  }
}

}  // namespace sim
