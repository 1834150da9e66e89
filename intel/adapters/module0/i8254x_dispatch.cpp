// Which operation of the gigabit module fills which slot, for which controllers.
#include "intel/adapters/module0/i8254x_eeprom.h"
#include "intel/adapters/module0/i8254x_fifo.h"
#include "intel/adapters/module0/i8254x_filters.h"
#include "intel/adapters/module0/i8254x_flash.h"
#include "intel/adapters/module0/i8254x_i.h"
#include "intel/adapters/module0/i8254x_link.h"
#include "intel/adapters/module0/i8254x_offload.h"
#include "intel/adapters/module0/i8254x_registers.h"
#include "intel/adapters/module0/i8254x_stats.h"
#include "intel/adapters/module0/i8254x_txrx.h"

using namespace i8254x;

namespace {

using Table = NAL_ADAPTER_DISPATCH_TABLE;

void FillLifeCycle(Table& table) {
  table.InitializeAdapter = NalI8254xInitializeAdapter;
  table.InitAdapterFunctions = _NalI8254xInitAdapterFunctions;
  table.ReleaseAdapter = NalI8254xReleaseAdapter;
  table.StartAdapter = NalI8254xStartAdapter;
  table.StopAdapter = NalI8254xStopAdapter;
  table.ResetAdapter = NalI8254xResetAdapter;
}

void FillRegisters(Table& table, bool throughPorts) {
  table.GetRegisterSetAddress = NalI8254xGetRegisterSetAddress;
  table.ReadMacRegister32 = throughPorts ? NalI8254xReadMacRegisterIo32 : NalI8254xReadMacRegister32;
  table.WriteMacRegister32 = throughPorts ? NalI8254xWriteMacRegisterIo32 : NalI8254xWriteMacRegister32;
  table.GetPhyId = NalI8254xGetPhyId;
  table.ReadPhyRegister16 = NalI8254xReadPhyRegister16;
  table.ReadPhyRegister16Ex = _NaII8254xReadPhyRegister16Ex;
  table.WritePhyRegister16 = NalI8254xWritePhyRegister16;
  table.WritePhyRegister16Ex = _NalI8254xWritePhyRegister16Ex;
  table.ReadAdapterMacAddress = NalI8254xReadAdapterMacAddress;
}

void FillInterrupts(Table& table, NAL_MAC_TYPE type) {
  table.SetInterrupts = NalI8254xSetInterrupts;
  table.GetAdapterMsiXInterruptMask = _NalI8254xGetAdapterMsiXInterruptMask;
  if (HasMsiX(type)) table.GetMsiXCapabilities = _NalGenericGetMsiXCapabilities;
  if (IsExpress(type)) table.GetMsiCapabilities = _NalGenericGetMsiCapabilities;
}

void FillLink(Table& table) {
  table.ResetLink = NalI8254xResetLink;
  table.GetLinkState = NalI8254xGetLinkState;
  table.GetLinkSettings = NalI8254xGetLinkSettings;
  table.GetLinkCapabilities = _NalI8254xGetLinkCapabilities;
  table.HasLinkChanged = NalI8254xHasLinkChanged;
  table.GetMediaType = _NalI8254xGetMediaType;
}

void FillQueues(Table& table) {
  table.AllocateTransmitResources = NalI8254xAllocateTransmitResources;
  table.AllocateReceiveResources = NalI8254xAllocateReceiveResources;
  table.FreeTransmitResources = NalI8254xFreeTransmitResources;
  table.FreeReceiveResources = NalI8254xFreeReceiveResources;
  table.SetTransmitUnit = NalI8254xSetTransmitUnit;
  table.SetReceiveUnit = NalI8254xSetReceiveUnit;
  table.SetTxDescriptorType = _NalI8254xSetTxDescriptorType;
  table.GetRxDescriptorType = _NalI8254xGetRxDescriptorType;
  table.GetRxControlStructureForQueue = _NalI8254xGetRxControlStructureForQueue;
  table.SetCurrentTxQueue = _NalI8254xSetCurrentTxQueue;
  table.SetCurrentRxQueue = _NalI8254xSetCurrentRxQueue;
  table.GetCurrentTxQueue = _NalI8254xGetCurrentTxQueue;
  table.GetCurrentRxQueue = _NalI8254xGetCurrentRxQueue;
  table.GetTxQueueCount = _NalI8254xGetTxQueueCount;
  table.GetRxQueueCount = _NalI8254xGetRxQueueCount;
  table.IsQueueEnabled = _NalI8254xIsQueueEnabled;
}

void FillDataPath(Table& table) {
  table.TransmitDataOnQueue = _NalI8254xTransmitDataOnQueue;
  table.TransmitDataOnQueueAndConfirm = _NalI8254xTransmitDataOnQueueAndConfirm;
  table.TransmitDataAndDescriptorOnQueue = _NalI8254xTransmitDataAndDescriptorOnQueue;
  table.TransmitDataAndDescOnQueueAndConfirm = _NalI8254xTransmitDataAndDescOnQueueAndConfirm;
  table.TransmitDescriptorOnQueue = _NalI8254xTransmitDescriptorOnQueue;
  table.GetTransmitResourceCountOnQueue = _NalGetTransmitResourceCountOnQueue;
  table.GetTransmitDescriptorCountOnQueue = _NalI8254xGetTransmitDescriptorCountOnQueue;
  table.ReceiveDataOnQueue = _NalI8254xReceiveDataOnQueue;
  table.ReceiveDataAndDescriptorOnQueue = _NalI8254xReceiveDataAndDescriptorOnQueue;
  table.GetReceiveResourceCountOnQueue = _NalI8254xGetReceiveResourceCountOnQueue;
}

void FillEeprom(Table& table, NAL_MAC_TYPE type) {
  const bool hasSizeWord = type >= NAL_MAC_82547 && type <= NAL_MAC_82571;
  table.GetEepromSize = NalI8254xGetEepromSize;
  table.CalculateEepromSizeWord =
      hasSizeWord ? NalI8254xCalculateEepromSizeWord : _NalI8254xGenericCalculateEepromSizeWord;
  table.VerifyEepromSizeWord =
      hasSizeWord ? NalI8254xVerifyEepromSizeWord : _NalI8254xGenericVerifyEepromSizeWord;
  table.ReadEeprom16 = NalI8254xReadEeprom16;
  table.WriteEeprom16 = NalI8254xWriteEeprom16;
  table.UpdateEepromChecksum = NalI8254xUpdateEepromChecksum;
  table.CalculateEepromChecksum = NalI8254xCalculateEepromChecksum;
  table.ManuallyDetectEeprom = _NalI8254xManuallyDetectEeprom;
}

void FillFlash(Table& table, NAL_MAC_TYPE type, bool throughPorts) {
  table.GetFlashSize = _NalI8254xGetFlashSize;
  table.GetFlashInfoStructure = _NalI8254xGetFlashInfoStructure;
  table.FlashWriteEnable = _NalI8254xEnableFlashWrites;
  table.FlashWriteDisable = _NalI8254xDisableFlashWrites;
  if (IsChipsetLan(type)) {
    table.ReadFlash8 = _NalIch8ReadFlash8;
    table.WriteFlash8 = _NalIch8WriteFlash8;
  } else {
    table.ReadFlash8 = throughPorts ? NalI8254xReadFlashIo8 : NalMemReadFlash8;
    table.WriteFlash8 = throughPorts ? NalI8254xWriteFlashIo8 : NalMemWriteFlash8;
  }
  if (type == NAL_MAC_80003ES2LAN) table.WriteFlash8 = NalSerialWriteFlash8;
}

void FillStatistics(Table& table) {
  table.GetAdapterStatistics = NalI8254xGetAdapterStatistics;
  table.ClearAdapterStatistics = NalI8254xClearAdapterStatistics;
  table.UpdateTxRxStatistics = NalI8254xUpdateTxRxStatistics;
  table.GetHwStatFailures = _NalI8254xGetHwStatFailures;
}

void FillPacketBuffer(Table& table, NAL_MAC_TYPE type) {
  table.GetMaxPacketSize = _NalI8254xCalculateMaxPacketSize;
  if (type == NAL_MAC_82576) {
    table.GetFifoSize = _NalAdoramGetFifoSize;
    table.ReadFifo32 = _NalAdoramReadFifo32;
    table.WriteFifo32 = _NalAdoramWriteFifo32;
  } else if (type == NAL_MAC_82580) {
    table.GetFifoSize = _Nal82580GetFifoSize;
    table.ReadFifo32 = _Nal82580ReadFifo32;
    table.WriteFifo32 = _Nal82580WriteFifo32;
  } else {
    table.GetFifoSize = NalI8254xGetFifoSize;
    table.ReadFifo32 = _NalI8254xReadFifo32;
    table.WriteFifo32 = _NalI8254xWriteFifo32;
  }
}

void FillFiltersAndOffloads(Table& table, NAL_MAC_TYPE type) {
  table.GetRarEntry = _NalI8254xGetRarEntry;
  table.GetNumberOfRarEntries = _NalI8254xGetNumberOfRarEntries;
  table.CheckMacAdrForQueue = _NalI8254xCheckMacAdrForQueue;
  table.IsVlanIdEnabled = _NalI8254xIsVlanIdEnabled;
  table.SetOffloadMode = _NalI8254xSetOffloadMode;
  table.GetIpSecMaxSecurityAssociations = _NalI8254xGetIpSecMaxSaCount;
  if (type == NAL_MAC_82576 || type == NAL_MAC_82580) table.GetFilterCount = _NalI8254xGetFilterCount;
  if (type >= NAL_MAC_ICH10) table.GetNoOfVmdqPoolsSupported = _NalI8254xGetNoOfVmdqPoolsSupported;
}

}  // namespace

void _NalI8254xInitAdapterFunctions(NAL_ADAPTER_HANDLE adapter, u32 flags) {
  Table& table = adapter->Dispatch;
  const NAL_MAC_TYPE type = adapter->MacType;
  FillLifeCycle(table);
  FillRegisters(table, flags & NAL_INIT_IO_REGISTERS);
  FillInterrupts(table, type);
  FillLink(table);
  FillQueues(table);
  FillDataPath(table);
  FillEeprom(table, type);
  FillFlash(table, type, (flags & NAL_INIT_IO_FLASH) || (type == NAL_MAC_82544 && adapter->IsPciX));
  FillStatistics(table);
  FillPacketBuffer(table, type);
  FillFiltersAndOffloads(table, type);
}
