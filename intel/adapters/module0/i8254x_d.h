// The diagnostics of the gigabit family. Each fills the node's slot of that purpose, and is reached
// through the entry in cudlapi.h.
#pragma once

#include "intel/src/cudl.h"

// Registers (i8254x_d_registers.cpp). On copper both go on to the PHY: PhyRegisterTestFailed when it
// does not come out of a reset as it should, PhyWriteFailed when it keeps no write.

// With patterns. `failingRegister`, unless null, gets the first register that failed, or all ones.
NAL_STATUS _CudlI8254xTestAdapterRegisters(_ADAPTER_LIST* node, u32* failingRegister, u32* cancel);
// By the values after a reset; leaves `failingRegister` alone.
NAL_STATUS _CudlI82575TestAdapterRegisters(_ADAPTER_LIST* node, u32* failingRegister, u32* cancel);

// Interrupts (i8254x_d_interrupt.cpp): every cause must show in ICR, and then as a message too.
NAL_STATUS _CudlI8254xTestAdapterInterrupt(_ADAPTER_LIST* node);

// EEPROM (i8254x_d_eeprom.cpp): EepromTestFailed or EepromUnconfigured. On the chipset controllers a
// good NVM is also written: one word is changed, committed, and put back.
NAL_STATUS _CudlI8254xTestEeprom(_ADAPTER_LIST* node);

// The chipset's flash (i8254x_d_chipset_flash.cpp): whether the BIOS has told the chipset the right way
// to erase it. 0, also when that cannot be found out, or IchFlashConfigurationError.
NAL_STATUS _CudlValidateIchNvmConfig(_ADAPTER_LIST* node);

// Internal loopbacks (i8254x_d_loopback.cpp)

// Start the adapter, run CudlFuncLoopback in the loopback `mode` (or the MAC, PHY or transceiver
// loopback) with `settings`, or for null the adapter's own, then go back to the normal link and stop.
NAL_STATUS _CudlI8254xTestLoopback(_ADAPTER_LIST* node, CUDL_TXRX_PARAMETERS* params,
                                   NAL_LINK_SETTINGS* settings, u16 dataLength, const u8* data, u32* cancel,
                                   u32 mode);
NAL_STATUS _CudlI8254xTestMacLoopback(_ADAPTER_LIST* node, CUDL_TXRX_PARAMETERS* params,
                                      NAL_LINK_SETTINGS* settings, u16 dataLength, const u8* data,
                                      u32* cancel);
NAL_STATUS _CudlI8254xTestPhyLoopback(_ADAPTER_LIST* node, CUDL_TXRX_PARAMETERS* params,
                                      NAL_LINK_SETTINGS* settings, u16 dataLength, const u8* data,
                                      u32* cancel);
NAL_STATUS _CudlI8254xTestTransceiverLoopback(_ADAPTER_LIST* node, CUDL_TXRX_PARAMETERS* params,
                                              NAL_LINK_SETTINGS* settings, u16 dataLength, const u8* data,
                                              u32* cancel);

// Enters the mode of `settings` and moves the frames, restarting the adapter when some go missing.
NAL_STATUS _CudlI8254xLoopback(_ADAPTER_LIST* node, CUDL_TXRX_PARAMETERS* params, NAL_LINK_SETTINGS* settings,
                               u16 dataLength, const u8* data, u32* cancel);
// 50,000 random frames; from the 82541 on twice, the PCH aside.
NAL_STATUS _CudlI8254xPreconfiguredLoopbackTest(_ADAPTER_LIST* node, bool phy, u32* cancel);

// External loopback (i8254x_d_external.cpp)

// LoopbackFailed without `counts`, 1 when all three are 0. Before the 82541 gigabit is left out.
NAL_STATUS _CudlI8254xExternalLoopbackTest(_ADAPTER_LIST* node, const u32* counts, char* text, u32* cancel);
