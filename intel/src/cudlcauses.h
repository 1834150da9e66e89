// The test of an adapter's interrupt causes. They all stay masked, so the system sees none of them.
#pragma once

#include "intel/src/naladapter.h"

// The offsets of a family's registers. Reading the causes clears them.
struct CUDL_CAUSE_REGISTERS {
  u32 Causes;
  u32 CauseSet;
  u32 MaskClear;
};

// Masks every cause and clears the pending ones.
void _CudlMaskAndClearCauses(NAL_ADAPTER_HANDLE adapter, const CUDL_CAUSE_REGISTERS& registers);

// Raises each bit of `causes` in turn; false at the first that does not show. Leaves none pending.
bool _CudlCausesLatch(NAL_ADAPTER_HANDLE adapter, const CUDL_CAUSE_REGISTERS& registers, u32 causes);
