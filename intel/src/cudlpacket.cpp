// Building frames: their headers, their lengths and their payloads.
#include "intel/src/cudlpacket.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <numeric>

#include "intel/src/cudlnode.h"

namespace {

constexpr u16 kDiagnosticEtherType = 0x8887;
constexpr char kSignature[] = "ADAPTER DIAGNOSTIC";
constexpr u16 kEthernetHeaderSize = offsetof(CUDL_DIAGNOSTIC_FRAME, Reserved);

// By header type. The types that are not built here, from 3 on, are protocol frames.
constexpr u8 kHeaderSizes[32] = {0,  14, 48, 14, 22, 74, 54, 62, 42, 50, 128, 64, 62, 128, 64, 62,
                                 18, 26, 0,  0,  14, 0,  0,  54, 0,  0,  0,   54, 42, 62,  0,  0};

u16 FixedHeaderSize(u32 headerType) {
  return headerType < std::size(kHeaderSizes) ? kHeaderSizes[headerType] : 0;
}

u16 ChooseLength(CUDL_TXRX_PARAMETERS* params, u16 headerSize) {
  u16 length = 0;
  if (params->GenerateRandomPacketSize) {
    length = _CudlGenerateRandomPacketLength(params);
    if (length < headerSize) params->MinRandomPacketSize = headerSize;
  } else {
    params->PacketSize = std::max<u32>(params->PacketSize, headerSize);
    length = static_cast<u16>(params->PacketSize);
  }
  return std::min<u16>(std::max(length, headerSize), CUDL_MAX_FRAME_SIZE);
}

// The raw 802.3 header is the first 14 bytes of the result.
CUDL_DIAGNOSTIC_FRAME MakeHeader(_ADAPTER_LIST* node, u8 headerType, const u8* destination, u16 length) {
  CUDL_DIAGNOSTIC_FRAME header{};
  std::ranges::fill(header.Destination, 0xFF);
  if (destination != nullptr) std::memcpy(header.Destination, destination, sizeof header.Destination);
  std::ranges::copy(node->PermanentNetAddress, header.Source);
  header.Length = length - kEthernetHeaderSize;
  if (headerType == CUDL_HEADER_DIAGNOSTIC) {
    header.EtherType = kDiagnosticEtherType;
    std::memcpy(header.Signature, kSignature, sizeof header.Signature);
    header.Sequence = node->PacketInfo.Sequence++;
  } else {
    header.EtherType = static_cast<u16>(header.Length);
  }
  _CudlArrangeNormalPacketHeaderInNetworkByteOrder(&header);
  return header;
}

// payload[i] = cycle[i mod its size], zeros for an empty cycle: one cycle is written, then what is
// written so far is copied after itself, doubling, until the payload is full.
void Repeat(std::span<u8> payload, std::span<const u8> cycle) {
  if (cycle.size() <= 1) {
    std::memset(payload.data(), cycle.empty() ? 0 : cycle.front(), payload.size());
    return;
  }
  std::size_t done = std::min(cycle.size(), payload.size());
  std::memcpy(payload.data(), cycle.data(), done);
  while (done < payload.size()) {
    const std::size_t copied = std::min(done, payload.size() - done);
    std::memcpy(payload.data() + done, payload.data(), copied);
    done += copied;
  }
}

constexpr auto kIncrementing = [] {
  std::array<u8, 256> bytes{};
  std::iota(bytes.begin(), bytes.end(), 0);
  return bytes;
}();

constexpr u32 kCycle = CUDL_RANDOM_WALK::kCycle;
constexpr std::size_t kBytesPerStride = CUDL_RANDOM_WALK::kBytesPerStride;

// For each stride s from 1 on, the t with s * t = 1 modulo the prime 251.
constexpr auto kInverses = [] {
  std::array<u8, kCycle> inverses{};
  for (u32 stride = 1; stride < kCycle; ++stride) {
    for (u32 t = 1; t < kCycle; ++t) {
      if (stride * t % kCycle == 1) inverses[stride] = static_cast<u8>(t);
    }
  }
  return inverses;
}();

// Entry (j * stride) mod 251 of the table, at j; made now if it was not yet.
const u8* LayoutFor(CUDL_RANDOM_WALK& walk, u32 stride) {
  u8* layout = walk.Layouts[stride];
  if (!walk.Made[stride]) {
    for (u32 j = 0, index = 0; j < std::size(walk.Layouts[stride]); ++j, index = (index + stride) % kCycle) {
      layout[j] = walk.Table[index];
    }
    walk.Made[stride] = true;
  }
  return layout;
}

// In 16-byte moves, the last of which may overlap the one before. Unlike a string instruction, the
// moves of successive runs can wait for memory at the same time.
void CopyRun(u8* to, const u8* from, std::size_t count) {
  constexpr std::size_t kMove = 16;
  if (count < kMove) {
    std::memcpy(to, from, count);
    return;
  }
  for (std::size_t at = 0; at < count - kMove; at += kMove) std::memcpy(to + at, from + at, kMove);
  std::memcpy(to + count - kMove, from + count - kMove, kMove);
}

// Strides through the table modulo a prime, with a new stride every 250 bytes: two random numbers
// then buy a whole run of bytes, which is one copy out of the stride's layout.
void FillWithRandomWalk(std::span<u8> payload, const u8* table, CUDL_RANDOM_WALK& walk) {
  if (std::memcmp(walk.Table, table, sizeof walk.Table) != 0) {
    std::memcpy(walk.Table, table, sizeof walk.Table);
    std::ranges::fill(walk.Made, false);
  }
  u32 index = (_CudlRandom() & 0xFF) % kCycle;
  for (std::size_t done = 0; done < payload.size();) {
    const u32 stride = std::max(_CudlRandom() & 0xFF, 1) % kCycle;
    const std::size_t run = std::min(payload.size() - done, kBytesPerStride);
    if (stride == 0) {
      std::memset(payload.data() + done, table[index], run);  // a stride of 251 stands still
    } else {
      // The layout has entry `index` at the j for which j * stride = index modulo 251.
      CopyRun(payload.data() + done, LayoutFor(walk, stride) + index * kInverses[stride] % kCycle, run);
      index = static_cast<u32>((index + run * stride) % kCycle);
    }
    done += run;
  }
}

}  // namespace

int _CudlRandom() {
  [[maybe_unused]] static const bool seeded = (std::srand(static_cast<unsigned>(std::time(nullptr))), true);
  return std::rand();
}

u32 _CudlScaledRandom(float range) {
  const float product = static_cast<float>(_CudlRandom()) * range;
  return NalLow32(static_cast<u64>(product * 0x1p-31));
}

void _CudlShuffleRandomTable(_ADAPTER_LIST* node, bool reset) {
  auto& table = node->RandomTable;
  if (reset) std::iota(std::begin(table), std::end(table), 0);
  for (int swaps = 0; swaps < 1024; ++swaps) {
    const int first = _CudlRandom() & 0xFF;
    std::swap(table[first], table[_CudlRandom() & 0xFF]);
  }
}

u16 _CudlGenerateRandomPacketLength(const CUDL_TXRX_PARAMETERS* params) {
  const auto range = static_cast<float>(params->MaxRandomPacketSize - params->MinRandomPacketSize + 1);
  const auto length = static_cast<u16>(_CudlScaledRandom(range) + params->MinRandomPacketSize);
  return static_cast<u16>(std::min<u32>(length, params->MaxRandomPacketSize));
}

u16 _CudlBuildPacketData(_ADAPTER_LIST* node, u16 pattern, u8* payload, u16 length, const u8* data,
                         u16 dataLength) {
  const std::span<u8> bytes(payload, length);
  const auto repeat = [&](std::initializer_list<u8> cycle) { Repeat(bytes, {cycle.begin(), cycle.size()}); };
  switch (pattern) {
    case CUDL_PAYLOAD_INCREMENTING:
      Repeat(bytes, kIncrementing);
      break;
    case CUDL_PAYLOAD_RANDOM:
      FillWithRandomWalk(bytes, node->RandomTable, node->RandomWalk);
      break;
    case CUDL_PAYLOAD_CALLER_DATA:
      Repeat(bytes, {data, data != nullptr ? dataLength : 0u});
      break;
    case CUDL_PAYLOAD_ONES:
      repeat({0xFF});
      break;
    case CUDL_PAYLOAD_AA:
      repeat({0xAA});
      break;
    case CUDL_PAYLOAD_5A:
      repeat({0x5A});
      break;
    case CUDL_PAYLOAD_55:
      repeat({0x55});
      break;
    case CUDL_PAYLOAD_FIVE_BYTE_CYCLE:
      repeat({10, 12, 14, 5, 3});
      break;
    case CUDL_PAYLOAD_THREE_BYTE_CYCLE:
      repeat({0, 8, 128});
      break;
    case CUDL_PAYLOAD_LENGTH:
      repeat({static_cast<u8>(length), static_cast<u8>(length >> 8)});
      break;
    case CUDL_PAYLOAD_ZEROS:
    default:
      repeat({0x00});
  }
  return length;
}

u16 _CudlBuildPacket(_ADAPTER_LIST* node, CUDL_TXRX_PARAMETERS* params, const u8* destination, u16 dataLength,
                     const u8* data, u8* buffer) {
  const auto pattern = static_cast<u16>(params->PacketFormat);
  const auto headerType = static_cast<u8>(params->PacketFormat >> 16);
  if (headerType > CUDL_HEADER_DIAGNOSTIC && headerType < std::size(kHeaderSizes)) return 0;

  const u16 headerSize = FixedHeaderSize(headerType);
  const u16 length = ChooseLength(params, std::max(headerSize, CudlGetHeaderSize(node, headerType)));
  if (headerSize != 0) {
    const CUDL_DIAGNOSTIC_FRAME header = MakeHeader(node, headerType, destination, length);
    std::memcpy(buffer, &header, std::min<std::size_t>(headerSize, sizeof header));
  }
  _CudlBuildPacketData(node, pattern, buffer + headerSize, length - headerSize, data, dataLength);
  return length;
}

u16 CudlGetHeaderSize(_ADAPTER_LIST* node, u32 headerType) {
  const u32 recorded = node != nullptr ? _CudlGetNumberOfProtocolHeadersAdded(&node->PacketInfo) : 0;
  if (recorded == 0) return FixedHeaderSize(headerType);
  u32 size = 0;
  for (u32 i = 0; i < recorded; ++i) size += node->PacketInfo.Protocols[i].Length;
  return static_cast<u16>(size);
}

void _CudlArrangeNormalPacketHeaderInNetworkByteOrder(CUDL_DIAGNOSTIC_FRAME* frame) {
  frame->EtherType = htons(frame->EtherType);
  frame->Length = htonl(frame->Length);
  frame->Sequence = htonl(frame->Sequence);
}

NAL_STATUS _CudlInitializePacketInfo(_ADAPTER_LIST* node) {
  node->PacketInfo = {.Sequence = 1};
  return NAL_SUCCESS;
}

NAL_STATUS CudlClearProtocolInfo(_ADAPTER_LIST* node) {
  if (node == nullptr) return NAL_INVALID_PARAMETER;
  node->PacketInfo = {.Sequence = node->PacketInfo.Sequence};
  return NAL_SUCCESS;
}

u32 _CudlGetNumberOfProtocolHeadersAdded(const CUDL_PACKET_INFO* info) {
  u32 count = 0;
  while (info != nullptr && count < std::size(info->Protocols) && info->Protocols[count].Length != 0) ++count;
  return count;
}
