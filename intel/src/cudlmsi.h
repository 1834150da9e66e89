// The test of message-signalled interrupts, and the pages and capabilities that it works with.
#pragma once

#include "intel/src/cudlnode.h"

// Reads the adapter's MSI and MSI-X capabilities into the node and gives each that it has a page.
NAL_STATUS CudlSetExtendedInterruptCapabilities(_ADAPTER_LIST* node);
// Frees those pages and the vector records.
void _CudlFreeExtendedInterruptResources(_ADAPTER_LIST* node);

enum class CUDL_INTERRUPT_TYPE { kMsi, kMsiX };

// With `enable`: turns `type` on and the other off, and saves both control words. Without: restores
// those that are not 0. Either pointer may be null. Always 0.
NAL_STATUS _CudlGenericSetMsiTypeInterrupts(_ADAPTER_LIST* node, CUDL_INTERRUPT_TYPE type, bool enable,
                                            u32* savedMsi, u32* savedMsiX);

// Fires each bit of `causes` and expects it in the cause register and a message in the node's
// MsiMessagePage; configuration space is as before afterwards. 0 or InterruptTestFailed, which a node
// without the page, an unreadable capability and a cause register that reads all ones also give.
NAL_STATUS _CudlGenericTestMsiInterrupts(_ADAPTER_LIST* node, u32 causeRead, u32 causeSet, u32 maskClear,
                                         u32 maskSet, u32 causes);
