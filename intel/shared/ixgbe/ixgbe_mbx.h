// The mailboxes between the 82599 and its virtual functions. Every failure is kErrMailbox, and
// sizes are in 32-bit words.
#pragma once

#include "intel/shared/ixgbe/ixgbe_type.h"

// Fills the mailbox table of an 82599 physical function; does nothing on any other controller.
// Its operations refuse a virtual function above 63 and a message longer than the mailbox.
s32 ixgbe_init_mbx_params_pf(ixgbe_hw* hw);

// Wait for the other side for mbx.timeout polls. Running out of time sets mbx.timeout to 0, which
// makes every later posted operation fail at once.
s32 ixgbe_read_posted_mbx(ixgbe_hw* hw, u32* msg, u16 size, u16 id);
s32 ixgbe_write_posted_mbx(ixgbe_hw* hw, const u32* msg, u16 size, u16 id);
