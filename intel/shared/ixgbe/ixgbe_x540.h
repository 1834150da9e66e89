// The X540. Its operations are reached through the tables that ixgbe_init_ops_X540 fills.
#pragma once

#include "intel/shared/ixgbe/ixgbe_type.h"

s32 ixgbe_init_ops_X540(ixgbe_hw* hw);
