// The virtual function's MAC operations, which ask the physical function for what they cannot do.
#include "intel/shared/ixgbe/ixgbe_vf.h"

#include <cstring>

#include "intel/shared/ixgbe/ixgbe_common.h"
#include "intel/shared/ixgbe/ixgbe_osdep.h"

using namespace ixgbe;

namespace {

namespace vf {
constexpr u32 kLinks = 0x10;
constexpr u32 kInterruptCause = 0x100;
constexpr u32 kInterruptMaskClear = 0x10C;
constexpr u32 kAllInterrupts = 0x7;
constexpr u32 RxQueueControl(u32 q) { return 0x1028 + 0x40 * q; }
constexpr u32 TxQueueControl(u32 q) { return 0x2028 + 0x40 * q; }
}  // namespace vf

// Word 0 of a message. An address follows it in words 1 and 2.
namespace message {
constexpr u32 kReset = 1;
constexpr u32 kSetAddress = 2;
constexpr u32 kClearToSend = Bit(29);
constexpr u32 kRefused = Bit(30);
constexpr u32 kAccepted = Bit(31);
}  // namespace message

// Sends the first `request_size` words, and overwrites `words` with the answer.
s32 AskPhysicalFunction(ixgbe_hw* hw, std::span<u32> words, u16 request_size, Milliseconds pause) {
  const ixgbe_mbx_operations& mailbox = hw->mbx.ops;
  if (!mailbox.write_posted || !mailbox.read_posted) return kErrMailbox;
  if (const s32 error = mailbox.write_posted(hw, words.data(), request_size, 0)) return error;
  pause.Wait();
  return mailbox.read_posted(hw, words.data(), words.size(), 0);
}

s32 ixgbe_reset_hw_vf(ixgbe_hw* hw) {
  hw->mac.ops.stop_adapter(hw);
  IXGBE_TRACE("%s: Issuing a function level reset to MAC\n");
  if (!hw->mac.reduced_device) {
    SetBits(hw, reg::CTRL, ctrl::kReset);
    Flush(hw);
  }
  NalDelayMicroseconds(1);
  NalPoll(50, Milliseconds{1},
          [&] { return !AnySet(hw, reg::CTRL, ctrl::kReset); });  // The mailbox has the last word.

  const auto in_reset = hw->mbx.ops.check_for_rst;
  if (!in_reset || !NalPoll(200, Microseconds{5}, [&] { return in_reset(hw, 0) != kSuccess; }))
    return kErrNoResetAnswer;

  hw->mbx.timeout = 2000;
  u32 words[4] = {message::kReset};
  if (const s32 error = AskPhysicalFunction(hw, words, 1, Milliseconds{10})) return error;
  if (words[0] != (message::kReset | message::kAccepted)) return kErrNoResetAnswer;
  std::memcpy(hw->mac.perm_addr, &words[1], kMacAddressSize);
  hw->mac.mc_filter_type = words[3];
  return kSuccess;
}

s32 ixgbe_start_hw_vf(ixgbe_hw* hw) {
  hw->adapter_stopped = false;
  return kSuccess;
}

s32 ixgbe_init_hw_vf(ixgbe_hw* hw) { return ixgbe_init_hw_generic(hw); }

s32 ixgbe_stop_hw_vf(ixgbe_hw* hw) {
  hw->adapter_stopped = true;
  for (u32 q = 0; q < hw->mac.max_rx_queues; ++q) ClearBitsIfSet(hw, vf::RxQueueControl(q), kQueueEnable);
  Flush(hw);
  Write(hw, vf::kInterruptMaskClear, vf::kAllInterrupts);
  Read(hw, vf::kInterruptCause);
  for (u32 q = 0; q < hw->mac.max_tx_queues; ++q) ClearBitsIfSet(hw, vf::TxQueueControl(q), kQueueEnable);
  return kSuccess;
}

s32 ixgbe_get_mac_addr_vf(ixgbe_hw* hw, u8* addr) {
  std::memmove(addr, hw->mac.perm_addr, kMacAddressSize);
  return kSuccess;
}

s32 ixgbe_set_rar_vf(ixgbe_hw* hw, u32 /*index*/, const u8* addr, u32 /*vmdq*/, u32 /*enable*/) {
  u32 words[3] = {message::kSetAddress};
  std::memcpy(&words[1], addr, kMacAddressSize);
  if (const s32 error = AskPhysicalFunction(hw, words, 3, Milliseconds{0})) return error;
  if ((words[0] & ~message::kClearToSend) == (message::kSetAddress | message::kRefused)) {
    ixgbe_get_mac_addr_vf(hw, hw->mac.addr);
  }
  return kSuccess;
}

// The link belongs to the physical function.
s32 ixgbe_setup_mac_link_vf(ixgbe_hw* /*hw*/, u32 /*speed*/, bool /*autoneg*/, bool /*wait*/) {
  return kSuccess;
}

s32 ixgbe_check_mac_link_vf(ixgbe_hw* hw, u32* speed, bool* link_up, bool /*wait*/) {
  const u32 link = Read(hw, vf::kLinks);
  *link_up = link & links::kUp;
  *speed = link & links::kFast ? kSpeed10G : kSpeed1G;
  return kSuccess;
}

}  // namespace

s32 ixgbe_init_ops_vf(ixgbe_hw* hw) {
  auto& mac = hw->mac;
  mac.type = MacType::k82599Vf;
  mac.ops.init_hw = ixgbe_init_hw_vf;
  mac.ops.reset_hw = ixgbe_reset_hw_vf;
  mac.ops.start_hw = ixgbe_start_hw_vf;
  mac.ops.get_mac_addr = ixgbe_get_mac_addr_vf;
  mac.ops.stop_adapter = ixgbe_stop_hw_vf;
  mac.ops.setup_link = ixgbe_setup_mac_link_vf;
  mac.ops.check_link = ixgbe_check_mac_link_vf;
  mac.ops.set_rar = ixgbe_set_rar_vf;
  mac.max_tx_queues = 4;
  mac.max_rx_queues = 4;
  mac.reduced_device = true;
  return kSuccess;
}
