// The command sets of the two kinds of serial EEPROM.
#include "sim/hardware/serial_eeprom.h"

#include "sim/hardware/spi_device.h"

namespace sim {
namespace {

class MicrowireEeprom : public SerialEeprom {
 public:
  MicrowireEeprom(std::vector<u16> words, int address_bits)
      : SerialEeprom(std::move(words)), address_bits_(address_bits) {}

  void Drive(bool chip_select, bool clock, bool data_in) override {
    const bool rising = clock && !clock_;
    clock_ = clock;
    if (!chip_select) {
      Finish();
    } else if (rising && (started_ || data_in)) {
      if (started_) TakeBit(data_in);
      started_ = true;
    }
  }

  bool data_out() const override { return data_out_; }

 private:
  enum Opcode { kExtended = 0, kWrite = 1, kRead = 2, kErase = 3 };
  enum Extended { kDisableWrites = 0, kEnableWrites = 3 };  // in the two highest address bits

  int CommandBits() const { return 2 + address_bits_; }
  u32 opcode() const { return command_ >> address_bits_; }
  u32 address() const { return command_ & ((1U << address_bits_) - 1); }

  void TakeBit(bool bit) {
    const int data_bit = bit_count_++ - CommandBits();
    if (data_bit < 0) {
      command_ = command_ << 1 | (bit ? 1 : 0);
      if (data_bit == -1 && opcode() == kRead) data_out_ = false;
    } else if (opcode() == kRead) {
      data_out_ = (Read(address() + data_bit / 16) >> (15 - data_bit % 16) & 1) != 0;
    } else if (data_bit < 16) {
      data_ = static_cast<u16>(data_ << 1 | (bit ? 1 : 0));
    }
  }

  void Finish() {
    if (bit_count_ >= CommandBits()) {
      const u32 extended = address() >> (address_bits_ - 2);
      if (opcode() == kExtended && extended == kEnableWrites) writes_enabled_ = true;
      if (opcode() == kExtended && extended == kDisableWrites) writes_enabled_ = false;
      if (writes_enabled_ && opcode() == kErase) Write(address(), 0xFFFF);
      if (writes_enabled_ && opcode() == kWrite && bit_count_ >= CommandBits() + 16) Write(address(), data_);
    }
    started_ = false;
    bit_count_ = 0;
    command_ = 0;
    data_out_ = true;  // also "ready" once the chip is selected again
  }

  int address_bits_;
  int bit_count_ = 0;  // after the start bit
  u32 command_ = 0;
  u16 data_ = 0;
  bool started_ = false;
  bool clock_ = false;
  bool data_out_ = true;
  bool writes_enabled_ = false;
};

class SpiEeprom : public SerialEeprom, private SpiDevice {
 public:
  SpiEeprom(std::vector<u16> words, int address_bits, u32 page_bytes)
      : SerialEeprom(std::move(words)), header_size_(1 + address_bits / 8), page_bytes_(page_bytes) {}

  void Drive(bool chip_select, bool clock, bool data_in) override {
    SpiDevice::Drive(chip_select, clock, data_in);
  }
  bool data_out() const override { return SpiDevice::data_out(); }

 private:
  enum Opcode { kWrite = 2, kRead = 3, kDisableWrites = 4, kReadStatus = 5, kEnableWrites = 6 };
  static constexpr u8 kAddressBit8 = 0x08;
  static constexpr u8 kStatusWritesEnabled = 0x02;

  static int OpcodeOf(std::span<const u8> received) { return received[0] & ~kAddressBit8; }

  u32 AddressOf(std::span<const u8> received) const {
    if (header_size_ == 2) return ((received[0] & kAddressBit8) != 0 ? 0x100 : 0) | received[1];
    return received[1] << 8 | received[2];
  }

  u8 Answer(std::span<const u8> received) override {
    if (OpcodeOf(received) == kReadStatus) return writes_enabled_ ? kStatusWritesEnabled : 0;
    if (OpcodeOf(received) != kRead || received.size() < header_size_) return 0xFF;
    const u32 address = AddressOf(received) + static_cast<u32>(received.size() - header_size_);
    return static_cast<u8>(Read(address / 2) >> (address % 2 * 8));
  }

  void Finish(std::span<const u8> received) override {
    if (OpcodeOf(received) == kEnableWrites) writes_enabled_ = true;
    if (OpcodeOf(received) == kDisableWrites) writes_enabled_ = false;
    if (OpcodeOf(received) != kWrite || received.size() <= header_size_ || !writes_enabled_) return;

    u32 address = AddressOf(received);
    const u32 page = address - address % page_bytes_;
    for (const u8 byte : received.subspan(header_size_)) {
      const u32 shift = address % 2 * 8;
      Write(address / 2, static_cast<u16>((Read(address / 2) & ~(0xFF << shift)) | byte << shift));
      address = page + (address + 1) % page_bytes_;
    }
    writes_enabled_ = false;
  }

  size_t header_size_;
  u32 page_bytes_;
  bool writes_enabled_ = false;
};

}  // namespace

std::unique_ptr<SerialEeprom> MakeMicrowireEeprom(std::vector<u16> words, int address_bits) {
  return std::make_unique<MicrowireEeprom>(std::move(words), address_bits);
}

std::unique_ptr<SerialEeprom> MakeSpiEeprom(std::vector<u16> words, int address_bits, u32 page_bytes) {
  return std::make_unique<SpiEeprom>(std::move(words), address_bits, page_bytes);
}

void SealChecksum(std::vector<u16>& words, size_t checksum_word, u16 elsewhere) {
  constexpr u16 kImageSum = 0xBABA;
  u16 sum = kImageSum - elsewhere;
  for (size_t i = 0; i < checksum_word; ++i) sum -= words.at(i);
  words.at(checksum_word) = sum;
}

}  // namespace sim
