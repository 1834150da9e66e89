// The flash in which an 82573 or 82574 keeps its NVM. The controller erases it by itself, and so
// has to be told the chip's opcodes; in return, those tell which chip a protected flash is.
#include <span>

#include "intel/adapters/module0/i8254x_eeprom.h"
#include "intel/adapters/module0/i8254x_flash.h"
#include "intel/adapters/module0/i8254x_i.h"
#include "intel/shared/e1000/nvm_layout.h"

using namespace e1000;
using namespace i8254x;

namespace {

constexpr u32 kNvmWords = 2048;
constexpr u32 kLargeSectorBytes = 4096;
constexpr FlashIdentity kNotIdentified{0xFFFF, 0};

struct ChipByOpcode {
  u8 opcode;
  u16 id;
};
constexpr ChipByOpcode kByDeviceErase[] = {{0x62, 0x1F86}, {0x60, 0xBF86}, {0xC7, 0x9D86}, {0x00, 0x2086}};
constexpr ChipByOpcode kBySectorErase[] = {{0x20, 0xBF00}, {0xD7, 0x9D00}, {0xDB, 0x2000}};

struct EraseMethod {
  u8 deviceErase;
  u8 sectorErase;
  u32 sectorBytes;
  u16 chipId;

  bool IsSst() const { return chipId >> 8 == kSstMaker; }
};
constexpr EraseMethod kTrials[] = {
    {0x60, 0x20, 4096, 0xBF86}, {0xC7, 0xD7, 4096, 0x9D86}, {0x00, 0xDB, 256, 0x2086}};

// Enough of an image for the controller to commit it; every later word is erased.
constexpr u16 kTrialImage[] = {
    0x8888, 0x8888, 0x8887, 0x0B30, 0xFFFF, 0x00AB, 0xFFFF, 0xFFFF,  // 0x00
    0xFFFF, 0xFFFF, 0x226B, 0x0000, 0x8086, 0x108B, 0x8086, 0x9D5E,  // 0x08
    0x0001, 0x2000, 0x7E14, 0x0000, 0x0000, 0x0008, 0x0000, 0x0700,  // 0x10
    0x6CC9, 0x3150, 0x070E, 0x040B, 0x0984, 0x0000, 0xC100, 0x0706,  // 0x18
    0x1000, 0x0000, 0x0F04, 0xFFFF, 0x4D01, 0xFFFF, 0xFFFF, 0xFFFF,  // 0x20
    0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,  // 0x28
    0x0100, 0x4000, 0x0001, 0x4007, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,  // 0x30
    0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,  // 0x38
    0x8000, 0x8000, 0x108D, 0x108F, 0x108E, 0x0000, 0x0000, 0x0000,  // 0x40
    0x00F0, 0x0EC0, 0x6000, 0x0000, 0xE000, 0x0000, 0x0701, 0x000C,  // 0x48
};

// A byte in each of the NVM's two sectors that the image leaves erased. Programmed to 0 beforehand,
// it shows whether a commit could erase its sector.
constexpr u32 kWitnessBytes[] = {70, kLargeSectorBytes + 70};

u32 EraseOpcodes(const EraseMethod& method) {
  return method.deviceErase | InField(method.sectorErase, flop::kOpcodeMask);
}

void WriteEraseMethod(NAL_ADAPTER_HANDLE adapter, const EraseMethod& method) {
  NalWriteMacRegister32(adapter, reg::FLOP,
                        EraseOpcodes(method) |
                            (method.sectorBytes == kLargeSectorBytes ? flop::kLargeSectors : 0) |
                            (method.IsSst() ? 0 : flop::kNotSst));
}

// Fills FlashInfo from the chip table, if that has the chip.
FlashIdentity LoadChip(NAL_ADAPTER_HANDLE adapter, FlashIdentity identity) {
  const NAL_FLASH_CHIP* chip = nullptr;
  if (_NalGetFlashChipInformationById(identity.id, &chip)) {
    _NalSerialPopulateFlashInformation(adapter, chip, identity.bytes);
  }
  return identity;
}

// The chip that uses the opcode in that field of FLOP, or 0.
u16 ChipInFlop(NAL_ADAPTER_HANDLE adapter, u32 field, std::span<const ChipByOpcode> chips) {
  const auto found =
      std::ranges::find(chips, Field(_NalReadMacReg(adapter, reg::FLOP), field), &ChipByOpcode::opcode);
  return found != chips.end() ? found->id : 0;
}

FlashIdentity _NalI8254xGetConfiguredTekoaFlashIdAndSize(NAL_ADAPTER_HANDLE adapter) {
  const u32 bytes = 128u << Field(_NalReadMacReg(adapter, reg::EECD), eecd::kSizeMask);
  return LoadChip(adapter, {ChipInFlop(adapter, flop::kDeviceEraseOpcodeMask, kByDeviceErase), bytes});
}

// A flash that is shared with the system's firmware.
constexpr FlashIdentity kSharedFlash{0x8086, 0x80000};

void _NalI8254xSetSerialCommandsFromRegisterSet(NAL_ADAPTER_HANDLE adapter) {
  LoadChip(adapter, {ChipInFlop(adapter, flop::kOpcodeMask, kBySectorErase), kSharedFlash.bytes});
}

bool IsNvmBlank(NAL_ADAPTER_HANDLE adapter) {
  for (u32 index = 0; index < kNvmWords; ++index) {
    u16 word = 0;
    if (NalReadEeprom16(adapter, index, &word) != NAL_SUCCESS || word != nvm::kErased) return false;
  }
  return true;
}

// True when the commit erased a sector. Failed writes are not looked at: they erase nothing.
bool _NalI8254xFillAndCommitShadowRam(NAL_ADAPTER_HANDLE adapter, const EraseMethod& method) {
  constexpr u16 kSizeWord = 0x7E10;
  WriteEraseMethod(adapter, method);
  NalWriteEeprom16(adapter, nvm::FLASH_OPCODES, InField(method.sectorErase, nvm::kSectorEraseOpcodeMask));
  NalWriteEeprom16(adapter, nvm::SIZE, kSizeWord | SectorSizeCode(method.sectorBytes).value_or(0));
  NalWriteEeprom16(
      adapter, nvm::MORE_FLASH_OPCODES,
      InField(method.deviceErase, nvm::kDeviceEraseOpcodeMask) | (method.IsSst() ? 0 : nvm::kNotSst));
  NalSetMacRegisterBits(adapter, reg::EECD, eecd::kFlashUpdate);
  NalDelayMilliseconds(200);
  return std::ranges::any_of(kWitnessBytes, [&](u32 offset) {
    u8 byte = 0;
    return NalReadFlash8(adapter, offset, &byte) == NAL_SUCCESS && byte == 0xFF;
  });
}

// Overwrites the whole NVM, the station address with it, and so touches nothing but a blank one.
FlashIdentity _NalI8254xGetTekoaFlashIdAndSize(NAL_ADAPTER_HANDLE adapter) {
  constexpr u32 kAssumedBytes = 0x100000;
  if (!IsNvmBlank(adapter)) return kNotIdentified;

  NalClearMacRegisterBits(adapter, reg::EECD, eecd::kAutonomousUpdate);
  NalFlashWriteEnable(adapter);
  NalWriteFlash8(adapter, kWitnessBytes[0], 0);
  NalDelayMilliseconds(100);
  NalWriteFlash8(adapter, kWitnessBytes[1], 0);
  NalFlashWriteDisable(adapter);
  NalDelayMilliseconds(100);

  for (u32 index = 0; index < kNvmWords; ++index) {
    NalWriteEeprom16(adapter, index, index < std::size(kTrialImage) ? kTrialImage[index] : nvm::kErased);
  }
  for (const EraseMethod& method : kTrials) {
    if (_NalI8254xFillAndCommitShadowRam(adapter, method))
      return LoadChip(adapter, {method.chipId, kAssumedBytes});
  }
  return kNotIdentified;
}

}  // namespace

bool _NalI8254xIsTekoaOnboardNvmFlash(NAL_ADAPTER_HANDLE adapter) {
  return Is82573Family(adapter->MacType) && Hw(adapter)->nvm.type == e1000_nvm_mac_flash;
}

bool _NalI8254xIsEepromValid(NAL_ADAPTER_HANDLE adapter) {
  if (!_NalI8254xIsTekoaOnboardNvmFlash(adapter)) return _NalI8254xVerifyEepromChecksum(adapter);
  return _NalReadMacReg(adapter, reg::EECD) & eecd::kPresent;
}

void _NalI8254xSetFlashOpcodesInRegisterSet(NAL_ADAPTER_HANDLE adapter) {
  const NAL_FLASH_INFO& flash = adapter->FlashInfo;
  const EraseMethod method{flash.DeviceEraseOpcode, flash.SectorEraseOpcode, flash.SectorSize,
                           flash.ChipTableId};
  if (Is82573Family(adapter->MacType)) WriteEraseMethod(adapter, method);
  if (Is82575Family(adapter->MacType)) NalWriteMacRegister32(adapter, reg::FLOP, EraseOpcodes(method));
}

std::optional<u16> i8254x::SectorSizeCode(u32 sectorBytes) {
  if (sectorBytes == kLargeSectorBytes) return nvm::kLargeSectors;
  if (sectorBytes == 256) return 0;
  return {};
}

FlashIdentity i8254x::IdentifyProtectedNvmFlash(NAL_ADAPTER_HANDLE adapter) {
  NAL_FLASH_INFO& flash = adapter->FlashInfo;
  if (_NalReadMacReg(adapter, reg::EECD) & eecd::kFlashAccessible) {
    flash.UnprotectRequired = true;
    NalUnprotectFlash(adapter);
    return _NalI8254xIsEepromValid(adapter) ? _NalI8254xGetConfiguredTekoaFlashIdAndSize(adapter)
                                            : _NalI8254xGetTekoaFlashIdAndSize(adapter);
  }

  NalMaskedDebugPrint(NAL_DBG_FLASH,
                      "Shared and protected flash. Reading configuration data from register set\n");
  flash.SectorEraseSupported = false;
  _NalI8254xSetSerialCommandsFromRegisterSet(adapter);
  DetectEepromOnce(adapter);
  NalMaskedDebugPrint(NAL_DBG_FLASH, "Validating and correcting EEPROM checksum\n");
  e1000_validate_nvm_checksum(Hw(adapter));  // For the correction alone.
  return kSharedFlash;
}
