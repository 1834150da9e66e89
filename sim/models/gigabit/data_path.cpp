// Descriptors, address filters and counters.
#include "sim/models/gigabit/data_path.h"

#include <algorithm>

#include "sim/hardware/descriptor_ring.h"
#include "sim/models/gigabit/registers.h"

namespace sim::gigabit {
namespace {

// Moves frames between the descriptor rings in host memory and the port's loop, inside the
// register write that starts it. A write to a queue's tail or enable register, or to TCTL, runs
// Transmit, which gathers buffers in frame_ until a descriptor ends the packet. Send then counts
// the frame and, if the port loops it back, hands it to Receive, whose filters decide whether
// Store puts it in the first receive ring. All the queues share frame_, and a frame left
// unfinished stays there for a later call until a MAC reset clears it.
constexpr size_t kAddressSize = 6;
constexpr size_t kShortestFrame = 60;
constexpr size_t kLongestStandardFrame = 1518;
constexpr u32 kCrcSize = 4;
constexpr u32 kFilterEntries = 16;

struct TransmitDescriptor {
  static constexpr u32 kType = 0xF << 20;
  static constexpr u32 kExtendedData = 1 << 20;
  static constexpr u32 kAdvancedData = 3 << 20;
  static constexpr u32 kEndOfPacket = 1 << 24;
  static constexpr u32 kReportStatus = 1 << 27;
  static constexpr u32 kNotLegacy = 1 << 29;
  static constexpr u32 kDone = 1 << 0;

  u64 buffer;
  u32 command;  // the length in its low half
  u32 status;

  // Anything else is a context descriptor.
  bool CarriesData(Family family) const {
    // Legacy descriptors have kNotLegacy clear and carry data whatever their type bits say. For
    // the others the type decides: 3 on the 82575 family, 1 elsewhere.
    return !IsSet(command, kNotLegacy) ||
           (command & kType) == (family == Family::k82575 ? kAdvancedData : kExtendedData);
  }
};

constexpr u8 kReceiveDone = 1 << 0;
constexpr u8 kReceiveEndOfPacket = 1 << 1;

// Overwrites a whole 16-byte descriptor, so order and sizes are the layout that the driver reads:
// 8+2+2+1+1+2 leaves no padding.
struct LegacyWriteBack {
  u64 buffer;
  u16 length;
  u16 checksum;
  u8 status;
  u8 errors;
  u16 vlan;
};
struct ExtendedWriteBack {
  u64 packet_type_and_hash;
  u32 status_and_errors;
  u16 length;
  u16 vlan;
};

constexpr u32 kHeadWriteBackEnable = 1 << 0;
constexpr u32 kRfctlExtendedStatus = 1 << 15;
constexpr u32 kSrrctlSizeKb = 0x7F;
constexpr u32 kSrrctlDescriptorType = 7 << 25;

// Bitwise reflected CRC-32: starts from all ones, ends inverted, and goes out low byte first. A
// frame of 60 bytes becomes 64.
std::vector<u8> WithCrc(std::span<const u8> frame) {
  constexpr u32 kPolynomial = 0xEDB88320;
  u32 crc = kAllBits;
  for (const u8 byte : frame) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ BitsIf(IsSet(crc, 1), kPolynomial);
  }
  std::vector<u8> whole(frame.begin(), frame.end());
  for (u32 i = 0; i < kCrcSize; ++i) whole.push_back(static_cast<u8>(~crc >> (8 * i)));
  return whole;
}

}  // namespace

DataPath::DataPath(Adapter& adapter, RegisterFile& registers, const Controller& controller, const Port& port,
                   Interrupts& interrupts)
    : adapter_(adapter),
      registers_(registers),
      controller_(controller),
      port_(port),
      interrupts_(interrupts),
      faults_(adapter.config()),
      frames_sent_(controller.queues) {
  for (u32 number = 0; number < controller.queues; ++number) {
    // The enable register is watched along with the tail, so descriptors queued before the queue
    // was enabled leave once it is.
    const u32 enable = controller.family == Family::k82575 ? queue::kControl : queue::kTarc;
    for (const u32 offset : {queue::kTail, enable}) {
      registers.OnWrite(reg::TxQueue(number) + offset, [this, number](u32) { Transmit(number); });
    }
  }
  registers.OnWrite(reg::kTctl, [this](u32) {
    for (u32 number = 0; number < controller_.queues; ++number) Transmit(number);
  });
  for (u32 counter = reg::kCounters; counter < reg::kCountersEnd; counter += 4) {
    registers.ClearOnRead(counter);
  }
}

// Controllers before PCI Express have no enable bit per queue, so the common conditions suffice
// there. Transmit asks before each descriptor, and a ring can therefore stop in the middle of a
// frame.
bool DataPath::MayTransmit(u32 number) const {
  if (stalled_ || !IsSet(registers_[reg::kTctl], tctl::kEnable) || !adapter_.IsBusMaster()) return false;
  const u32 block = reg::TxQueue(number);
  if (controller_.family == Family::k82575)
    return IsSet(registers_[block + queue::kControl], queue::kControlEnable);
  return !controller_.IsExpress() || IsSet(registers_[block + queue::kTarc], queue::kTarcEnable);
}

void DataPath::Transmit(u32 number) {
  const u32 block = reg::TxQueue(number);
  DescriptorRing ring(registers_, DescriptorRing::BlockAt(block));
  while (ring.Available() > 0 && MayTransmit(number)) {
    const u64 address = ring.Address();
    auto descriptor = adapter_.DmaLoad<TransmitDescriptor>(address);
    // Advancing first lets the head that is written back below count this descriptor as done.
    ring.Advance();

    if (descriptor.CarriesData(controller_.family)) {
      // A legacy command of 0x0900003C means 60 bytes, end of packet and report status. A length
      // of zero adds nothing but may still end the frame.
      if (const u32 length = descriptor.command & 0xFFFF; length != 0) {
        const std::span<const u8> data = adapter_.Dma(descriptor.buffer, length);
        frame_.insert(frame_.end(), data.begin(), data.end());
      }
      if (IsSet(descriptor.command, TransmitDescriptor::kEndOfPacket)) Send(number);
    }
    // Context descriptors get here too, so they can ask for a report as data descriptors do.
    if (!IsSet(descriptor.command, TransmitDescriptor::kReportStatus)) continue;

    // The head goes to memory instead of a done bit in the descriptor. Bit 0 is the enable and not
    // part of the address: 0x1001 stores the head at 0x1000.
    if (const u32 low = registers_[block + queue::kWriteBack]; IsSet(low, kHeadWriteBackEnable)) {
      adapter_.DmaStore(u64{registers_[block + queue::kWriteBackHigh]} << 32 | (low & ~3U),
                        registers_[block + queue::kHead]);
    } else {
      descriptor.status |= TransmitDescriptor::kDone;
      adapter_.DmaStore(address, descriptor);
    }
    interrupts_.Raise(cause::kTransmitWrittenBack);
  }
}

void DataPath::Send(u32 number) {
  // The check sequence is not in frame_, so 60 bytes here make 64 on the wire. A frame of 42 gains
  // 18 zero bytes.
  if (frame_.size() < kShortestFrame && IsSet(registers_[reg::kTctl], tctl::kPadShortFrames)) {
    frame_.resize(kShortestFrame);
  }
  ++frames_sent_[number];
  ++registers_[reg::kTotalPacketsSent];
  ++registers_[reg::kGoodPacketsSent];
  registers_[reg::kGoodOctetsSent] += frame_.size() + kCrcSize;

  last_loop_ = port_.ActiveLoop();
  // Receive gets a view of frame_, which must stay intact until it returns. A frame that Pass
  // holds back has already been counted as sent.
  if (last_loop_ != Loop::kNone && faults_.Pass(frame_)) Receive(frame_);
  frame_.clear();
}

void DataPath::Receive(std::span<const u8> frame, u8 errors) {
  const u32 control = registers_[reg::kRctl];
  // Accepts copies six address bytes without a check of its own, so shorter frames must stop here.
  if (!IsSet(control, rctl::kEnable) || frame.size() < kAddressSize) return;
  ++registers_[reg::kTotalPacketsReceived];
  if (IsSet(errors, kCrcError)) ++registers_[reg::kCrcErrors];
  if (!Accepts(frame) || (errors != 0 && !IsSet(control, rctl::kStoreBad))) return;

  // The length excludes the check sequence: 1518 bytes pass, and 1519 count as oversize unless
  // long frames are on.
  if (frame.size() > kLongestStandardFrame && !IsSet(control, rctl::kLongFrames)) {
    ++registers_[reg::kReceivedOversize];
  } else if (IsSet(control, rctl::kStripCrc)) {
    Store(frame, errors);
  } else {
    Store(WithCrc(frame), errors);
  }
}

bool DataPath::Accepts(std::span<const u8> frame) const {
  const u32 control = registers_[reg::kRctl];
  u64 destination = 0;
  // On a little-endian host this matches the filter registers: 00:11:22:33:44:55 becomes
  // 0x554433221100, with 0x33221100 in RAL and 0x5544 in the low half of RAH.
  std::memcpy(&destination, frame.data(), kAddressSize);

  constexpr u64 kBroadcast = 0xFFFFFFFFFFFF;
  const bool multicast = IsSet(frame[0], 1);
  if (destination == kBroadcast && IsSet(control, rctl::kBroadcast)) return true;
  // The lowest bit of the first byte marks a group address. Broadcast has it too, so kAllMulticast
  // also admits broadcast frames.
  if (IsSet(control, multicast ? rctl::kAllMulticast : rctl::kAllUnicast)) return true;
  for (u32 entry = 0; entry < kFilterEntries; ++entry) {
    const u32 high = registers_[reg::kRah + 8 * entry];
    const u64 address = u64{high & 0xFFFF} << 32 | registers_[reg::kRal + 8 * entry];
    if (IsSet(high, kAddressValid) && address == destination) return true;
  }
  return false;
}

// A size in SRRCTL wins. Otherwise the two RCTL bits halve 2048 up to three times, and
// kSizeTimes16 scales the result except on the 82575 family: code 2 gives 512, or 8192 with the
// flag.
u32 DataPath::BufferSize() const {
  if (const u32 size_kb = registers_[reg::RxQueue(0) + queue::kSrrctl] & kSrrctlSizeKb; size_kb != 0) {
    return size_kb * 1024;
  }
  const u32 control = registers_[reg::kRctl];
  const u32 size = 2048 >> (control >> rctl::kSizeShift & 3);
  return IsSet(control, rctl::kSizeTimes16) && controller_.family != Family::k82575 ? size * 16 : size;
}

bool DataPath::WritesBackExtended() const {
  if (controller_.family != Family::k82575) return IsSet(registers_[reg::kRfctl], kRfctlExtendedStatus);
  return (registers_[reg::RxQueue(0) + queue::kSrrctl] & kSrrctlDescriptorType) != 0;
}

// A frame takes as many descriptors as it needs, or none.
void DataPath::Store(std::span<const u8> frame, u8 errors) {
  DescriptorRing ring(registers_, DescriptorRing::BlockAt(reg::RxQueue(0)));
  const u32 buffer_size = BufferSize();
  const bool enabled = controller_.family != Family::k82575 ||
                       IsSet(registers_[reg::RxQueue(0) + queue::kControl], queue::kControlEnable);
  // Checked before anything is written, so a frame is never stored in part. With buffers of 2048
  // bytes, a frame of 9018 needs five descriptors; with four free it is counted as missed. The
  // product is 64 bits wide so that it can't overflow.
  if (!enabled || !adapter_.IsBusMaster() || u64{ring.Available()} * buffer_size < frame.size()) {
    ++registers_[reg::kMissedPackets];
    return interrupts_.Raise(cause::kReceiveOverrun);
  }
  ++frames_received_;
  ++registers_[reg::kGoodPacketsReceived];
  registers_[reg::kGoodOctetsReceived] += frame.size();

  while (!frame.empty()) {
    const u64 address = ring.Address();
    // Read before the write-back, which in the extended format puts zero over the address.
    // Software must then fill it in again before reuse.
    const auto buffer = adapter_.DmaLoad<u64>(address);
    const auto length = static_cast<u16>(std::min<size_t>(frame.size(), buffer_size));
    std::memcpy(adapter_.Dma(buffer, length).data(), frame.data(), length);
    frame = frame.subspan(length);

    // The frame has already been shortened, so empty means that this was the last piece. Only that
    // one carries the end-of-packet bit and the errors.
    const u8 status = frame.empty() ? kReceiveDone | kReceiveEndOfPacket : kReceiveDone;
    const u8 reported = frame.empty() ? errors : 0;
    if (WritesBackExtended()) {
      adapter_.DmaStore(address, ExtendedWriteBack{0, u32{reported} << 24 | status, length, 0});
    } else {
      adapter_.DmaStore(address, LegacyWriteBack{buffer, length, 0, status, reported, 0});
    }
    ring.Advance();
  }
  interrupts_.Raise(cause::kReceiveTimer);
}

}  // namespace sim::gigabit
