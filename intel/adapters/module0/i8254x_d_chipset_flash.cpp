// Why a chipset's flash may refuse writes: checking what the BIOS has told the chipset about the chip.
#include "intel/adapters/module0/i8254x_d.h"
#include "intel/adapters/module0/i8254x_flash.h"
#include "intel/adapters/module0/i8254x_flash_ich.h"
#include "intel/adapters/module0/i8254x_i.h"
#include "intel/shared/e1000/nvm_layout.h"
#include "intel/src/nalwindow.h"

using namespace e1000;
using namespace i8254x;

namespace {

bool IsChipsetBridge(const NAL_DEVICE& device) {
  constexpr u16 kIchBridges[] = {0x2810, 0x2811, 0x2815, 0x2910, 0x2911, 0x2914, 0x2916,
                                 0x2918, 0x3A10, 0x3A14, 0x3A16, 0x3A18, 0x3A1A, 0x3A1E};
  const bool pchBridge = device.DeviceId >= 0x3B00 && device.DeviceId <= 0x3B1F;
  return device.VendorId == NAL_INTEL_VENDOR_ID &&
         (pchBridge || std::ranges::count(kIchBridges, device.DeviceId) != 0);
}

// Their physical address, or 0.
u32 FindChipsetRegisters() {
  constexpr u32 kBaseAddressDword = 60;
  u32 count = NalGetDeviceCount();
  const auto locations = NalNewArray<NAL_DEVICE_LOCATION>(count);
  if (!locations || NalScanForDevices(locations.get(), &count) != NAL_SUCCESS) return 0;
  for (u32 i = 0; i < count; ++i) {
    NAL_DEVICE device{};
    if (NalGetDeviceInformation(&device, locations[i]) != NAL_SUCCESS || !IsChipsetBridge(device)) continue;
    u32 base = 0;
    return NalReadPciConfig32(kBaseAddressDword, &base, locations[i]) == NAL_SUCCESS ? base & ~Bit(0) : 0;
  }
  return 0;
}

// What the BIOS has told the chipset about its flash chip.
namespace vscc {
constexpr u32 kUnreadable = 0xFFFFFFFF;
constexpr u32 kWriteStatusRequired = 1u << 3;
constexpr u32 kEraseOpcodeMask = 0x0000FF00;
}  // namespace vscc

u32 _CudlI8254xReadVsccRegister(_ADAPTER_LIST* node) {
  constexpr u32 kWindowBytes = 0x4000;
  constexpr u32 kOffsetOnIch8 = 0x30E0;
  constexpr u32 kOffsetOnIch9 = 0x38C4;
  const NAL_MAC_TYPE type = node->AdapterHandle->MacType;
  if (type < NAL_MAC_ICH8 || type > NAL_MAC_ICH10) return vscc::kUnreadable;

  const u32 base = FindChipsetRegisters();
  NalDelayMilliseconds(1);
  u64 window = NalMapWindow(base, kWindowBytes);
  if (window == 0) return vscc::kUnreadable;
  ScopeGuard unmap([&] { NalUnmapWindow(&window, base, kWindowBytes); });
  return type == NAL_MAC_ICH8 ? NalReadRegister32(window + kOffsetOnIch8) >> 8
                              : NalReadRegister32(window + kOffsetOnIch9);
}

bool SuitsFlashChip(NAL_ADAPTER_HANDLE adapter, u32 parameters) {
  const u64 window = Hw(adapter)->flash_address;
  if (window == 0 || !(_NalE1000ReadIch8Reg16(window, ich_flash::HSFSTS) & ich_flash::kDescriptorValid))
    return false;

  u16 id = 0;
  _NalIchFlashControlGetFlashId(adapter, &id);  // A failure leaves an id that no chip has.
  const bool needsStatusWrite = id >> 8 == kMacronixMaker || id >> 8 == kSstMaker;
  if (needsStatusWrite && !(parameters & vscc::kWriteStatusRequired)) return false;

  const NAL_FLASH_CHIP* chip = nullptr;
  const u32 opcode = Field(parameters, vscc::kEraseOpcodeMask);
  return !_NalGetFlashChipInformationById(id, &chip) || opcode == chip->SectorEraseOpcode ||
         opcode == chip->BlockEraseOpcode;
}

}  // namespace

NAL_STATUS _CudlValidateIchNvmConfig(_ADAPTER_LIST* node) {
  const u32 parameters = _CudlI8254xReadVsccRegister(node);
  if (parameters == vscc::kUnreadable) return NAL_SUCCESS;
  return parameters != 0 && SuitsFlashChip(node->AdapterHandle, parameters) ? NAL_SUCCESS
                                                                            : IchFlashConfigurationError();
}
