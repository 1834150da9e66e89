// The mailbox protocol: posted transfers, the virtual function's side, the physical function's side.
#include "intel/shared/e1000/mailbox.h"

#include "intel/shared/e1000/api.h"
#include "intel/shared/e1000/steps.h"

using namespace e1000;

namespace {

// Passes messages between a physical function and its virtual functions through a shared buffer. A
// sender or reader claims the buffer, copies the words, then writes a control bit that signals the
// other side. The parameter initializers install either side's versions in mbx.ops; the posted
// operations work through those slots and so serve both sides. They share mbx.timeout, where 0
// means that posted operations are off.
constexpr u16 kMailboxWords = 16;

s32 e1000_null_mbx_transact(e1000_hw*, u32*, u16, u16) { return E1000_SUCCESS; }
// Success from a check means that the flag was seen, so a poll on this one does not wait.
s32 e1000_null_mbx_check_for_flag(e1000_hw*, u16) { return E1000_SUCCESS; }

s32 Require(bool condition) { return condition ? E1000_SUCCESS : E1000_ERR_MBX; }

// Counts only successes and hands the result on unchanged, so a check can be counted in its return
// statement.
s32 Count(s32 result, u32& counter) {
  if (result == E1000_SUCCESS) ++counter;
  return result;
}

// Posted transfers.

s32 PollMailbox(e1000_hw* hw, s32 (*check)(e1000_hw*, u16), u16 id) {
  E1000_TRY(Require(hw->mbx.timeout != 0));
  // With no check installed there is nothing to wait for, and that counts as success.
  if (!check) return E1000_SUCCESS;
  if (NalPoll(hw->mbx.timeout, Microseconds{hw->mbx.usec_delay},
              [&] { return check(hw, id) == E1000_SUCCESS; })) {
    return E1000_SUCCESS;
  }
  // Later posted operations then fail at once instead of each waiting the full time for a side
  // that does not answer.
  hw->mbx.timeout = 0;
  return E1000_ERR_MBX;
}

s32 e1000_poll_for_msg(e1000_hw* hw, u16 id) { return PollMailbox(hw, hw->mbx.ops.check_for_msg, id); }
s32 e1000_poll_for_ack(e1000_hw* hw, u16 id) { return PollMailbox(hw, hw->mbx.ops.check_for_ack, id); }

s32 e1000_read_posted_mbx(e1000_hw* hw, u32* msg, u16 size, u16 id) {
  E1000_TRY(Require(hw->mbx.ops.read_mbx));
  // Reading before the other side has signalled would copy whatever the buffer held from earlier.
  E1000_TRY(e1000_poll_for_msg(hw, id));
  return hw->mbx.ops.read_mbx(hw, msg, size, id);
}

s32 e1000_write_posted_mbx(e1000_hw* hw, u32* msg, u16 size, u16 id) {
  // The timeout is tested before the write as well as in the poll; otherwise a switched-off
  // mailbox would still send the message and fail only afterwards.
  E1000_TRY(Require(hw->mbx.ops.write_mbx && hw->mbx.timeout != 0));
  E1000_TRY(hw->mbx.ops.write_mbx(hw, msg, size, id));
  // An error from here means the message was sent but no acknowledgement was seen, so sending it
  // again may deliver it twice.
  return e1000_poll_for_ack(hw, id);
}

// The buffer, while this side owns it. A virtual function sees its own as number 0.

void ReadBuffer(e1000_hw* hw, u32* msg, u16 size, u16 vf) {
  // Each function's buffer is 16 words long: word 3 of function 2 is element 2 * 16 + 3 = 35. A
  // size above 16 would run into the next function's words, so callers must stay within it.
  for (u32 i = 0; i < size; ++i) msg[i] = E1000_READ_REG(hw, reg::VMBMEM, vf * kMailboxWords + i);
  ++hw->mbx.stats.msgs_rx;
}

void WriteBuffer(e1000_hw* hw, const u32* msg, u16 size, u16 vf) {
  // Whatever the other side signalled so far was about the old contents.
  hw->mbx.ops.check_for_msg(hw, vf);
  // Both checks are called to consume their flags, and their results are ignored. An old
  // acknowledgement left set would end the wait in e1000_write_posted_mbx before the new message
  // was read. Flags found here still add to the statistics.
  hw->mbx.ops.check_for_ack(hw, vf);
  for (u32 i = 0; i < size; ++i) E1000_WRITE_REG_ARRAY(hw, reg::VMBMEM, vf * kMailboxWords + i, msg[i]);
  ++hw->mbx.stats.msgs_tx;
}

// The virtual function's side.

u32 e1000_read_v2p_mailbox(e1000_hw* hw) {
  // Reading this register clears some of its bits, so those are saved and merged into the next
  // read. Without that, a check for an acknowledgement would lose a message flag that arrived with
  // it. Read the register only through this function.
  const u32 value = E1000_READ_REG(hw, reg::V2PMAILBOX) | hw->dev_spec.vf.v2p_mailbox;
  hw->dev_spec.vf.v2p_mailbox = value & v2pmailbox::kClearedByRead;
  return value;
}

s32 e1000_check_for_bit_vf(e1000_hw* hw, u32 mask) {
  const u32 value = e1000_read_v2p_mailbox(hw);
  // Only the bits asked for are consumed; other saved events wait for their own check.
  hw->dev_spec.vf.v2p_mailbox &= ~mask;
  return Require(value & mask);
}

s32 e1000_check_for_msg_vf(e1000_hw* hw, u16) {
  return Count(e1000_check_for_bit_vf(hw, v2pmailbox::kPfSent), hw->mbx.stats.reqs);
}

s32 e1000_check_for_ack_vf(e1000_hw* hw, u16) {
  return Count(e1000_check_for_bit_vf(hw, v2pmailbox::kPfAcknowledged), hw->mbx.stats.acks);
}

s32 e1000_check_for_rst_vf(e1000_hw* hw, u16) {
  // Either bit counts as a reset, and both are consumed together, so seeing both at once adds one
  // to the count.
  return Count(e1000_check_for_bit_vf(hw, v2pmailbox::kResetInProgress | v2pmailbox::kResetDone),
               hw->mbx.stats.rsts);
}

s32 e1000_obtain_mbx_lock_vf(e1000_hw* hw) {
  E1000_WRITE_REG(hw, reg::V2PMAILBOX, v2pmailbox::kVfOwnsBuffer);
  // The claim may be refused, which shows as the bit reading back clear. The read goes through the
  // helper so that events it clears are kept.
  return Require(e1000_read_v2p_mailbox(hw) & v2pmailbox::kVfOwnsBuffer);
}

s32 e1000_write_mbx_vf(e1000_hw* hw, u32* msg, u16 size, u16) {
  E1000_TRY(e1000_obtain_mbx_lock_vf(hw));
  WriteBuffer(hw, msg, size, 0);
  // The value written lacks kVfOwnsBuffer, so this one write both signals the message and gives up
  // the buffer. It must come after the copy.
  E1000_WRITE_REG(hw, reg::V2PMAILBOX, v2pmailbox::kRequest);
  return E1000_SUCCESS;
}

s32 e1000_read_mbx_vf(e1000_hw* hw, u32* msg, u16 size, u16) {
  E1000_TRY(e1000_obtain_mbx_lock_vf(hw));
  ReadBuffer(hw, msg, size, 0);
  // Acknowledge only after copying: it lets the other side's posted write finish, and that side
  // may then refill the buffer.
  E1000_WRITE_REG(hw, reg::V2PMAILBOX, v2pmailbox::kAcknowledge);
  return E1000_SUCCESS;
}

// The physical function's side.

// For the registers whose bits are cleared by writing them.
s32 ConsumeEvent(e1000_hw* hw, u32 offset, u32 mask) {
  E1000_TRY(Require(AnySet(hw, offset, mask)));
  // Writes back only the bits being consumed, so events pending for other functions stay set.
  E1000_WRITE_REG(hw, offset, mask);
  return E1000_SUCCESS;
}

s32 e1000_check_for_bit_pf(e1000_hw* hw, u32 mask) { return ConsumeEvent(hw, reg::MBVFICR, mask); }

s32 e1000_check_for_msg_pf(e1000_hw* hw, u16 vf) {
  // Each function has its own bit, counted up from function 0's: function 3 uses kVf0Sent << 3.
  return Count(e1000_check_for_bit_pf(hw, mbvficr::kVf0Sent << vf), hw->mbx.stats.reqs);
}

s32 e1000_check_for_ack_pf(e1000_hw* hw, u16 vf) {
  return Count(e1000_check_for_bit_pf(hw, mbvficr::kVf0Acknowledged << vf), hw->mbx.stats.acks);
}

s32 e1000_check_for_rst_pf(e1000_hw* hw, u16 vf) {
  return Count(ConsumeEvent(hw, reg::VFLRE, Bit(vf)), hw->mbx.stats.rsts);
}

s32 e1000_obtain_mbx_lock_pf(e1000_hw* hw, u16 vf) {
  E1000_WRITE_REG_ARRAY(hw, reg::P2VMAILBOX, vf, p2vmailbox::kPfOwnsBuffer);
  return Require(E1000_READ_REG(hw, reg::P2VMAILBOX, vf) & p2vmailbox::kPfOwnsBuffer);
}

s32 e1000_write_mbx_pf(e1000_hw* hw, u32* msg, u16 size, u16 vf) {
  E1000_TRY(e1000_obtain_mbx_lock_pf(hw, vf));
  WriteBuffer(hw, msg, size, vf);
  E1000_WRITE_REG_ARRAY(hw, reg::P2VMAILBOX, vf, p2vmailbox::kSent);
  return E1000_SUCCESS;
}

s32 e1000_read_mbx_pf(e1000_hw* hw, u32* msg, u16 size, u16 vf) {
  E1000_TRY(e1000_obtain_mbx_lock_pf(hw, vf));
  ReadBuffer(hw, msg, size, vf);
  E1000_WRITE_REG_ARRAY(hw, reg::P2VMAILBOX, vf, p2vmailbox::kAcknowledge);
  return E1000_SUCCESS;
}

void StartAfresh(e1000_mbx_info& mbx, u32 usec_delay) {
  mbx.timeout = 0;
  mbx.usec_delay = usec_delay;
  mbx.size = kMailboxWords;
  mbx.stats = {};
}

}  // namespace

void e1000_init_mbx_ops_generic(e1000_hw* hw) {
  // This replaces the whole table, so a slot not named here becomes null. Call it before the
  // parameter initializers: they replace the read, the write and the three checks, and rely on the
  // posted pair set here.
  hw->mbx.ops = {
      .init_mbx_params = e1000_null_ops_generic,
      .read_mbx = e1000_null_mbx_transact,
      .write_mbx = e1000_null_mbx_transact,
      .read_posted_mbx = e1000_read_posted_mbx,
      .write_posted_mbx = e1000_write_posted_mbx,
      .check_for_msg = e1000_null_mbx_check_for_flag,
      .check_for_ack = e1000_null_mbx_check_for_flag,
      .check_for_rst = e1000_null_mbx_check_for_flag,
  };
}

s32 e1000_init_mbx_params_vf(e1000_hw* hw) {
  StartAfresh(hw->mbx, 500);
  hw->mbx.ops.read_mbx = e1000_read_mbx_vf;
  hw->mbx.ops.write_mbx = e1000_write_mbx_vf;
  hw->mbx.ops.check_for_msg = e1000_check_for_msg_vf;
  hw->mbx.ops.check_for_ack = e1000_check_for_ack_vf;
  hw->mbx.ops.check_for_rst = e1000_check_for_rst_vf;
  return E1000_SUCCESS;
}

s32 e1000_init_mbx_params_pf(e1000_hw* hw) {
  // Succeeds without touching the table or the timeout, so other controllers keep the operations
  // they had.
  if (hw->mac.type != e1000_82576) return E1000_SUCCESS;
  StartAfresh(hw->mbx, 0);
  hw->mbx.ops.read_mbx = e1000_read_mbx_pf;
  hw->mbx.ops.write_mbx = e1000_write_mbx_pf;
  hw->mbx.ops.check_for_msg = e1000_check_for_msg_pf;
  hw->mbx.ops.check_for_ack = e1000_check_for_ack_pf;
  hw->mbx.ops.check_for_rst = e1000_check_for_rst_pf;
  return E1000_SUCCESS;
}
