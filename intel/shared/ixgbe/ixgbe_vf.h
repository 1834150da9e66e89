// The 82599 virtual function. It has few operations, and no mailbox is installed for it: its reset
// gives kErrNoResetAnswer and its address cannot be set.
#pragma once

#include "intel/shared/ixgbe/ixgbe_type.h"

s32 ixgbe_init_ops_vf(ixgbe_hw* hw);

// Where a virtual function finds a register. It uses the offsets as they are.
constexpr u32 ixgbe_virt_get_mac_register_offset(u32 offset) { return offset; }
