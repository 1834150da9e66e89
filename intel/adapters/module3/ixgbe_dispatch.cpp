// The dispatch table of a module-3 adapter.
#include "intel/adapters/module3/ixgbe_eeprom.h"
#include "intel/adapters/module3/ixgbe_fifo.h"
#include "intel/adapters/module3/ixgbe_filters.h"
#include "intel/adapters/module3/ixgbe_flash.h"
#include "intel/adapters/module3/ixgbe_i.h"
#include "intel/adapters/module3/ixgbe_interrupts.h"
#include "intel/adapters/module3/ixgbe_link.h"
#include "intel/adapters/module3/ixgbe_offload.h"
#include "intel/adapters/module3/ixgbe_queues.h"
#include "intel/adapters/module3/ixgbe_stats.h"
#include "intel/adapters/module3/ixgbe_txrx.h"

namespace {

constexpr auto _NalIxgbeGetRegisterSetAddress = _NalGenericGetRegisterSetAddress;
constexpr auto _NalIxgbeGetLinkSettings = _NalGenericGetLinkSettings;

// As the 82599 and the X540 have it.
constexpr NAL_ADAPTER_DISPATCH_TABLE kOperations = {
    .InitializeAdapter = _NalIxgbeInitializeAdapter,
    .ReleaseAdapter = _NalIxgbeReleaseAdapter,
    .StartAdapter = _NalIxgbeStartAdapter,
    .StopAdapter = _NalIxgbeStopAdapter,
    .ResetAdapter = _NalIxgbeResetAdapter,
    .GetRegisterSetAddress = _NalIxgbeGetRegisterSetAddress,
    .ReadMacRegister32 = _NalIxgbeReadMacRegister32,
    .WriteMacRegister32 = _NalIxgbeWriteMacRegister32,
    .GetPhyId = _NalIxgbeGetPhyId,
    .ReadPhyRegister16 = _NalIxgbeReadPhyRegister16,
    .ReadPhyRegister16Ex = _NalIxgbeReadPhyRegister16Ex,
    .WritePhyRegister16 = _NalIxgbeWritePhyRegister16,
    .WritePhyRegister16Ex = _NalIxgbeWritePhyRegister16Ex,
    .AllocateTransmitResources = _NalIxgbeAllocateTransmitResources,
    .AllocateReceiveResources = _NalIxgbeAllocateReceiveResources,
    .FreeTransmitResources = _NalIxgbeFreeTransmitResources,
    .FreeReceiveResources = _NalIxgbeFreeReceiveResources,
    .SetTransmitUnit = _NalIxgbeSetTransmitUnit,
    .SetReceiveUnit = _NalIxgbeSetReceiveUnit,
    .SetInterrupts = _NalIxgbeSetInterrupts,
    .TransmitDataOnQueue = _NalIxgbeTransmitDataOnQueue,
    .TransmitDataOnQueueAndConfirm = _NalIxgbeTransmitDataOnQueueAndConfirm,
    .TransmitDataAndDescOnQueueAndConfirm = _NalIxgbeTransmitDataAndDescOnQueueAndConfirm,
    .TransmitDescriptorOnQueue = _NalIxgbeTransmitDescriptorOnQueue,
    .ReceiveDataOnQueue = _NalIxgbeReceiveDataOnQueue,
    .ReceiveDataAndDescriptorOnQueue = _NalIxgbeReceiveDataAndDescriptorOnQueue,
    .GetTransmitResourceCountOnQueue = _NalGetTransmitResourceCountOnQueue,
    .GetReceiveResourceCountOnQueue = _NalIxgbeGetReceiveResourceCountOnQueue,
    .TransmitDataAndDescriptorOnQueue = _NalIxgbeTransmitDataAndDescriptorOnQueue,
    .SetTxDescriptorType = _NalIxgbeSetTxDescriptorType,
    .GetRxDescriptorType = _NalIxgbeGetRxDescriptorType,
    .ResetLink = _NalIxgbeResetLink,
    .GetLinkState = _NalIxgbeGetLinkState,
    .GetLinkSettings = _NalIxgbeGetLinkSettings,
    .GetLinkCapabilities = _NalIxgbeGetLinkCapabilities,
    .HasLinkChanged = _NalIxgbeHasLinkChanged,
    .ReadAdapterMacAddress = _NalIxgbeReadAdapterMacAddress,
    .GetEepromSize = _NalIxgbeGetEepromSize,
    .CalculateEepromSizeWord = _NalIxgbeCalculateEepromSizeWord,
    .VerifyEepromSizeWord = _NalIxgbeVerifyEepromSizeWord,
    .ReadEeprom16 = _NalIxgbeReadEeprom16,
    .WriteEeprom16 = _NalIxgbeWriteEeprom16,
    .UpdateEepromChecksum = _NalIxgbeUpdateEepromChecksum,
    .CalculateEepromChecksum = _NalIxgbeCalculateEepromChecksum,
    .GetFlashSize = _NalIxgbeGetFlashSize,
    .GetFlashInfoStructure = _NalIxgbeGetFlashInfoStructure,
    .ReadFlash8 = NalMemReadFlash8,
    .FlashWriteEnable = _NalIxgbeEnableFlashWrites,
    .FlashWriteDisable = _NalIxgbeDisableFlashWrites,
    .WriteFlash8 = NalMemWriteFlash8,
    .GetAdapterStatistics = _NalIxgbeGetAdapterStatistics,
    .ClearAdapterStatistics = _NalIxgbeClearAdapterStatistics,
    .UpdateTxRxStatistics = _NalIxgbeUpdateTxRxStatistics,
    .GetHwStatFailures = _NalIxgbeGetHwStatFailures,
    .GetMediaType = _NalIxgbeGetMediaType,
    .SetCurrentTxQueue = _NalIxgbeSetCurrentTxQueue,
    .SetCurrentRxQueue = _NalIxgbeSetCurrentRxQueue,
    .EnableTxRoundRobinQueue = _NalIxgbe82599EnableRoundRobinTxQueue,
    .GetCurrentTxQueue = _NalIxgbeGetCurrentTxQueue,
    .GetCurrentRxQueue = _NalIxgbeGetCurrentRxQueue,
    .GetTxQueueCount = _NalIxgbeGetTxQueueCount,
    .GetRxQueueCount = _NalIxgbeGetRxQueueCount,
    .GetFilterCount = _NalIxgbeGetFilterCount,
    .IsQueueEnabled = _NalIxgbeIsQueueEnabled,
    .GetRarEntry = _NalIxgbeGetRarEntry,
    .InitAdapterFunctions = _NalIxgbeInitAdapterFunctions,
    .GetFifoSize = _NalIxgbeGetFifoSize,
    .ReadFifo32 = _NalIxgbe82599ReadFifo32,
    .WriteFifo32 = _NalIxgbe82599WriteFifo32,
    .GetMsiXCapabilities = _NalGenericGetMsiXCapabilities,
    .GetMsiCapabilities = _NalGenericGetMsiCapabilities,
    .InitializeOffloadCapabilities = _NalIxgbeInitializeOffloadCapabilities,
    .SetOffloadMode = _NalIxgbeSetOffloadMode,
    .IsVlanIdEnabled = _NalIxgbeIsVlanIdEnabled,
    .GetAdapterMsiXInterruptMask = _NalIxgbeGetAdapterMsiXInterruptMask,
    .GetNumberOfRarEntries = _NalIxgbeGetNumberOfRarEntries,
    .GetIpSecMaxSecurityAssociations = _NalIxgbeGetIpSecMaxSaCount,
    .GetTransmitDescriptorCountOnQueue = _NalIxgbeGetTransmitDescriptorCountOnQueue,
    .GetNoOfVmdqPoolsSupported = _NalIxgbeGetNoOfVmdqPoolsSupported,
    .CheckMacAdrForQueue = _NalIxgbeCheckMacAdrForQueue,
};

}  // namespace

void _NalIxgbeInitAdapterFunctions(NAL_ADAPTER_HANDLE adapter, u32 initFlags) {
  NAL_ADAPTER_DISPATCH_TABLE& table = adapter->Dispatch;
  table = kOperations;
  // Access through the I/O ports is not offered.
  if (initFlags == NAL_INIT_IO_REGISTERS) {
    table.ReadMacRegister32 = nullptr;
    table.WriteMacRegister32 = nullptr;
  }
  if (!ixgbe::Is82598(adapter)) return;

  table.EnableTxRoundRobinQueue = _NalIxgbe82598EnableRoundRobinTxQueue;
  table.ReadFifo32 = _NalIxgbe82598ReadFifo32;
  table.WriteFifo32 = _NalIxgbe82598WriteFifo32;
  table.GetIpSecMaxSecurityAssociations = nullptr;
  if (ixgbe::Is82598Revision0(adapter)) {
    table.TransmitDataOnQueueAndConfirm = _NalIxgbe82598Rev0TransmitDataOnQueueAndConfirm;
    table.TransmitDataAndDescriptorOnQueue = _NalIxgbe82598Rev0TransmitDataAndDescriptorOnQueue;
    table.GetTransmitDescriptorCountOnQueue = _NalIxgbe82598Rev0GetTransmitDescriptorCountOnQueue;
    table.ReceiveDataAndDescriptorOnQueue = _NalIxgbe82598Rev0ReceiveDataAndDescriptorOnQueue;
    table.GetReceiveResourceCountOnQueue = _NalIxgbe82598Rev0GetReceiveResourceCountOnQueue;
  } else {
    table.GetAdapterStatistics = _NalIxgbe82598GetAdapterStatistics;
  }
}
