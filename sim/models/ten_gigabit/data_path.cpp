// Descriptors, the address filter and the packet counters.
#include "sim/models/ten_gigabit/data_path.h"

#include <algorithm>

#include "sim/hardware/descriptor_ring.h"

namespace sim::ten_gigabit {
namespace {

// A write to a transmit queue's tail register runs Transmit, which fetches descriptors and gathers
// their buffers until one ends the packet. Send then counts the frame and, if the port has a loop,
// passes it through the frame faults to Receive. Receive filters it and spreads it over the
// buffers of receive queue 0. Frames from outside enter at Receive too, so both kinds meet the
// same checks.
constexpr u32 kQueueEnabled = 1 << 25;
constexpr size_t kCheckSequence = 4;

// In dword 2 of a transmit descriptor.
constexpr u32 kKindMask = 1 << 29 | 0xF << 20;
constexpr u32 kContextKind = 1 << 29 | 2 << 20;
constexpr u32 kEndOfPacket = 1 << 24;
constexpr u32 kReportStatus = 1 << 27;

// In a status field.
constexpr u32 kDone = 1 << 0;
constexpr u32 kLastOfFrame = 1 << 1;

u64 Join(u32 low, u32 high) { return u64{high} << 32 | low; }

}  // namespace

DataPath::DataPath(Adapter& adapter, RegisterFile& registers, const Board& board, const Port& port)
    : adapter_(adapter),
      registers_(registers),
      board_(board),
      port_(port),
      inversion_(BitsIf(board.Is82598() && adapter.config().revision == 0, kAllBits)),
      faults_(adapter.config()) {
  // The handlers hold `this`, so the object must stay at its address for as long as the registers
  // can be written.
  for (u32 n = 0; n < board.transmit_queues(); ++n) {
    const u32 block = reg::TxQueue(n);
    registers.OnWrite(DescriptorRing::BlockAt(block).tail, [this, block](u32) { Transmit(block); });
  }
}

bool DataPath::MayUseRing(u32 block) const {
  return IsSet(registers_[block + reg::kQueueControl], kQueueEnabled) && adapter_.IsBusMaster() &&
         !IsSet(registers_[reg::kControl], control::kMasterDisable);
}

DataPath::Descriptor DataPath::Fetch(u64 address) {
  auto descriptor = adapter_.DmaLoad<Descriptor>(address);
  // XOR undoes itself, so the same step serves both directions: with all ones, 0x00000001 in
  // memory becomes 0xFFFFFFFE here; with 0 nothing changes.
  for (u32& dword : descriptor) dword ^= inversion_;
  return descriptor;
}

void DataPath::WriteBack(u64 address, Descriptor descriptor) {
  for (u32& dword : descriptor) dword ^= inversion_;
  adapter_.DmaStore(address, descriptor);
}

void DataPath::Transmit(u32 block) {
  // Returning here consumes nothing, so the descriptors stay in the ring for a later tail write.
  if (stalled_ || !MayUseRing(block) || (!board_.Is82598() && registers_[reg::kTransmitControl] == 0)) return;
  const DescriptorRing::Layout layout = DescriptorRing::BlockAt(block);
  for (DescriptorRing ring(registers_, layout); ring.Available() > 0;) {
    // Taken before the ring advances, because the write-back below must reach this descriptor and
    // not the next.
    const u64 address = ring.Address();
    Descriptor descriptor = Fetch(address);
    ring.Advance();
    if (watcher_) watcher_(descriptor);
    const u32 command = descriptor[2];
    // A context descriptor carries no data, so it is consumed without a buffer fetch or a status
    // report.
    if ((command & kKindMask) == kContextKind) continue;

    if (const u32 length = command & 0xFFFF; length != 0) {
      const std::span<const u8> bytes = adapter_.Dma(Join(descriptor[0], descriptor[1]), length);
      gathered_.insert(gathered_.end(), bytes.begin(), bytes.end());
    }
    if (IsSet(command, kEndOfPacket)) Send();
    if (!IsSet(command, kReportStatus)) continue;

    const u64 head_address =
        Join(registers_[block + reg::kHeadWriteBack], registers_[block + reg::kHeadWriteBack + 4]);
    // The low bit of the address turns on head write-back: 0x1001 stores the head register at
    // 0x1000 and leaves the descriptor alone. An even address means that the done bit goes into
    // the descriptor.
    if (head_address % 2 == 1) {
      adapter_.DmaStore(head_address - 1, registers_[layout.head]);
    } else {
      descriptor[3] |= kDone;
      WriteBack(address, descriptor);
    }
  }
}

void DataPath::Send() {
  // Frames count as sent whether or not they turn back.
  ++registers_[reg::kPacketsSent];
  ++registers_[reg::kGoodPacketsSent];
  last_loop_ = port_.ActiveLoop();
  if (last_loop_ != Loop::kNone && faults_.Pass(gathered_)) Receive(gathered_);
  // Cleared last, since Receive works on a view of this buffer.
  gathered_.clear();
}

// The frame must hold at least a full MAC address; Receive checks that first.
bool DataPath::IsAddressedToUs(std::span<const u8> frame) const {
  constexpr u32 kPromiscuous = 0x300;
  if ((registers_[reg::kFilterControl] & kPromiscuous) == kPromiscuous) return true;
  u32 destination[2] = {0, kAddressValid};
  // Fills the first dword and the low half of the second, leaving the valid bit in place. On a
  // little-endian host 02:00:00:00:00:01 gives 0x00000002 and a low half of 0x0100, the layout of
  // the address registers.
  std::memcpy(destination, frame.data(), sizeof(MacAddress));
  for (u32 entry = 0; entry < board_.filter_entries(); ++entry) {
    if (registers_[reg::Address(entry)] == destination[0] &&
        (registers_[reg::Address(entry) + 4] & (kAddressValid | 0xFFFF)) == destination[1]) {
      return true;
    }
  }
  return false;
}

void DataPath::Receive(std::span<const u8> frame) {
  if (registers_[reg::kReceiveControl] == 0 || registers_[reg::kSecurityControl] != 0) return;
  // Counted before the size and address checks, so this total includes frames dropped below, while
  // the good count does not.
  ++registers_[reg::kPacketsReceived];
  if (frame.size() < sizeof(MacAddress) ||
      frame.size() + kCheckSequence > registers_[reg::kLongestFrame] >> 16)
    return;

  const u32 split_control = registers_[reg::kFirstQueueSplitControl];
  // The field counts kilobytes: 2 means 2048 bytes. With 0 the capacity check below drops the
  // frame, so the copy loop cannot run without progress.
  const size_t buffer_size = size_t{split_control & 0x3F} * 1024;
  const bool advanced = split_control >> 25 != 0;
  DescriptorRing ring(registers_, DescriptorRing::BlockAt(reg::RxQueue(0)));
  if (!IsAddressedToUs(frame) || !MayUseRing(reg::RxQueue(0)) ||
      ring.Available() * buffer_size < frame.size())
    return;

  ++registers_[reg::kGoodPacketsReceived];
  // The capacity check has made sure that the whole frame fits. With 2048-byte buffers, 3000 bytes
  // go out as 2048 and 952, and only the second descriptor is marked as last.
  for (; !frame.empty(); ring.Advance()) {
    Descriptor descriptor = Fetch(ring.Address());
    const auto length = static_cast<u32>(std::min(frame.size(), buffer_size));
    std::ranges::copy(frame.first(length), adapter_.Dma(Join(descriptor[0], descriptor[1]), length).begin());
    frame = frame.subspan(length);

    const u32 status = kDone | BitsIf(frame.empty(), kLastOfFrame);
    // The advanced form overwrites the buffer address and puts status before length; the other
    // form keeps the address and has them the other way round.
    descriptor = advanced ? Descriptor{0, 0, status, length}
                          : Descriptor{descriptor[0], descriptor[1], length, status};
    if (tamper_) tamper_(descriptor);
    WriteBack(ring.Address(), descriptor);
  }
}

}  // namespace sim::ten_gigabit
