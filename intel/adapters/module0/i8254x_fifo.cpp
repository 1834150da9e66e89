// The packet buffer: its split, its size, and the three ways in which controllers show its memory.
#include "intel/adapters/module0/i8254x_fifo.h"

#include <algorithm>
#include <optional>
#include <span>

#include "intel/adapters/module0/i8254x_i.h"

using namespace e1000;
using namespace i8254x;

namespace {

constexpr u32 kKilobyte = 1024;
constexpr u32 kSmallestShare = 8;  // KB.
constexpr u32 kLineBytes = 16;     // The memory's width from the 82575 on.

constexpr u32 StartOfLine(u32 offset) { return offset & ~(kLineBytes - 1); }

// In KB; 0 leaves the controller's own choice.
u32 DefaultReceiveShare(NAL_ADAPTER_HANDLE adapter) {
  constexpr struct {
    NAL_MAC_TYPE type;
    u32 kilobytes;
  } kShares[] = {{NAL_MAC_82543, 40}, {NAL_MAC_82544, 40}, {NAL_MAC_82540, 40},       {NAL_MAC_82545, 40},
                 {NAL_MAC_82541, 40}, {NAL_MAC_82547, 24}, {NAL_MAC_82571, 32},       {NAL_MAC_82573, 16},
                 {NAL_MAC_82574, 16}, {NAL_MAC_ICH8, 10},  {NAL_MAC_80003ES2LAN, 32}, {NAL_MAC_ICH9, 6},
                 {NAL_MAC_ICH10, 6},  {NAL_MAC_82575, 32}};
  if (adapter->MacType == NAL_MAC_82545 && adapter->IoBase == 0) return 0;
  for (const auto& row : kShares) {
    if (row.type == adapter->MacType) return row.kilobytes;
  }
  return 0;
}

void WriteSplit(NAL_ADAPTER_HANDLE adapter, FifoSplit split) {
  u32 receiveShare = kSmallestShare;
  if (split == FifoSplit::kLargestReceive) {
    receiveShare = std::max(NalGetFifoSize(adapter) / kKilobyte, kSmallestShare) - kSmallestShare;
  } else if (split == FifoSplit::kDefault) {
    constexpr u32 kEarlyReceiveThreshold = 0x100;
    // Their share is smaller than a jumbo frame, which must therefore leave before it has all come.
    if (adapter->MacType == NAL_MAC_ICH9 || adapter->MacType == NAL_MAC_ICH10) {
      NalWriteMacRegister32(adapter, reg::ERT, kEarlyReceiveThreshold);
    }
    receiveShare = DefaultReceiveShare(adapter);
  }
  if (receiveShare != 0) NalWriteMacRegister32(adapter, reg::PBA, receiveShare);
}

// The bytes of the share that a whole frame has to fit into.
u32 LimitingShare(NAL_ADAPTER_HANDLE adapter) {
  const bool earlyReceive =
      IsChipsetLan(adapter->MacType) && (_NalReadMacReg(adapter, reg::ERT) & ert::kThresholdMask);
  const u32 shares = _NalReadMacReg(adapter, reg::PBA);
  const u16 receive = static_cast<u16>(Field(shares, pba::kReceiveMask) * kKilobyte);
  const u16 transmit = static_cast<u16>(Field(shares, pba::kTransmitMask) * kKilobyte);
  return earlyReceive ? transmit : std::min(receive, transmit);
}

// The register that shows a dword, or nothing for one beyond the end. The 82575 shows a page at a time.
std::optional<u32> SelectInWindow(NAL_ADAPTER_HANDLE adapter, u32 index) {
  constexpr u32 kPageBytes = 4096;
  if (index >= NalI8254xGetFifoSize(adapter) / 4) return {};
  const u32 offset = 4 * index;
  if (adapter->MacType != NAL_MAC_82575) return reg::PB_WINDOW + offset;
  NalWriteMacRegister32(adapter, reg::PB_PAGE, offset / kPageBytes);
  return reg::PB_WINDOW + offset % kPageBytes;
}

NAL_STATUS WriteWholeLine(NAL_ADAPTER_HANDLE adapter, u32 target, u32 value) {
  const u32 start = StartOfLine(target);
  u32 line[kLineBytes / 4];
  for (u32 i = 0; i < std::size(line); ++i) {
    if (const NAL_STATUS status = NalReadMacRegister32(adapter, start + 4 * i, &line[i])) return status;
  }
  line[(target - start) / 4] = value;
  for (u32 i = 0; i < std::size(line); ++i) {
    if (const NAL_STATUS status = NalWriteMacRegister32(adapter, start + 4 * i, line[i])) return status;
  }
  return NAL_SUCCESS;
}

// The 82576 and 82580 move a line between the memory and four data registers, on command.
using Line = std::optional<u32>;  // What names it in PB_ACCESS; nothing beyond the end.
enum Region : u32 { kReceiveRegion, kTransmitRegion, kThirdRegion };

constexpr u32 LineAt(Region region, u32 address) { return InField(region, pb_access::kRegionMask) | address; }
constexpr u32 DataRegister(u32 index) { return reg::PB_DATA + 4 * index % kLineBytes; }

NAL_STATUS FetchLine(NAL_ADAPTER_HANDLE adapter, Line line) {
  return line ? NalWriteMacRegister32(adapter, reg::PB_ACCESS, *line | pb_access::kRead)
              : NAL_INVALID_PARAMETER;
}

NAL_STATUS ReadInLine(NAL_ADAPTER_HANDLE adapter, Line line, u32 index, u32* value) {
  if (const NAL_STATUS status = FetchLine(adapter, line)) return status;
  return NalReadMacRegister32(adapter, DataRegister(index), value);
}

NAL_STATUS WriteInLine(NAL_ADAPTER_HANDLE adapter, Line line, u32 index, u32 value) {
  if (const NAL_STATUS status = FetchLine(adapter, line)) return status;
  if (const NAL_STATUS status = NalWriteMacRegister32(adapter, DataRegister(index), value)) return status;
  return NalWriteMacRegister32(adapter, reg::PB_ACCESS, line.value_or(0) | pb_access::kWrite);
}

// Each of the 82576's size registers holds two sizes in KB, one in each half.
struct Regions82576 {
  explicit Regions82576(NAL_ADAPTER_HANDLE adapter)
      : receive(Size(adapter, reg::RXPBS, 0x7F)),
        transmit(Size(adapter, reg::TXPBS, 0x3F)),
        total(receive + transmit + Size(adapter, reg::THIRD_PBS, 0x1F)) {}
  static u32 Size(NAL_ADAPTER_HANDLE adapter, u32 offset, u32 mask) {
    const u32 sizes = _NalReadMacReg(adapter, offset);
    return ((sizes & mask) + (sizes >> 16 & mask)) * kKilobyte;
  }
  u32 receive;
  u32 transmit;
  u32 total;
};

Line LineOf82576(NAL_ADAPTER_HANDLE adapter, u32 index) {
  constexpr u32 kAddressMask = 0xFFFF;
  const Regions82576 sizes(adapter);
  if (index >= sizes.total / 4) return {};
  u32 offset = 4 * index;
  if (offset < sizes.receive) return LineAt(kReceiveRegion, StartOfLine(offset) & kAddressMask);
  offset -= sizes.receive;
  if (offset < sizes.transmit) return LineAt(kTransmitRegion, StartOfLine(offset) & kAddressMask);
  return LineAt(kThirdRegion, (offset - sizes.transmit) & kAddressMask);
}

// The 82580's size registers hold an index into these, in KB.
constexpr u8 kReceiveSizesOf82580[] = {36, 72, 144, 1, 2, 4, 8, 16, 35, 70, 140};
constexpr u8 kTransmitSizesOf82580[] = {20, 40, 80, 1, 2, 4, 8, 16, 19, 38, 76};

u32 SizeOf82580(std::span<const u8> sizes, u32 code) {
  return code < sizes.size() ? sizes[code] * kKilobyte : 0;
}

u32 _Nal82580GetRxFifoSize(NAL_ADAPTER_HANDLE adapter) {
  return SizeOf82580(kReceiveSizesOf82580, _NalReadMacReg(adapter, reg::RXPBS));
}

u32 _Nal82580GetTxFifoSize(NAL_ADAPTER_HANDLE adapter) {
  return SizeOf82580(kTransmitSizesOf82580, _NalReadMacReg(adapter, reg::TXPBS));
}

Line LineOf82580(NAL_ADAPTER_HANDLE adapter, u32 index) {
  constexpr u32 kAddressMask = 0x3FFFF;
  const u32 receive = _Nal82580GetRxFifoSize(adapter);
  const u32 transmit = _Nal82580GetTxFifoSize(adapter);
  if (index >= (receive + transmit) / 4) return {};
  const u32 offset = 4 * index;
  const u32 port = Hw(adapter)->bus.func;
  if (offset < receive) return LineAt(kReceiveRegion, (StartOfLine(offset) + receive * port) & kAddressMask);
  return LineAt(kTransmitRegion, (StartOfLine(offset - receive) + transmit * port) & kAddressMask);
}

}  // namespace

void _NalI8254xPartitionFifo(NAL_ADAPTER_HANDLE adapter, FifoSplit split) {
  if (!Hw(adapter)->mac.fpga_platform && adapter->MacType < NAL_MAC_82576) WriteSplit(adapter, split);
  _NalI8254xCalculateMaxPacketSize(adapter);
}

u32 _NalI8254xCalculateMaxPacketSize(NAL_ADAPTER_HANDLE adapter) {
  constexpr u32 kOverhead = 17;  // What a frame takes in the packet buffer beside its bytes.
  constexpr u32 kLimit = std::min(16384 - kOverhead, NalGetMaximumContiguousAllocationSize());
  constexpr u32 kLargestJumboFrame = 9216;
  constexpr u32 kLargestFastEthernetFrame = 1500;

  u32 size = kLimit;
  if (adapter->MacType < NAL_MAC_82576) {
    const u32 share = LimitingShare(adapter);
    if (size > share && share > kOverhead) size = share - kOverhead;
  }
  if (adapter->MacType >= NAL_MAC_ICH8) size = std::min(size, kLargestJumboFrame);
  if (IsChipsetLan(adapter->MacType) && Hw(adapter)->phy.type == e1000_phy_ife) {
    size = std::min(size, kLargestFastEthernetFrame);
  }
  adapter->MaxPacketSize = size;
  return kLimit;
}

u32 NalI8254xGetFifoSize(NAL_ADAPTER_HANDLE adapter) {
  constexpr u32 kReceiveSizeMask = 0x3FF;
  constexpr u32 kUsableOnIch9 = 22 * kKilobyte;
  if (!_NalIsHandleValidFunc(adapter)) return 0;
  const u32 shares = _NalReadMacReg(adapter, reg::PBA);
  const u32 bytes = (Field(shares, pba::kTransmitMask) + (shares & kReceiveSizeMask)) * kKilobyte;
  return adapter->MacType == NAL_MAC_ICH9 ? std::min(bytes, kUsableOnIch9) : bytes;
}

NAL_STATUS _NalI8254xReadFifo32(NAL_ADAPTER_HANDLE adapter, u32 index, u32* value) {
  const std::optional<u32> target = SelectInWindow(adapter, index);
  return target ? NalReadMacRegister32(adapter, *target, value) : NAL_INVALID_PARAMETER;
}

NAL_STATUS _NalI8254xWriteFifo32(NAL_ADAPTER_HANDLE adapter, u32 index, u32 value) {
  const std::optional<u32> target = SelectInWindow(adapter, index);
  if (!target) return NAL_INVALID_PARAMETER;
  return adapter->MacType == NAL_MAC_82575 ? WriteWholeLine(adapter, *target, value)
                                           : NalWriteMacRegister32(adapter, *target, value);
}

u32 _NalAdoramGetFifoSize(NAL_ADAPTER_HANDLE adapter) { return Regions82576(adapter).total; }

NAL_STATUS _NalAdoramReadFifo32(NAL_ADAPTER_HANDLE adapter, u32 index, u32* value) {
  return ReadInLine(adapter, LineOf82576(adapter, index), index, value);
}

NAL_STATUS _NalAdoramWriteFifo32(NAL_ADAPTER_HANDLE adapter, u32 index, u32 value) {
  return WriteInLine(adapter, LineOf82576(adapter, index), index, value);
}

u32 _Nal82580GetFifoSize(NAL_ADAPTER_HANDLE adapter) {
  return _Nal82580GetRxFifoSize(adapter) + _Nal82580GetTxFifoSize(adapter);
}

NAL_STATUS _Nal82580ReadFifo32(NAL_ADAPTER_HANDLE adapter, u32 index, u32* value) {
  return ReadInLine(adapter, LineOf82580(adapter, index), index, value);
}

NAL_STATUS _Nal82580WriteFifo32(NAL_ADAPTER_HANDLE adapter, u32 index, u32 value) {
  return WriteInLine(adapter, LineOf82580(adapter, index), index, value);
}
