// The physical function's side of the mailboxes, and the operations that wait for the other side.
#include "intel/shared/ixgbe/ixgbe_mbx.h"

#include "intel/shared/ixgbe/ixgbe_osdep.h"

using namespace ixgbe;

namespace {

constexpr u16 kVirtualFunctions = 64;
constexpr u16 kMailboxWords = 16;

// An event register serves 16 functions: requests in its low half, acknowledges in its high half.
constexpr u32 EventRegister(u32 index) { return 0x710 + 4 * index; }
constexpr u32 kRequestEvent = Bit(0);
constexpr u32 kAcknowledgeEvent = Bit(16);

constexpr u32 kResetEvents[] = {0x600, 0x1C0};
constexpr u32 kResetEventsClear[] = {0x700, 0x704};

constexpr u32 MailboxControl(u32 vf) { return 0x4B00 + 4 * vf; }
constexpr u32 kMessageSent = Bit(0);
constexpr u32 kAcknowledge = Bit(1);
constexpr u32 kLockedByUs = Bit(3);

constexpr u32 MailboxWord(u32 vf, u32 index) { return 0x13000 + 4 * (kMailboxWords * vf + index); }

s32 ixgbe_check_for_bit_pf(ixgbe_hw* hw, u32 mask, u32 index) {
  if (!AnySet(hw, EventRegister(index), mask)) return kErrMailbox;
  Write(hw, EventRegister(index), mask);
  return kSuccess;
}

s32 TakeEvent(ixgbe_hw* hw, u16 vf, u32 event, u32* counter) {
  if (vf >= kVirtualFunctions) return kErrMailbox;
  if (const s32 error = ixgbe_check_for_bit_pf(hw, event << (vf % 16), vf / 16)) return error;
  ++*counter;
  return kSuccess;
}

s32 ixgbe_check_for_msg_pf(ixgbe_hw* hw, u16 vf) {
  return TakeEvent(hw, vf, kRequestEvent, &hw->mbx.stats.requests);
}

s32 ixgbe_check_for_ack_pf(ixgbe_hw* hw, u16 vf) {
  return TakeEvent(hw, vf, kAcknowledgeEvent, &hw->mbx.stats.acknowledges);
}

s32 ixgbe_check_for_rst_pf(ixgbe_hw* hw, u16 vf) {
  if (vf >= kVirtualFunctions || !AnySet(hw, kResetEvents[vf / 32], Bit(vf % 32))) return kErrMailbox;
  Write(hw, kResetEventsClear[vf / 32], Bit(vf % 32));
  ++hw->mbx.stats.resets;
  return kSuccess;
}

// The next write of the control register gives the lock back.
s32 ixgbe_obtain_mbx_lock_pf(ixgbe_hw* hw, u16 vf) {
  if (vf >= kVirtualFunctions) return kErrMailbox;
  Write(hw, MailboxControl(vf), kLockedByUs);
  return AnySet(hw, MailboxControl(vf), kLockedByUs) ? kSuccess : kErrMailbox;
}

s32 ixgbe_write_mbx_pf(ixgbe_hw* hw, const u32* msg, u16 size, u16 vf) {
  if (size > kMailboxWords) return kErrMailbox;
  if (const s32 error = ixgbe_obtain_mbx_lock_pf(hw, vf)) return error;
  // Events from before this message must not pass for answers to it.
  ixgbe_check_for_msg_pf(hw, vf);
  ixgbe_check_for_ack_pf(hw, vf);
  for (u16 i = 0; i < size; ++i) Write(hw, MailboxWord(vf, i), msg[i]);
  Write(hw, MailboxControl(vf), kMessageSent);
  ++hw->mbx.stats.sent;
  return kSuccess;
}

s32 ixgbe_read_mbx_pf(ixgbe_hw* hw, u32* msg, u16 size, u16 vf) {
  if (size > kMailboxWords) return kErrMailbox;
  if (const s32 error = ixgbe_obtain_mbx_lock_pf(hw, vf)) return error;
  for (u16 i = 0; i < size; ++i) msg[i] = Read(hw, MailboxWord(vf, i));
  Write(hw, MailboxControl(vf), kAcknowledge);
  ++hw->mbx.stats.received;
  return kSuccess;
}

s32 PollMailbox(ixgbe_hw* hw, s32 (*check)(ixgbe_hw*, u16), u16 id) {
  if (hw->mbx.timeout == 0) return kErrMailbox;
  if (!check) return kSuccess;
  const Microseconds interval{hw->mbx.usec_delay};
  if (NalPoll(hw->mbx.timeout, interval, [&] { return check(hw, id) == kSuccess; })) return kSuccess;
  hw->mbx.timeout = 0;
  return kErrMailbox;
}

s32 ixgbe_poll_for_msg(ixgbe_hw* hw, u16 id) { return PollMailbox(hw, hw->mbx.ops.check_for_msg, id); }
s32 ixgbe_poll_for_ack(ixgbe_hw* hw, u16 id) { return PollMailbox(hw, hw->mbx.ops.check_for_ack, id); }

}  // namespace

s32 ixgbe_init_mbx_params_pf(ixgbe_hw* hw) {
  if (hw->mac.type != MacType::k82599) return kSuccess;
  hw->mbx = {.ops = {.init_params = ixgbe_init_mbx_params_pf,
                     .read = ixgbe_read_mbx_pf,
                     .write = ixgbe_write_mbx_pf,
                     .read_posted = ixgbe_read_posted_mbx,
                     .write_posted = ixgbe_write_posted_mbx,
                     .check_for_msg = ixgbe_check_for_msg_pf,
                     .check_for_ack = ixgbe_check_for_ack_pf,
                     .check_for_rst = ixgbe_check_for_rst_pf},
             .size = kMailboxWords};
  return kSuccess;
}

s32 ixgbe_read_posted_mbx(ixgbe_hw* hw, u32* msg, u16 size, u16 id) {
  if (!hw->mbx.ops.read) return kErrMailbox;
  if (const s32 error = ixgbe_poll_for_msg(hw, id)) return error;
  return hw->mbx.ops.read(hw, msg, size, id);
}

s32 ixgbe_write_posted_mbx(ixgbe_hw* hw, const u32* msg, u16 size, u16 id) {
  if (!hw->mbx.ops.write || hw->mbx.timeout == 0) return kErrMailbox;
  if (const s32 error = hw->mbx.ops.write(hw, msg, size, id)) return error;
  return ixgbe_poll_for_ack(hw, id);
}
