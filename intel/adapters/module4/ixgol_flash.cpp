// The serial flash of an ixgol adapter, which the controller reads on command.
#include "intel/adapters/module4/ixgol_i.h"

using namespace ixgol;

namespace {

constexpr NAL_FLASH_CHIP kChip = {.Id = 0x2020,
                                  .Name = "ST Micro M25P080",
                                  .Size = 0x100000,
                                  .BlockSize = 0x10000,
                                  .DeviceEraseOpcode = 0xC7,
                                  .BlockEraseOpcode = 0xD8,
                                  .ReadOpcode = 0x0B,
                                  .ProgramOpcode = 0x02,
                                  .WriteEnableOpcode = 0x06};

NAL_STATUS _NalIxgolPollFlashCmdNotBusy(NAL_ADAPTER_HANDLE adapter) {
  const auto idle = [&] { return !(_NalReadMacReg(adapter, reg::kFlashCommand) & kFlashBusy); };
  if (idle() || NalWaitAndPoll(15000, Milliseconds{1}, idle)) return NAL_SUCCESS;
  NalMaskedDebugPrint(NAL_DBG_FLASH, "Flash command register busy timeout. Fatal flash controller error\n");
  return HardwareFailure();
}

}  // namespace

NAL_STATUS _NalIxgolMapAndIdFlash(NAL_ADAPTER_HANDLE adapter) {
  if (adapter->MacType != NAL_MAC_IXGOL) return NAL_SUCCESS;
  _NalSerialPopulateFlashInformation(adapter, &kChip, kChip.Size);
  adapter->FlashInfo.FlashSize = kChip.Size;
  adapter->FlashInfo.FlashId = 0;  // no chip has answered
  return NAL_SUCCESS;
}

NAL_STATUS _NalIxgolGetFlashSize(NAL_ADAPTER_HANDLE adapter, u32* size) {
  *size = adapter->FlashInfo.FlashSize;
  return NAL_SUCCESS;
}

NAL_STATUS _NalIxgolReadFlash32(NAL_ADAPTER_HANDLE adapter, u32 offset, u32* value) {
  const NAL_FLASH_INFO& flash = adapter->FlashInfo;
  if (u64{offset} + sizeof *value > flash.FlashSize) return NAL_INVALID_PARAMETER;
  if (const NAL_STATUS status = _NalIxgolPollFlashCmdNotBusy(adapter)) return status;
  NalWriteMacRegister32(adapter, reg::kFlashCommand, u32{flash.ReadOpcode} << kFlashOpcodeShift | offset);
  const NAL_STATUS status = _NalIxgolPollFlashCmdNotBusy(adapter);
  *value = _NalReadMacReg(adapter, reg::kFlashData);
  return status;
}

NAL_STATUS _NalIxgolReadFlash8(NAL_ADAPTER_HANDLE adapter, u32 offset, u8* value) {
  u32 dword = 0;
  const NAL_STATUS status = _NalIxgolReadFlash32(adapter, offset & ~3u, &dword);
  *value = static_cast<u8>(dword >> (offset % 4 * 8));
  return status;
}
