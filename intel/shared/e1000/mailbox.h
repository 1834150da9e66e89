// The mailbox between an 82576 and each of its virtual functions, from either side.
//
// The operations are reached through mbx.ops, and fail with E1000_ERR_MBX. A posted operation also
// waits for the other side; once one has timed out, all fail until mbx.timeout is set again.
#pragma once

#include "intel/shared/e1000/hw.h"

// Fills the mailbox table for a controller that has none.
void e1000_init_mbx_ops_generic(e1000_hw* hw);

// Both start with posted operations switched off. The second leaves anything but an 82576 alone.
s32 e1000_init_mbx_params_vf(e1000_hw* hw);
s32 e1000_init_mbx_params_pf(e1000_hw* hw);
