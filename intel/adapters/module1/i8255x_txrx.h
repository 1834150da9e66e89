// The data path of a 10/100 adapter: the command unit, the receive unit, interrupts and statistics.
// There is one queue each way, so `queue` is ignored; so are the flags of a frame that is sent.
#pragma once

#include <span>

#include "intel/adapters/module1/i8255x_i.h"

// Waits for the controller to take the previous command (TimeoutError), then gives it this one.
NAL_STATUS _NalI8255xCsrIssueCommand(NAL_ADAPTER_HANDLE adapter, i8255x::Command command, u32 pointer = 0);
// As in i8255x::unit_status.
u8 _NalI8255xGetCommandUnitStatus(NAL_ADAPTER_HANDLE adapter);
u8 _NalI8255xGetReceiveUnitStatus(NAL_ADAPTER_HANDLE adapter);

NAL_STATUS NalI8255xSetInterrupts(NAL_ADAPTER_HANDLE adapter, bool enable);
// False for an adapter that reads all ones.
bool NalI8255xHasInterruptOccurred(NAL_ADAPTER_HANDLE adapter);

// The command unit. It runs each block as it is issued, and suspends itself there.

// A ring takes the place of an earlier one; the unit must not be running.
NAL_STATUS NalI8255xAllocateTransmitResources(NAL_ADAPTER_HANDLE adapter, u32 count);
NAL_STATUS NalI8255xFreeTransmitResources(NAL_ADAPTER_HANDLE adapter);
void _NalI8255xSetupTransmitStructures(NAL_ADAPTER_HANDLE adapter);
void _NalI8255xSetConfigDefaults(NAL_ADAPTER_HANDLE adapter);
void _NalI8255xDebugPrintConfigByteMap(NAL_ADAPTER_HANDLE adapter);

// Starts the unit, which must be idle; ResourceUnavailable without a ring.
NAL_STATUS _NalI8255xIssueFirstCb(NAL_ADAPTER_HANDLE adapter);
NAL_STATUS NalI8255xSetTransmitUnit(NAL_ADAPTER_HANDLE adapter, bool enable);

// Makes a command of an empty block. The block is issued whatever the status.
using NAL_I8255X_CB_FILLER = NAL_STATUS (*)(NAL_ADAPTER_HANDLE adapter, i8255x::CommandBlock& block,
                                            std::span<const u8> argument);
// Sends ConfigByteMap; takes no argument.
NAL_STATUS _NalI8255xSetupConfigureCb(NAL_ADAPTER_HANDLE adapter, i8255x::CommandBlock& block,
                                      std::span<const u8> argument);
NAL_STATUS _NalI8255xSetupMacAddress(NAL_ADAPTER_HANDLE adapter, i8255x::CommandBlock& block,
                                     std::span<const u8> address);
// Issues one block and does not wait for it. AdapterStartRequired, ResourceUnavailable, the
// filler's status or TimeoutError.
NAL_STATUS _NalI8255xExecuteCb(NAL_ADAPTER_HANDLE adapter, std::span<const u8> argument,
                               NAL_I8255X_CB_FILLER filler);

// Of a longer frame the first kMaxFrameSize bytes are sent, and the status is PacketTooLarge.
NAL_STATUS _NalI8255xTransmitDataOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, const u8* data, u32 length,
                                         u32* flags);
NAL_STATUS _NalI8255xTransmitDataOnQueueAndConfirm(NAL_ADAPTER_HANDLE adapter, u32 queue, const u8* data,
                                                   u32 length, u32 tries, u32* flags);
// Reclaims the blocks that the controller has finished, and counts the free ones.
NAL_STATUS _NalI8255xGetTransmitResourceCountOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, u32* count);

// The receive unit. It stops when the ring is full; receiving and counting start it again.

NAL_STATUS NalI8255xAllocateReceiveResources(NAL_ADAPTER_HANDLE adapter, u32 count);
NAL_STATUS NalI8255xFreeReceiveResources(NAL_ADAPTER_HANDLE adapter);
void _NalI8255xSetupReceiveStructures(NAL_ADAPTER_HANDLE adapter);
// AdapterStartRequired when the unit does not follow.
NAL_STATUS NalI8255xSetReceiveUnit(NAL_ADAPTER_HANDLE adapter, bool enable);
// NoReceivePending when no frame waits. What does not fit into `buffer` is lost. A frame that the
// controller has not closed properly is delivered with HardwareFailure.
NAL_STATUS _NalI8255xReceiveDataOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, u8* buffer, u32* length,
                                        u32* flags);
NAL_STATUS _NalI8255xGetReceiveResourceCountOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, u32* count);

// Statistics. Collecting them takes 20 ms, and needs a started adapter (AdapterStartRequired) and
// the area (ResourceUnavailable).

NAL_STATUS _NalI8255xAllocateStatisticsArea(NAL_ADAPTER_HANDLE adapter);
void _NalI8255xFreeStatisticsArea(NAL_ADAPTER_HANDLE adapter);
// Tells the controller where the area is, if there is one.
void _NalI8255xLoadStatisticsAddress(NAL_ADAPTER_HANDLE adapter);
// Copies NAL_I8255X_STATISTICS, also when nothing new could be collected.
NAL_STATUS NalI8255xGetAdapterStatistics(NAL_ADAPTER_HANDLE adapter, void* buffer, u32 size);
NAL_STATUS NalI8255xClearAdapterStatistics(NAL_ADAPTER_HANDLE adapter);
// Collects every counter, whichever are asked for.
NAL_STATUS NalI8255xUpdateTxRxStatistics(NAL_ADAPTER_HANDLE adapter, bool transmit, bool receive);
u32 _NalI8255xGetHwStatFailures(NAL_ADAPTER_HANDLE adapter);
