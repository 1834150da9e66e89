// The table of operations that a module fills for each adapter that it opens.
//
// The entry point of the same name with "Nal" in front (nalapi.h) carries the contract. It has
// checked the handle and the required pointers before it calls a slot, and for the slots named
// "OnQueue" the queue number. The numbers are the slots' positions.
#pragma once

#include "intel/src/nalflash.h"
#include "intel/src/nalpci.h"
#include "intel/src/nalrecords.h"

// Opens the adapter that `*handle` already names.
using NAL_INITIALIZE_ADAPTER = NAL_STATUS (*)(NAL_DEVICE* device, NAL_ADAPTER_HANDLE* handle, u32 initFlags,
                                              NAL_DEVICE_LOCATION location);

// An operation on an open adapter, written without its first parameter, the handle.
template <typename Result, typename... Parameters>
using NAL_SLOT = Result (*)(NAL_ADAPTER_HANDLE, Parameters...);

// An operation that no module offers and nothing calls. Give it a type when one does.
using NAL_UNUSED_SLOT = void (*)();

struct NAL_ADAPTER_DISPATCH_TABLE {
  NAL_INITIALIZE_ADAPTER InitializeAdapter;  // 0
  NAL_SLOT<NAL_STATUS> ReleaseAdapter;       // 1
  NAL_SLOT<NAL_STATUS> StartAdapter;         // 2
  NAL_SLOT<NAL_STATUS> StopAdapter;          // 3
  NAL_SLOT<NAL_STATUS> ResetAdapter;         // 4
  NAL_UNUSED_SLOT SetIoMode, ToggleAdapterLed;
  NAL_SLOT<u64, u64*> GetRegisterSetAddress;          // 7
  NAL_SLOT<NAL_STATUS, u32, u32*> ReadMacRegister32;  // 8
  NAL_SLOT<NAL_STATUS, u32, u16*> ReadMacRegister16;  // 9
  NAL_SLOT<NAL_STATUS, u32, u8*> ReadMacRegister8;    // 10
  NAL_SLOT<NAL_STATUS, u32, u32> WriteMacRegister32;  // 11
  NAL_SLOT<NAL_STATUS, u32, u16> WriteMacRegister16;  // 12
  NAL_SLOT<NAL_STATUS, u32, u8> WriteMacRegister8;    // 13
  NAL_UNUSED_SLOT GetRegisterSetIoAddress, ReadMsixMemory32, WriteMsixMemory32, GetMsixMemorySize;
  NAL_SLOT<u32> GetPhyAddress;                               // 18
  NAL_SLOT<NAL_STATUS, u32*> GetPhyId;                       // 19
  NAL_SLOT<NAL_STATUS, u32, u16*> ReadPhyRegister16;         // 20
  NAL_SLOT<NAL_STATUS, u32, u32, u16*> ReadPhyRegister16Ex;  // 21
  NAL_SLOT<NAL_STATUS, u32, u16> WritePhyRegister16;         // 22
  NAL_SLOT<NAL_STATUS, u32, u32, u16> WritePhyRegister16Ex;  // 23
  NAL_UNUSED_SLOT GetPhyFirmwareVersion, ReadI2CEeprom8, WriteI2CEeprom8, ReadI2CByte, WriteI2CByte,
      ReadAnalogReg8, WriteAnalogReg8;
  NAL_SLOT<NAL_STATUS, u32> AllocateTransmitResources;  // 31
  NAL_UNUSED_SLOT AllocateTxBlastResources;
  NAL_SLOT<NAL_STATUS, u32> AllocateReceiveResources;  // 33
  NAL_SLOT<NAL_STATUS> FreeTransmitResources;          // 34
  NAL_SLOT<NAL_STATUS> FreeReceiveResources;           // 35
  NAL_UNUSED_SLOT ReleaseReceiveResourcesPerQueue, MoveAndSetupRxResourcesToQueue, DisableRxQueue;
  NAL_SLOT<NAL_STATUS, bool> SetTransmitUnit;                                          // 39
  NAL_SLOT<NAL_STATUS, bool> SetReceiveUnit;                                           // 40
  NAL_SLOT<NAL_STATUS, bool> SetInterrupts;                                            // 41
  NAL_SLOT<NAL_STATUS, u32, const u8*, u32, u32*> TransmitDataOnQueue;                 // 42
  NAL_SLOT<NAL_STATUS, u32, const u8*, u32, u32, u32*> TransmitDataOnQueueAndConfirm;  // 43
  NAL_SLOT<NAL_STATUS, u32, const u8*, u32, u32, u32*, const NAL_GENERIC_DESCRIPTOR*>
      TransmitDataAndDescOnQueueAndConfirm;                                                             // 44
  NAL_SLOT<NAL_STATUS, u32, const NAL_GENERIC_DESCRIPTOR*> TransmitDescriptorOnQueue;                   // 45
  NAL_SLOT<NAL_STATUS, u32, u8*, u32*, u32*> ReceiveDataOnQueue;                                        // 46
  NAL_SLOT<NAL_STATUS, u32, u8*, u32*, u32*, NAL_GENERIC_DESCRIPTOR*> ReceiveDataAndDescriptorOnQueue;  // 47
  NAL_SLOT<NAL_STATUS, u32, u32*> GetTransmitResourceCountOnQueue;                                      // 48
  NAL_SLOT<NAL_STATUS, u32, u32*> GetReceiveResourceCountOnQueue;                                       // 49
  NAL_SLOT<NAL_STATUS, u32, const u8*, u32, u32*, const NAL_GENERIC_DESCRIPTOR*>
      TransmitDataAndDescriptorOnQueue;                           // 50
  NAL_SLOT<NAL_STATUS, NAL_DESCRIPTOR_TYPE> SetRxDescriptorType;  // 51
  NAL_SLOT<NAL_STATUS, NAL_DESCRIPTOR_TYPE> SetTxDescriptorType;  // 52
  NAL_SLOT<NAL_DESCRIPTOR_TYPE> GetRxDescriptorType;              // 53
  NAL_UNUSED_SLOT GetTxDescriptorType, SetResourceCalculationMethod, GetSupportedResourceMethods;
  NAL_SLOT<NAL_STATUS, NAL_LINK_SETTINGS*, NAL_LINK_STATE*> ResetLink;  // 57
  NAL_SLOT<NAL_STATUS, NAL_LINK_STATE*> GetLinkState;                   // 58
  NAL_SLOT<NAL_STATUS, NAL_LINK_SETTINGS*> GetLinkSettings;             // 59
  NAL_UNUSED_SLOT GetFlowControlPauseTime, SetFlowControlPauseTime;
  NAL_SLOT<NAL_STATUS, u32*> GetLinkCapabilities;      // 62
  NAL_SLOT<bool> HasLinkChanged;                       // 63
  NAL_SLOT<NAL_STATUS, u8*> ReadAdapterMacAddress;     // 64
  NAL_SLOT<NAL_STATUS, u32*> GetEepromSize;            // 65
  NAL_SLOT<NAL_STATUS, u16*> CalculateEepromSizeWord;  // 66
  NAL_UNUSED_SLOT UpdateEepromSizeWord;
  NAL_SLOT<NAL_STATUS> VerifyEepromSizeWord;  // 68
  NAL_UNUSED_SLOT IsEepromSizeWordReadOnly;
  NAL_SLOT<NAL_STATUS, u32, u16*> ReadEeprom16;        // 70
  NAL_SLOT<NAL_STATUS, u32, u16> WriteEeprom16;        // 71
  NAL_SLOT<NAL_STATUS> UpdateEepromChecksum;           // 72
  NAL_SLOT<NAL_STATUS, u16*> CalculateEepromChecksum;  // 73
  NAL_UNUSED_SLOT ManageabilityCrcs, GetAsfEepromSupport, WriteEepromImage, WriteEepromImageToBuffer;
  NAL_SLOT<NAL_STATUS> ManuallyDetectEeprom;  // 78
  NAL_UNUSED_SLOT EraseEepromImage, GetFlashAddress;
  NAL_SLOT<NAL_STATUS, u32*> GetFlashSize;  // 81
  NAL_UNUSED_SLOT GetFlashChipId, GetFlashChipIdString;
  NAL_SLOT<NAL_STATUS, NAL_FLASH_INFO*> GetFlashInfoStructure;  // 84
  NAL_UNUSED_SLOT ReadFlash32, ReadFlash16;
  NAL_SLOT<NAL_STATUS, u32, u8*> ReadFlash8;  // 87
  NAL_SLOT<NAL_STATUS> FlashWriteEnable;      // 88
  NAL_SLOT<NAL_STATUS> FlashWriteDisable;     // 89
  NAL_UNUSED_SLOT WriteFlash32, WriteFlash16;
  NAL_SLOT<NAL_STATUS, u32, u8> WriteFlash8;  // 92
  NAL_UNUSED_SLOT EraseFlashImage, EraseFlashRegion, WriteFlashImage, GetFlashWritePercentage,
      SelectFlashChip, Reserved98, Reserved99, Reserved100;
  NAL_SLOT<NAL_STATUS, void*, u32> GetAdapterStatistics;  // 101
  NAL_SLOT<NAL_STATUS> ClearAdapterStatistics;            // 102
  NAL_SLOT<NAL_STATUS, bool, bool> UpdateTxRxStatistics;  // 103
  NAL_SLOT<u32> GetHwStatFailures;                        // 104
  NAL_UNUSED_SLOT IsDeviceDriverLoaded, UnloadDeviceDriver, ReloadDeviceDriver;
  NAL_SLOT<u32> GetMediaType;  // 108
  NAL_UNUSED_SLOT GetSupportedPhysicalLayerType, GetRxControlStructure;
  NAL_SLOT<NAL_STATUS, u32, void*> GetRxControlStructureForQueue;  // 111
  NAL_UNUSED_SLOT GetTxControlStructure, GetTxControlStructureForQueue, GetCurrentTxHwBuffer,
      GetCurrentRxHwBuffer, GiveCurrentRxResourceBackToHw;
  NAL_SLOT<NAL_STATUS, u32> SetCurrentTxQueue;   // 117
  NAL_SLOT<NAL_STATUS, u32> SetCurrentRxQueue;   // 118
  NAL_SLOT<NAL_STATUS> EnableTxRoundRobinQueue;  // 119
  NAL_SLOT<u32> GetCurrentTxQueue;               // 120
  NAL_SLOT<u32> GetCurrentRxQueue;               // 121
  NAL_SLOT<u32> GetTxQueueCount;                 // 122
  NAL_SLOT<u32> GetRxQueueCount;                 // 123
  NAL_SLOT<u32, u32> GetFilterCount;             // 124
  NAL_SLOT<bool, u32, bool> IsQueueEnabled;      // 125
  NAL_UNUSED_SLOT GetTxResourceAllocationAmount, GetRxResourceAllocationAmount, BlinkAdapterLed, LoadPackets,
      LoadBlastPacket, TransmitPackets, BlastTransmitPackets, SetRarEntry;
  NAL_SLOT<NAL_STATUS, u32, u8*, u64*, bool*> GetRarEntry;  // 134
  NAL_UNUSED_SLOT Reserved135, Reserved136, Reserved137;
  NAL_SLOT<void, u32> InitAdapterFunctions;  // 138
  NAL_UNUSED_SLOT SetPhyDevice, SetPhyAddress, GetConfigurationByteMap, SetConfigurationByteMap;
  NAL_SLOT<u32> GetFifoSize;                   // 143
  NAL_SLOT<u32> GetMaxPacketSize;              // 144
  NAL_SLOT<NAL_STATUS, u32, u32*> ReadFifo32;  // 145
  NAL_SLOT<NAL_STATUS, u32, u32> WriteFifo32;  // 146
  NAL_UNUSED_SLOT GetFifoRange;
  NAL_SLOT<NAL_STATUS, u32*, u64*, u32*, u32*, bool*> GetMsiXCapabilities;  // 148
  NAL_SLOT<NAL_STATUS, u32*, bool*> GetMsiCapabilities;                     // 149
  NAL_UNUSED_SLOT GetUltData;
  NAL_SLOT<NAL_STATUS> InitializeOffloadCapabilities;  // 151
  NAL_SLOT<NAL_STATUS, u32> SetOffloadMode;            // 152
  NAL_SLOT<bool, u32> IsVlanIdEnabled;                 // 153
  NAL_UNUSED_SLOT SetupVlanFiltering, SetHwMacAddressPacketClassification, SetHwDceArbiterConfiguration;
  NAL_SLOT<u32> GetAdapterMsiXInterruptMask;  // 157
  NAL_SLOT<u32> GetNumberOfRarEntries;        // 158
  NAL_UNUSED_SLOT IsLinkSecCapable;
  NAL_SLOT<u32> GetIpSecMaxSecurityAssociations;  // 160
  NAL_UNUSED_SLOT IsRscCapable, GetUsedSaCount, EnableVirtualDevices, ScanForEnabledVirtualDevices,
      SendVirtualMail, ReceiveVirtualMail, GetAdapterFamily, SetStoreBadPacket, GetVfDeviceCount,
      SetLineLoopback, EnableEth2FilterRx, UpdatePacketContextInfo, GetDescriptorCacheSize,
      GetDescriptorCacheRange, ReadDescriptorCache32;
  NAL_SLOT<NAL_STATUS, u32, u32*> GetTransmitDescriptorCountOnQueue;  // 176
  NAL_SLOT<NAL_STATUS, u32*, u32*, bool*> GetNoOfVmdqPoolsSupported;  // 177
  NAL_UNUSED_SLOT CheckValidTimeStamp, SetPromiscuousMode, SetMacAddress, StartInterruptThrottleTimer,
      GetNoOfVfsSupported, GetRssHwSpecs, SetupRss, GetQueueFromRDTable;
  NAL_SLOT<bool, const u8*, u32> CheckMacAdrForQueue;  // 186
  NAL_UNUSED_SLOT GetLinkMode, SetLinkMode, GetSupportedLinkModes, EnableRxFcoeFiltering,
      ReadMacAddressFromEeprom, WriteMacAddressToEeprom;
  NAL_SLOT<NAL_STATUS, u32, u32> WriteIndexedMacRegister32;  // 193
  NAL_SLOT<NAL_STATUS, u32, u32*> ReadIndexedMacRegister32;  // 194
  NAL_UNUSED_SLOT GetEepromVersion, IsEepromWordPointer, TimesyncGetSystemTime, TimesyncGetTxPacketTimestamp,
      TimesyncGetRxPacketTimestamp, TimesyncClearTxPacketTimestamp, TimesyncClearRxPacketTimestamp,
      TimesyncGetRxSequenceId, TimesyncAdjustForClockRateError, TimesyncIncrementTargetTimeClock,
      TimesyncWriteTimeAdjustment;
};
static_assert(sizeof(NAL_ADAPTER_DISPATCH_TABLE) == 206 * sizeof(NAL_UNUSED_SLOT));
