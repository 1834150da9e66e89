// A management frame: preamble, start, operation, address, register, turnaround and data.
#include "sim/models/gigabit/mdio_pins.h"

namespace sim::gigabit {
namespace {

constexpr int kPreambleBits = 32;
constexpr int kHeaderBits = 14;
constexpr int kFrameBits = 32;
constexpr u32 kStartAndRead = 0b0110;
constexpr u32 kStartAndWrite = 0b0101;

struct Header {
  explicit Header(u32 bits) : operation(bits >> 10), address(bits >> 5 & 31), reg(bits & 31) {}

  u32 operation;
  u32 address;
  u32 reg;
};

}  // namespace

void MdioPins::Drive(PagedPhy& phy, bool clock, bool data) {
  const bool rising = clock && !clock_;
  clock_ = clock;
  if (!rising) return;

  if (frame_bits_ > 0 || (!data && preamble_bits_ >= kPreambleBits)) return TakeBit(phy, data);
  preamble_bits_ = data ? preamble_bits_ + 1 : 0;
}

void MdioPins::TakeBit(PagedPhy& phy, bool bit) {
  frame_ = frame_ << 1 | (bit ? 1 : 0);
  ++frame_bits_;

  if (frame_bits_ == kHeaderBits) {
    const Header header(frame_);
    reading_ = header.operation == kStartAndRead;
    if (reading_) answer_ = phy.ReadAt(header.address, header.reg).value_or(0xFFFF);
  } else if (frame_bits_ == kFrameBits) {
    const Header header(frame_ >> (kFrameBits - kHeaderBits));
    if (header.operation == kStartAndWrite) phy.WriteAt(header.address, header.reg, static_cast<u16>(frame_));
    *this = MdioPins();
    clock_ = true;
  } else if (reading_) {
    // The PHY puts each bit out one edge before its place in the frame, a zero first.
    data_out_ = (answer_ >> (kFrameBits - 1 - frame_bits_) & 1) != 0;
  }
}

}  // namespace sim::gigabit
