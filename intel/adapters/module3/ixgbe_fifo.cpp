// The windows onto the packet-buffer memory, and its layouts.
#include "intel/adapters/module3/ixgbe_fifo.h"

#include <span>

#include "intel/adapters/module3/ixgbe_i.h"

using namespace ixgbe;

namespace {

constexpr u32 kRxWindowControl = 0x3600;
constexpr u32 kRxWindowData = 0x3610;
constexpr u32 kTxWindowControl = 0xC600;
constexpr u32 kTxWindowData = 0xC610;
constexpr u32 kNarrowWindow = 16;  // bytes
constexpr u32 kWideWindow = 32;
constexpr u32 kLineMask = 0x7FFF0;
constexpr u32 kReadLine = Bit(30);
constexpr u32 kWriteLine = Bit(31);

struct FifoAccess {
  u32 control_register;
  u32 line;
  u32 data_register;
};

// The windows' sizes are in bytes.
std::optional<FifoAccess> Locate(NAL_ADAPTER_HANDLE adapter, u32 index, u32 rx_window, u32 tx_window) {
  if (index >= _NalIxgbeGetFifoSize(adapter) / 4) return std::nullopt;
  u32 offset = 4 * index;
  const u32 rx_size = Block(adapter).RxFifoSize;
  if (offset < rx_size)
    return FifoAccess{kRxWindowControl, offset & kLineMask, kRxWindowData + offset % rx_window};
  offset -= rx_size;
  const u32 line = (offset & kLineMask) * (adapter->MacType == NAL_MAC_82599 ? 2 : 1);
  return FifoAccess{kTxWindowControl, line, kTxWindowData + offset % tx_window};
}

NAL_STATUS _NalIxgbeReadFifo32(NAL_ADAPTER_HANDLE adapter, u32 index, u32 rx_window, u32 tx_window,
                               u32* value) {
  const std::optional<FifoAccess> access = Locate(adapter, index, rx_window, tx_window);
  if (!access) return NAL_INVALID_PARAMETER;
  NalWriteMacRegister32(adapter, access->control_register, access->line | kReadLine);
  return NalReadMacRegister32(adapter, access->data_register, value);
}

NAL_STATUS _NalIxgbeWriteFifo32(NAL_ADAPTER_HANDLE adapter, u32 index, u32 rx_window, u32 tx_window,
                                u32 value) {
  const std::optional<FifoAccess> access = Locate(adapter, index, rx_window, tx_window);
  if (!access) return NAL_INVALID_PARAMETER;
  NalWriteMacRegister32(adapter, access->control_register, access->line);
  NalWriteMacRegister32(adapter, access->data_register, value);
  return NalWriteMacRegister32(adapter, access->control_register, access->line | kWriteLine);
}

constexpr u32 kBufferSizeMask = 0xFFC00;

struct Layout {
  u32 kilobytes[8];
  bool rewrites_empty_buffers = false;
};

// By mode number.
constexpr Layout k82598TxLayouts[] = {{{8}}, {{40}}, {{320}, true}, {{40, 40, 40, 40, 40, 40, 40, 40}}};
constexpr Layout k82598RxLayouts[] = {
    {{512}}, {{128}}, {{64, 64, 64, 64, 64, 64, 64, 64}}, {{80, 80, 80, 80, 48, 48, 48, 48}}};
constexpr Layout k82599TxLayouts[] = {
    {{160}}, {{8}}, {{20, 20, 20, 20, 20, 20, 20, 20}}, {{40, 40, 40, 40}}, {{64}}};
constexpr Layout k82599RxLayouts[] = {
    {{512}}, {{128}}, {{64, 64, 64, 64, 64, 64, 64, 64}}, {{128, 128, 128, 128}}, {{256}}};

NAL_STATUS Partition(ixgbe_hw* hw, u32 (*buffer_register)(u32), std::span<const Layout> layouts, u32 mode,
                     u32* stored_mode) {
  if (mode >= layouts.size()) return NAL_INVALID_PARAMETER;
  const Layout& layout = layouts[mode];
  for (u32 n = 0; n < std::size(layout.kilobytes); ++n) {
    const u32 size = layout.kilobytes[n] * 1024;
    const u32 current = Read(hw, buffer_register(n));
    if ((current & kBufferSizeMask) == size && !(size == 0 && layout.rewrites_empty_buffers)) continue;
    Write(hw, buffer_register(n), size != 0 ? size : current & ~kBufferSizeMask);
  }
  *stored_mode = mode;
  return NAL_SUCCESS;
}

}  // namespace

u32 _NalIxgbeGetFifoSize(NAL_ADAPTER_HANDLE adapter) {
  return Block(adapter).RxFifoSize + Block(adapter).TxFifoSize;
}

NAL_STATUS _NalIxgbe82598ReadFifo32(NAL_ADAPTER_HANDLE adapter, u32 index, u32* value) {
  return _NalIxgbeReadFifo32(adapter, index, kNarrowWindow, kNarrowWindow, value);
}

NAL_STATUS _NalIxgbe82599ReadFifo32(NAL_ADAPTER_HANDLE adapter, u32 index, u32* value) {
  return _NalIxgbeReadFifo32(adapter, index, kWideWindow, kNarrowWindow, value);
}

NAL_STATUS _NalIxgbe82598WriteFifo32(NAL_ADAPTER_HANDLE adapter, u32 index, u32 value) {
  return _NalIxgbeWriteFifo32(adapter, index, kNarrowWindow, kNarrowWindow, value);
}

NAL_STATUS _NalIxgbe82599WriteFifo32(NAL_ADAPTER_HANDLE adapter, u32 index, u32 value) {
  return _NalIxgbeWriteFifo32(adapter, index, kWideWindow, kNarrowWindow, value);
}

NAL_STATUS _NalIxgbe82598SetNumberOfTxPB(NAL_ADAPTER_HANDLE adapter, u32 mode) {
  return Partition(Hw(adapter), reg::TxPacketBuffer, k82598TxLayouts, mode,
                   &Block(adapter).TxPacketBufferMode);
}

NAL_STATUS _NalIxgbe82598SetNumberOfRxPB(NAL_ADAPTER_HANDLE adapter, u32 mode) {
  return Partition(Hw(adapter), reg::RxPacketBuffer, k82598RxLayouts, mode,
                   &Block(adapter).RxPacketBufferMode);
}

NAL_STATUS _NalIxgbe82599SetNumberOfTxPB(NAL_ADAPTER_HANDLE adapter, u32 mode) {
  return Partition(Hw(adapter), reg::TxPacketBuffer, k82599TxLayouts, mode,
                   &Block(adapter).TxPacketBufferMode);
}

NAL_STATUS _NalIxgbe82599SetNumberOfRxPB(NAL_ADAPTER_HANDLE adapter, u32 mode) {
  return Partition(Hw(adapter), reg::RxPacketBuffer, k82599RxLayouts, mode,
                   &Block(adapter).RxPacketBufferMode);
}
