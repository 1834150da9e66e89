// Command blocks, receive descriptors and the statistics dump of a 10/100 controller.
#include "sim/models/i8255x/frame_units.h"

#include <algorithm>

namespace sim::i8255x {
namespace {

// Runs the lists that a driver builds in host memory for a 10/100 controller. Execute takes one
// command byte at a time: base and start commands set the pointers in state_, and start or resume
// walks a chain of blocks, giving each transmit block's frame to transmitter_. Receive goes the
// other way and fills descriptors until one marks the end of its list. A list address is a base
// plus an offset, so the bases must be loaded before a list is used.
enum Command : u8 {
  kReceiveStart = 0x01,
  kReceiveAbort = 0x04,
  kReceiveLoadBase = 0x06,
  kStart = 0x10,
  kResume = 0x20,
  kLoadStatisticsAddress = 0x40,
  kLoadBase = 0x60,
  kDumpAndReset = 0x70,
};

// The head of a block or a descriptor, and the offsets of what follows it.
struct Head {
  u16 status;
  u16 command;
  u32 link;
};
constexpr u32 kParameters = 8;
constexpr u32 kByteCount = 12;
constexpr u32 kBufferSize = 14;
constexpr u32 kFrame = 16;

enum Operation { kNoOperation = 0, kSetAddress = 1, kConfigure = 2, kTransmit = 4 };
// Bit 3 stays in the mask so that a transmit block with that bit set gives 0xC and ends in the
// machine check, not in a send that assumes the data follows the header.
constexpr u16 kOperationAndMode = 0xF;
constexpr u16 kSuspend = 0x4000;
constexpr u16 kEndOfList = 0x8000;
// The same bit as kEndOfList, but in the status half of the head, not in the command half.
constexpr u16 kComplete = 0x8000;
constexpr u16 kCountBits = 0x3FFF;
constexpr u16 kCountValid = 0x4000;
constexpr u16 kEndOfFrame = 0x8000;
constexpr u8 kConfigurationLengthBits = 0x3F;

constexpr size_t kFramesSent = 0;
constexpr u32 kDumpDone = 0xA007;
// Bounds the walk, because a ring of blocks with neither an end nor a suspend bit would otherwise
// loop forever.
constexpr u32 kLongestList = 0x10000;
constexpr MacAddress kBroadcast = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

}  // namespace

void FrameUnits::Execute(u8 command, u32 pointer) {
  switch (command) {
    case kReceiveStart:
      state_.next_descriptor = pointer;
      state_.receive_unit = ReceiveUnit::kReady;
      break;
    case kReceiveAbort:
      state_.receive_unit = ReceiveUnit::kIdle;
      break;
    case kReceiveLoadBase:
      state_.receive_base = pointer;
      break;
    case kStart:
      RunFrom(pointer);
      break;
    case kResume:
      Resume();
      break;
    case kLoadStatisticsAddress:
      state_.statistics_address = pointer;
      break;
    case kLoadBase:
      state_.command_base = pointer;
      break;
    case kDumpAndReset:
      DumpStatistics();
      break;
    default:
      MachineCheck("10/100 controller: unknown command 0x%02x", command);
  }
}

void FrameUnits::SelectiveReset() {
  // With the command unit idle, a later resume does nothing, although suspended_block keeps its
  // value.
  state_.command_unit = CommandUnit::kIdle;
  state_.receive_unit = ReceiveUnit::kIdle;
}

void FrameUnits::RunFrom(u32 offset) {
  if (!adapter_.IsBusMaster()) return;
  for (u32 blocks = 0; blocks < kLongestList; ++blocks) {
    const u32 address = state_.command_base + offset;
    const auto head = adapter_.DmaLoad<Head>(address);
    RunBlock(address, head.command);
    // kComplete is a u16, so only the status half is overwritten, and the command and link stay as
    // the driver wrote them. It is stored after the block has run, because it tells the driver
    // that the block is finished.
    adapter_.DmaStore(address, kComplete);
    if ((head.command & (kEndOfList | kSuspend)) != 0) {
      // End of list wins if both bits are set, and then a resume has no effect.
      state_.command_unit = (head.command & kEndOfList) != 0 ? CommandUnit::kIdle : CommandUnit::kSuspended;
      state_.suspended_block = address;
      return;
    }
    offset = head.link;
  }
  MachineCheck("10/100 controller: the command list never ends");
}

void FrameUnits::RunBlock(u32 address, u16 command) {
  switch (command & kOperationAndMode) {
    case kNoOperation:
      break;
    case kSetAddress:
      state_.station = adapter_.DmaLoad<MacAddress>(address + kParameters);
      break;
    case kConfigure: {
      const auto map = adapter_.DmaLoad<Configuration>(address + kParameters);
      // The low six bits of byte 0 give the length, which can reach 63 and is cut to the 32 bytes
      // of the map. With 0x16 there, 22 bytes are replaced and the other ten keep their earlier
      // values.
      std::copy_n(map.begin(), std::min<size_t>(map[0] & kConfigurationLengthBits, map.size()),
                  state_.configuration.begin());
      break;
    }
    case kTransmit: {
      const auto frame =
          adapter_.Dma(address + kFrame, adapter_.DmaLoad<u16>(address + kByteCount) & kCountBits);
      ++state_.counters[kFramesSent];
      transmitter_({frame.begin(), frame.end()});
      break;
    }
    default:
      MachineCheck("10/100 controller: unknown block command 0x%04x", command);
  }
}

// The unit reads the block that it stopped at again, and stays if that still says so.
void FrameUnits::Resume() {
  if (state_.command_unit != CommandUnit::kSuspended) return;
  const auto head = adapter_.DmaLoad<Head>(state_.suspended_block);
  // Goes on at the link, not at the block itself, which has already run.
  if ((head.command & kSuspend) == 0) RunFrom(head.link);
}

void FrameUnits::DumpStatistics() {
  if (!adapter_.IsBusMaster()) return;
  adapter_.DmaStore(state_.statistics_address, state_.counters);
  // The done word goes right behind the 16 counters, at offset 64, and is written last so that
  // whoever sees it finds the counters in place.
  adapter_.DmaStore(state_.statistics_address + sizeof state_.counters, kDumpDone);
  state_.counters = {};
}

void FrameUnits::Receive(const std::vector<u8>& frame) {
  if (state_.receive_unit != ReceiveUnit::kReady || !adapter_.IsBusMaster()) return;
  const auto is_for = [&](const MacAddress& station) {
    return frame.size() >= station.size() && std::equal(station.begin(), station.end(), frame.begin());
  };
  // A frame shorter than six bytes matches neither address and is dropped.
  if (!is_for(state_.station) && !is_for(kBroadcast)) return;

  const u32 address = state_.receive_base + state_.next_descriptor;
  const auto head = adapter_.DmaLoad<Head>(address);
  const size_t length = std::min<size_t>(frame.size(), adapter_.DmaLoad<u16>(address + kBufferSize));
  std::copy_n(frame.begin(), length, adapter_.Dma(address + kFrame, length).begin());
  adapter_.DmaStore<u16>(address + kByteCount,
                         length | kCountValid | (length == frame.size() ? kEndOfFrame : 0));
  adapter_.DmaStore(address, kComplete);
  state_.next_descriptor = head.link;
  // The last descriptor still takes its frame. Later frames are dropped until a receive start
  // makes the unit ready again.
  if ((head.command & kEndOfList) != 0) state_.receive_unit = ReceiveUnit::kNoResources;
}

}  // namespace sim::i8255x
