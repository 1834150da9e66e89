// The frames that the loopback tests send, and the random numbers behind them.
#pragma once

#include "intel/src/cudlparameters.h"

struct _ADAPTER_LIST;

// The size of every frame buffer; no longer frame is built.
inline constexpr u32 CUDL_MAX_FRAME_SIZE = 16384;

// The header of a diagnostic frame; on the wire its numbers are big-endian.
struct CUDL_DIAGNOSTIC_FRAME {
  u8 Destination[NAL_MAC_ADDRESS_LENGTH];
  u8 Source[NAL_MAC_ADDRESS_LENGTH];
  u16 EtherType;
  u8 Reserved[4];
  char Signature[18];
  u32 Length;  // of the frame, less its first 14 bytes
  u32 Sequence;
  u32 Checksum;  // always 0
};
static_assert(sizeof(CUDL_DIAGNOSTIC_FRAME) == 48);

struct CUDL_PROTOCOL_HEADER {
  u32 Type;
  u32 Length;  // 0 when the record is not in use
};

// A node's frame-building state.
struct CUDL_PACKET_INFO {
  CUDL_PROTOCOL_HEADER Protocols[7];
  u32 Sequence;  // of the next diagnostic frame
};

// The random payload walks a node's RandomTable with a stride modulo 251, and draws a new stride
// every 250 bytes. With one stride the walk goes round a cycle of 251 entries; laid out once, that
// cycle gives each run of the walk as a single copy. A stride's layout is made when it is first
// needed; all are made anew when the table has changed.
struct CUDL_RANDOM_WALK {
  static constexpr u32 kCycle = 251;
  static constexpr u32 kBytesPerStride = 250;

  u8 Table[256];  // the one the layouts were made from
  bool Made[kCycle];
  u8 Layouts[kCycle][kCycle + kBytesPerStride - 1];  // by stride; long enough for a run from any entry
};

// Builds one frame into `buffer`, which holds CUDL_MAX_FRAME_SIZE bytes, and returns its length. A null
// destination is broadcast. A size in `params` that is below the header's is raised to it there.
// 0 for the header types of protocol frames, 3 to 31, which cannot be built.
u16 _CudlBuildPacket(_ADAPTER_LIST* node, CUDL_TXRX_PARAMETERS* params, const u8* destination, u16 dataLength,
                     const u8* data, u8* buffer);
// Fills a payload with one of the CUDL_PAYLOAD patterns and returns `length`.
u16 _CudlBuildPacketData(_ADAPTER_LIST* node, u16 pattern, u8* payload, u16 length, const u8* data,
                         u16 dataLength);
u16 _CudlGenerateRandomPacketLength(const CUDL_TXRX_PARAMETERS* params);
u16 CudlGetHeaderSize(_ADAPTER_LIST* node, u32 headerType);
void _CudlArrangeNormalPacketHeaderInNetworkByteOrder(CUDL_DIAGNOSTIC_FRAME* frame);

NAL_STATUS _CudlInitializePacketInfo(_ADAPTER_LIST* node);
NAL_STATUS CudlClearProtocolInfo(_ADAPTER_LIST* node);
u32 _CudlGetNumberOfProtocolHeadersAdded(const CUDL_PACKET_INFO* info);

// With `reset` the node's table is first set to 0, 1, 2 and so on.
void _CudlShuffleRandomTable(_ADAPTER_LIST* node, bool reset);
// The C library's next random number; the first call seeds it with the time.
int _CudlRandom();
// A random number from 0 to `range`, which rounding alone reaches.
u32 _CudlScaledRandom(float range);
