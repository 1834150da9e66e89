// The adapter's interrupt masks.
#pragma once

#include "intel/src/nal.h"

// Every cause at once. Disabling also drops the causes that are pending.
NAL_STATUS _NalIxgbeSetInterrupts(NAL_ADAPTER_HANDLE adapter, bool enable);
u32 _NalIxgbeGetAdapterMsiXInterruptMask(NAL_ADAPTER_HANDLE adapter);
