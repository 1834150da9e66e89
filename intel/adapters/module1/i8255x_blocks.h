// What a 10/100 controller reads and writes in DMA memory.
#pragma once

#include <array>

#include "intel/src/naltypes.h"

namespace i8255x {

inline constexpr u32 kMaxFrameSize = 1518;
inline constexpr u32 kNoAddress = 0xFFFFFFFF;

// How command blocks and receive descriptors begin.
struct BlockHeader {
  u16 status;
  u16 command;
  u32 link;  // the physical address of the next
};

inline constexpr u16 kComplete = 1 << 15;  // status

namespace block_command {
inline constexpr u16 kNoOperation = 0;
inline constexpr u16 kAddressSetup = 1;
inline constexpr u16 kConfigure = 2;
inline constexpr u16 kTransmit = 4;
inline constexpr u16 kSuspend = 1 << 14;
inline constexpr u16 kEndOfList = 1 << 15;
}  // namespace block_command

// The byte count of a frame, sent or received.
inline constexpr u16 kCountMask = 0x3FFF;
inline constexpr u16 kCountValid = 1 << 14;
inline constexpr u16 kEndOfFrame = 1 << 15;

using ConfigMap = std::array<u8, 32>;

struct CommandBlock {
  BlockHeader header;
  union {
    struct {
      u32 buffer_array;  // kNoAddress: the frame is in the block itself
      u16 count;
      u8 threshold;  // in units of 8 bytes
      u8 buffers;
      u8 frame[2032];
    } transmit;
    ConfigMap configure;
    u8 address[6];
  };
};
static_assert(sizeof(CommandBlock) == 2048);

inline constexpr u16 kReceiveBufferSize = 2048;

// The buffer follows it.
struct ReceiveDescriptor {
  BlockHeader header;
  u32 buffer_array = kNoAddress;
  u16 count = 0;
  u16 size = kReceiveBufferSize;
};
static_assert(sizeof(ReceiveDescriptor) == 16);

// Bytes of the configure map, each followed by its bits.
namespace config {
inline constexpr u32 kByteCount = 0;

inline constexpr u32 kLoopback = 10;
inline constexpr u8 kLoopbackMask = 0xC0;
inline constexpr u8 kMacLoopback = 0x40;
inline constexpr u8 kPhyLoopback = 0xC0;

inline constexpr u32 kPauseTime = 16;

inline constexpr u32 kDuplexAndFlow = 19;
inline constexpr u8 kFlowControl0 = 1 << 2;
inline constexpr u8 kFlowControl1 = 1 << 3;
inline constexpr u8 kFlowControl2 = 1 << 4;
inline constexpr u8 kForceFullDuplex = 1 << 6;
}  // namespace config

struct StatisticsDump {
  std::array<u32, 16> counters;
  u32 completion;
  u32 unused[4];
};
inline constexpr u32 kDumpAndResetDone = 0xA007;

struct SelfTestResult {
  u32 signature;  // not 0 once the controller has run the test
  u32 failures;
};

}  // namespace i8255x
