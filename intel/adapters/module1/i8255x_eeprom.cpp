// Driving the EEPROM of a 10/100 adapter pin by pin.
#include "intel/adapters/module1/i8255x_eeprom.h"

#include <algorithm>

#include "intel/adapters/module1/i8255x_i.h"

using namespace i8255x;
using namespace i8255x::eeprom;

namespace {

// A command is an opcode, start bit first, and an address.
constexpr u32 kOpcodeBits = 3;
constexpr u32 kRead = 0b110;
constexpr u32 kWrite = 0b101;
constexpr u32 kExtended = 0b100;  // the first bits of its address say what it does
constexpr u32 kExtensionBits = 6;
constexpr u32 kWriteEnable = 0b110000;
constexpr u32 kWriteDisable = 0b001111;

constexpr u32 kWordBits = 16;
constexpr u32 kSmallPartWords = 64;
constexpr u32 kLargePartWords = 256;
constexpr Microseconds kHalfClock{5};

void SetPins(NAL_ADAPTER_HANDLE adapter, u8 clear, u8 set) {
  Modify(adapter, csr::kEepromControl, clear, set);
}
bool DataFromEeprom(NAL_ADAPTER_HANDLE adapter) { return Read(adapter, csr::kEepromControl) & kFromEeprom; }

void _NalI8255xRaiseClock(NAL_ADAPTER_HANDLE adapter) {
  SetPins(adapter, 0, kClock);
  kHalfClock.Wait();
}

void _NalI8255xLowerClock(NAL_ADAPTER_HANDLE adapter) {
  SetPins(adapter, kClock, 0);
  kHalfClock.Wait();
}

void _NalI8255xClockEeprom(NAL_ADAPTER_HANDLE adapter) {
  _NalI8255xRaiseClock(adapter);
  _NalI8255xLowerClock(adapter);
}

void _NalI8255xSetupEeprom(NAL_ADAPTER_HANDLE adapter) {
  SetPins(adapter, kClock | kToEeprom | kFromEeprom, 0);
}

// Ends a command and selects the chip for the next.
void _NalI8255xStandByEeprom(NAL_ADAPTER_HANDLE adapter) {
  SetPins(adapter, kChipSelect, 0);
  NalDelayMicroseconds(10);
  SetPins(adapter, 0, kChipSelect);
}

void _NalI8255xCleanupEeprom(NAL_ADAPTER_HANDLE adapter) {
  SetPins(adapter, kChipSelect | kToEeprom, 0);
  _NalI8255xClockEeprom(adapter);
}

void _NalI8255xSendToEeprom(NAL_ADAPTER_HANDLE adapter, u32 value, u32 bits) {
  while (bits-- > 0) {
    SetPins(adapter, kToEeprom, (value >> bits) & 1 ? kToEeprom : 0);
    kHalfClock.Wait();
    _NalI8255xClockEeprom(adapter);
  }
}

u16 _NalI8255xShiftInBits(NAL_ADAPTER_HANDLE adapter) {
  u16 word = 0;
  for (u32 bit = 0; bit < kWordBits; ++bit) {
    _NalI8255xRaiseClock(adapter);
    word = static_cast<u16>(word << 1 | DataFromEeprom(adapter));
    kHalfClock.Wait();
    _NalI8255xLowerClock(adapter);
  }
  return word;
}

// Gives up after two seconds.
bool _NalI8255xWaitForCommandDone(NAL_ADAPTER_HANDLE adapter) {
  _NalI8255xStandByEeprom(adapter);
  kHalfClock.Wait();
  return NalPoll(200'000, Microseconds{10}, [&] { return DataFromEeprom(adapter); });
}

// Selects the chip for as long as it lives.
class Selection {
 public:
  explicit Selection(NAL_ADAPTER_HANDLE adapter) : adapter_(adapter) {
    _NalI8255xSetupEeprom(adapter);
    _NalI8255xStandByEeprom(adapter);
  }
  Selection(const Selection&) = delete;
  ~Selection() { _NalI8255xCleanupEeprom(adapter_); }

 private:
  NAL_ADAPTER_HANDLE adapter_;
};

u32 AddressBits(NAL_ADAPTER_HANDLE adapter) { return Family(adapter).EepromSize == kSmallPartWords ? 6 : 8; }

void SendCommand(NAL_ADAPTER_HANDLE adapter, u32 opcode, u32 address) {
  _NalI8255xSendToEeprom(adapter, opcode, kOpcodeBits);
  _NalI8255xSendToEeprom(adapter, address, AddressBits(adapter));
}

void SendExtendedCommand(NAL_ADAPTER_HANDLE adapter, u32 extension) {
  SendCommand(adapter, kExtended, extension << (AddressBits(adapter) - kExtensionBits));
}

u16 ReadWord(NAL_ADAPTER_HANDLE adapter, u32 index) {
  const Selection selection(adapter);
  SendCommand(adapter, kRead, index);
  return _NalI8255xShiftInBits(adapter);
}

}  // namespace

// The chip answers the last bit of an address with a zero, so this counts the bits that it takes.
NAL_STATUS NalI8255xGetEepromSize(NAL_ADAPTER_HANDLE adapter, u32* words) {
  if (words == nullptr) return NAL_INVALID_PARAMETER;
  const Selection selection(adapter);
  _NalI8255xSendToEeprom(adapter, kRead, kOpcodeBits);
  u32 size = 1;
  do {
    _NalI8255xSendToEeprom(adapter, 0, 1);
    size *= 2;
  } while (DataFromEeprom(adapter) && size <= kLargePartWords);
  _NalI8255xShiftInBits(adapter);
  *words = std::min(size, kLargePartWords);
  return NAL_SUCCESS;
}

NAL_STATUS NalI8255xReadEeprom16(NAL_ADAPTER_HANDLE adapter, u32 index, u16* word) {
  if (index >= Family(adapter).EepromSize) return EepromBadIndex();
  if (word == nullptr) return NAL_INVALID_PARAMETER;
  *word = ReadWord(adapter, index);
  return NAL_SUCCESS;
}

NAL_STATUS NalI8255xWriteEeprom16(NAL_ADAPTER_HANDLE adapter, u32 index, u16 word) {
  if (index >= Family(adapter).EepromSize) return EepromBadIndex();
  const Selection selection(adapter);
  SendExtendedCommand(adapter, kWriteEnable);
  _NalI8255xStandByEeprom(adapter);
  _NalI8255xWaitForCommandDone(adapter);

  SendCommand(adapter, kWrite, index);
  _NalI8255xSendToEeprom(adapter, word, kWordBits);
  _NalI8255xWaitForCommandDone(adapter);
  _NalI8255xStandByEeprom(adapter);

  SendExtendedCommand(adapter, kWriteDisable);
  _NalI8255xWaitForCommandDone(adapter);
  return NAL_SUCCESS;
}

NAL_STATUS NalI8255xCalculateEepromChecksum(NAL_ADAPTER_HANDLE adapter, u16* checksum) {
  *checksum = NAL_EEPROM_SUM;
  for (u32 index = 0; index + 1 < Family(adapter).EepromSize; ++index) *checksum -= ReadWord(adapter, index);
  return NAL_SUCCESS;
}

NAL_STATUS NalI8255xUpdateEepromChecksum(NAL_ADAPTER_HANDLE adapter) {
  const u32 size = Family(adapter).EepromSize;
  if (size == 0) return EepromBadIndex();
  u16 checksum = 0;
  NalI8255xCalculateEepromChecksum(adapter, &checksum);
  const NAL_STATUS status = NalI8255xWriteEeprom16(adapter, size - 1, checksum);
  ReadWord(adapter, 0);  // the sequence ends with a read, whose value is of no use
  return status;
}

NAL_STATUS NalI8255xReadAdapterMacAddress(NAL_ADAPTER_HANDLE adapter, u8* address) {
  if (address == nullptr) return NAL_INVALID_PARAMETER;
  for (u32 i = 0; i < NAL_MAC_ADDRESS_LENGTH; i += 2) {
    u16 word = 0;
    if (const NAL_STATUS status = NalI8255xReadEeprom16(adapter, i / 2, &word)) return status;
    address[i] = static_cast<u8>(word);
    address[i + 1] = static_cast<u8>(word >> 8);
  }
  return NAL_SUCCESS;
}
