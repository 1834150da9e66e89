// Serial flash chips, driven pin by pin through a MAC register.
#include <initializer_list>

#include "intel/src/nal.h"

namespace {

constexpr u8 kWriteStatus = 0x01;
constexpr u8 kProgram = 0x02;
constexpr u8 kWriteEnable = 0x06;
constexpr u8 kReadProductId = 0x15;
constexpr u8 kWriteStatusEnable = 0x50;
constexpr u8 kReadManufacturerId = 0x90;
constexpr u8 kReadJedecId = 0x9F;
constexpr u8 kReadSignature = 0xAB;

constexpr u8 kStatusUnprotected = 0x02;
constexpr u8 kStatusProtected = 0xBE;

constexpr u8 kManufacturerAtmel = 0x1F;

void SetPin(NAL_ADAPTER_HANDLE adapter, u32 offset, u32 mask, bool level) {
  NalModifyMacRegister32(adapter, offset, mask, level ? mask : 0);
}

void SetClock(NAL_ADAPTER_HANDLE adapter, bool level) {
  SetPin(adapter, adapter->FlashInfo.SerialControlRegister, adapter->FlashInfo.SerialClockMask, level);
  NalDelayMicroseconds(1);
}

// The pins are software's for as long as this lives.
class BitInterface {
 public:
  explicit BitInterface(NAL_ADAPTER_HANDLE adapter) : adapter_(adapter) {
    Run(adapter->FlashInfo.EnableBitInterface);
  }
  BitInterface(const BitInterface&) = delete;
  BitInterface& operator=(const BitInterface&) = delete;
  ~BitInterface() { Disable(); }

  void Disable() const { Run(adapter_->FlashInfo.DisableBitInterface); }

 private:
  void Run(void (*hook)(NAL_ADAPTER_HANDLE)) const {
    if (hook != nullptr) hook(adapter_);
  }

  NAL_ADAPTER_HANDLE adapter_;
};

// Selects the chip, sends the bytes, reads `answerBits` bits and deselects it.
u32 Exchange(NAL_ADAPTER_HANDLE adapter, std::initializer_list<u8> bytes, u32 answerBits = 0) {
  _NalSerialFlashSetCS(adapter, false);
  for (const u8 byte : bytes) _NalSerialFlashClockOutCommand(adapter, byte);
  u32 answer = 0;
  for (u32 bit = 0; bit < answerBits; ++bit) {
    // The command's last clock has already brought the first bit out.
    answer = answer << 1 | (bit == 0 ? _NalSerialFlashGetSO(adapter) : _NalSerialFlashClockInBit(adapter));
  }
  _NalSerialFlashSetCS(adapter, true);
  return answer;
}

// False for what a line without a chip reads.
bool IsPlausible(u16 id) { return id != 0x0000 && id != 0xFFFF && id != 0x00FE; }

u32 SizeFromCapacity(u16 id, u8 capacity) {
  if (id >> 8 == kManufacturerAtmel) return u32{capacity} << 17;
  return capacity < 32 ? 1u << capacity : 0;
}

}  // namespace

void _NalSerialFlashSetCS(NAL_ADAPTER_HANDLE adapter, bool level) {
  SetPin(adapter, adapter->FlashInfo.SerialControlRegister, adapter->FlashInfo.SerialChipSelectMask, level);
}

void _NalSerialFlashSetSI(NAL_ADAPTER_HANDLE adapter, bool level) {
  SetPin(adapter, adapter->FlashInfo.SerialDataRegister, adapter->FlashInfo.SerialDataInMask, level);
}

bool _NalSerialFlashGetSO(NAL_ADAPTER_HANDLE adapter) {
  const NAL_FLASH_INFO& flash = adapter->FlashInfo;
  const u32 pin = _NalReadMacReg(adapter, flash.SerialDataRegister) & flash.SerialDataOutMask;
  return (pin >> flash.SerialDataOutShift) != 0;
}

void _NalSerialFlashRaiseClock(NAL_ADAPTER_HANDLE adapter) { SetClock(adapter, true); }
void _NalSerialFlashLowerClock(NAL_ADAPTER_HANDLE adapter) { SetClock(adapter, false); }

void _NalSerialFlashClockOutBit(NAL_ADAPTER_HANDLE adapter, bool bit) {
  _NalSerialFlashSetSI(adapter, bit);
  _NalSerialFlashRaiseClock(adapter);
  _NalSerialFlashLowerClock(adapter);
}

void _NalSerialFlashClockOutCommand(NAL_ADAPTER_HANDLE adapter, u8 command) {
  for (u32 mask = 0x80; mask != 0; mask >>= 1) _NalSerialFlashClockOutBit(adapter, (command & mask) != 0);
}

bool _NalSerialFlashClockInBit(NAL_ADAPTER_HANDLE adapter) {
  _NalSerialFlashRaiseClock(adapter);
  _NalSerialFlashLowerClock(adapter);
  return _NalSerialFlashGetSO(adapter);
}

bool _NalSerialGetFlashIdAndSizeJedec(NAL_ADAPTER_HANDLE adapter, u32* size, u16* id,
                                      const NAL_FLASH_CHIP** chip) {
  const BitInterface pins(adapter);
  const u32 answer = Exchange(adapter, {kReadJedecId}, 24);
  *id = static_cast<u16>(answer >> 8);
  if (!_NalGetFlashChipInformationById(*id, chip)) return false;
  *size = (*chip)->Size != 0 ? (*chip)->Size : SizeFromCapacity(*id, static_cast<u8>(answer));
  return true;
}

bool _NalSerialGetFlashIdAndSizeLegacy(NAL_ADAPTER_HANDLE adapter, u32* size, u16* id,
                                       const NAL_FLASH_CHIP** chip) {
  const BitInterface pins(adapter);
  *id = 0;
  const auto identifies = [&](std::initializer_list<u8> command) {
    const auto answer = static_cast<u16>(Exchange(adapter, command, 16));
    if (*command.begin() == kReadProductId) pins.Disable();  // nothing is sent after this one
    const bool known = _NalGetFlashChipInformationById(answer, chip);
    if (known || (*id == 0 && IsPlausible(answer))) *id = answer;
    return known;
  };
  if (!identifies({kReadManufacturerId, 0, 0, 0}) && !identifies({kReadSignature, 0, 0, 0}) &&
      !identifies({kReadProductId})) {
    return false;
  }
  *size = (*chip)->Size;
  return true;
}

NAL_STATUS _NalSerialGetFlashInformation(NAL_ADAPTER_HANDLE adapter) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  const NAL_FLASH_CHIP* chip = nullptr;
  u32 size = 0;
  u16 jedecId = 0;
  u16 legacyId = 0;
  if (_NalSerialGetFlashIdAndSizeJedec(adapter, &size, &jedecId, &chip) ||
      _NalSerialGetFlashIdAndSizeLegacy(adapter, &size, &legacyId, &chip)) {
    return _NalSerialPopulateFlashInformation(adapter, chip, size);
  }
  const u16 id = IsPlausible(jedecId) ? jedecId : legacyId;
  if (IsPlausible(id)) adapter->FlashInfo.FlashId = adapter->FlashInfo.ChipTableId = id;
  return FlashDoesNotExist();
}

NAL_STATUS _NalSerialPopulateFlashInformation(NAL_ADAPTER_HANDLE adapter, const NAL_FLASH_CHIP* chip,
                                              u32 size) {
  if (adapter == nullptr || chip == nullptr) return NAL_INVALID_PARAMETER;
  NAL_FLASH_INFO& flash = adapter->FlashInfo;
  flash.FlashId = flash.ChipTableId = chip->Id;
  flash.FlashPhysicalSize = flash.FlashTableSize = size;
  flash.SectorSize = chip->SectorSize;
  flash.BlockSize = chip->BlockSize;
  flash.PartName = chip->Name;
  flash.UsesWriteStatusEnable = chip->UsesWriteStatusEnable;
  flash.DeviceEraseOpcode = chip->DeviceEraseOpcode;
  flash.SectorEraseOpcode = chip->SectorEraseOpcode;
  flash.BlockEraseOpcode = chip->BlockEraseOpcode;
  flash.ReadOpcode = chip->ReadOpcode;
  flash.ProgramOpcode = chip->ProgramOpcode;
  flash.PrefixOpcodes = static_cast<u16>(chip->WriteStatusEnableOpcode << 8 | chip->WriteEnableOpcode);
  flash.UnprotectRequired = chip->UnprotectRequired;
  flash.SectorEraseSupported = true;
  NalUnprotectFlash(adapter);
  return NAL_SUCCESS;
}

void NalUnprotectFlash(NAL_ADAPTER_HANDLE adapter) {
  if (!adapter->FlashInfo.UnprotectRequired) return;
  {
    const BitInterface pins(adapter);
    _NalSerialFlashWriteStatusRegister(adapter, true);
  }
  NalDelayMilliseconds(10);
}

NAL_STATUS _NalSerialFlashWriteStatusRegister(NAL_ADAPTER_HANDLE adapter, bool unprotect) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  Exchange(adapter, {adapter->FlashInfo.UsesWriteStatusEnable ? kWriteStatusEnable : kWriteEnable});
  Exchange(adapter, {kWriteStatus, unprotect ? kStatusUnprotected : kStatusProtected});
  return NAL_SUCCESS;
}

NAL_STATUS NalSerialWriteFlash8(NAL_ADAPTER_HANDLE adapter, u32 offset, u8 value) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  Exchange(adapter, {kProgram, static_cast<u8>(offset >> 16), static_cast<u8>(offset >> 8),
                     static_cast<u8>(offset), value});
  return NAL_SUCCESS;
}
