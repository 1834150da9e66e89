// The ways to a gigabit adapter's flash other than its mapped window: the pins of a serial chip, the
// I/O BAR, and the chipset's sequencer.
#include <bit>

#include "intel/adapters/module0/i8254x_flash.h"
#include "intel/adapters/module0/i8254x_i.h"
#include "intel/adapters/module0/i8254x_registers.h"
#include "intel/shared/e1000/ich8lan.h"

using namespace e1000;
using namespace i8254x;

namespace {

// The 82540 has no flash access register: its serial chip hangs on software pins.
constexpr u32 kClockPinOf82540 = Bit(6);
constexpr u32 kChipSelectPinOf82540 = Bit(7);
constexpr u32 kBothAreOutputs = Bit(10) | Bit(11);

void IdlePins(NAL_ADAPTER_HANDLE adapter) {
  _NalSerialFlashSetCS(adapter, true);
  _NalSerialFlashSetSI(adapter, false);
  _NalSerialFlashLowerClock(adapter);
}

void _NalI8254xSerialFlashEnableBitInterface(NAL_ADAPTER_HANDLE adapter) {
  if (adapter->MacType == NAL_MAC_82540) {
    IdlePins(adapter);
    NalModifyMacRegister32(adapter, reg::CTRL, ctrl::kSoftwarePin0IsOutput, ctrl::kSoftwarePin1IsOutput);
    NalSetMacRegisterBits(adapter, reg::CTRL_EXT, kBothAreOutputs);
    NalSetMacRegisterBits(adapter, reg::CTRL_EXT, ctrl_ext::kSoftwarePin4);
    return;
  }
  // Without the grant the pins stay dead, and no chip is found.
  NalSetMacRegisterBits(adapter, reg::FLA, fla::kRequest);
  NalPoll(10000, Microseconds{100}, [&] { return _NalReadMacReg(adapter, reg::FLA) & fla::kGrant; });
  IdlePins(adapter);
}

void _NalI8254xSerialFlashDisableBitInterface(NAL_ADAPTER_HANDLE adapter) {
  if (adapter->MacType != NAL_MAC_82540) {
    NalClearMacRegisterBits(adapter, reg::FLA, fla::kRequest);
    return;
  }
  IdlePins(adapter);
  NalClearMacRegisterBits(adapter, reg::CTRL_EXT, ctrl_ext::kSoftwarePin4);
  NalClearMacRegisterBits(adapter, reg::CTRL, ctrl::kSoftwarePin1IsOutput);
  NalClearMacRegisterBits(adapter, reg::CTRL_EXT, kBothAreOutputs);
}

// The I/O BAR shows the flash from this address on, four bytes at a time.
constexpr u32 kIoFlashStart = 0x80000;
constexpr u32 kIoFlashBytes = 0x80000;

NAL_STATUS SelectIoFlashByte(NAL_ADAPTER_HANDLE adapter, u32 offset, u16* port) {
  if (adapter->IoBase == 0) return IoFailure();
  if (offset >= kIoFlashBytes) return NAL_INVALID_PARAMETER;
  _NalI8254xMapAndIdFlash(adapter);
  NalWritePort32(adapter->IoBase, kIoFlashStart + offset);
  *port = adapter->IoBase + kIoDataPort + offset % 4;
  return NAL_SUCCESS;
}

}  // namespace

void _NalI8254xSerialFlashDetectRegisters(NAL_ADAPTER_HANDLE adapter) {
  NAL_FLASH_INFO& flash = adapter->FlashInfo;
  const bool softwarePins = adapter->MacType == NAL_MAC_82540;
  flash.SerialControlRegister = softwarePins ? reg::CTRL_EXT : reg::FLA;
  flash.SerialClockMask = softwarePins ? kClockPinOf82540 : fla::kClock;
  flash.SerialChipSelectMask = softwarePins ? kChipSelectPinOf82540 : fla::kChipSelect;
  flash.SerialDataRegister = softwarePins ? reg::CTRL : reg::FLA;
  flash.SerialDataInMask = softwarePins ? ctrl::kSoftwarePin1 : fla::kDataIn;
  flash.SerialDataOutMask = softwarePins ? ctrl::kSoftwarePin0 : fla::kDataOut;
  flash.SerialDataOutShift = std::countr_zero(flash.SerialDataOutMask);
  flash.EnableBitInterface = _NalI8254xSerialFlashEnableBitInterface;
  flash.DisableBitInterface = _NalI8254xSerialFlashDisableBitInterface;
}

NAL_STATUS _NalI8254xEnableFlashWrites(NAL_ADAPTER_HANDLE adapter) {
  return NalModifyMacRegister32(adapter, reg::EECD, eecd::kFlashWritesDisabled, eecd::kFlashWritesEnabled);
}

NAL_STATUS _NalI8254xDisableFlashWrites(NAL_ADAPTER_HANDLE adapter) {
  return NalModifyMacRegister32(adapter, reg::EECD, eecd::kFlashWritesEnabled, eecd::kFlashWritesDisabled);
}

NAL_STATUS NalI8254xReadFlashIo8(NAL_ADAPTER_HANDLE adapter, u32 offset, u8* value) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  if (!value) return NAL_INVALID_PARAMETER;
  u16 port = 0;
  if (const NAL_STATUS status = SelectIoFlashByte(adapter, offset, &port)) return status;
  *value = NalReadPort8(port);
  return NAL_SUCCESS;
}

NAL_STATUS NalI8254xWriteFlashIo8(NAL_ADAPTER_HANDLE adapter, u32 offset, u8 value) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  u16 port = 0;
  if (const NAL_STATUS status = SelectIoFlashByte(adapter, offset, &port)) return status;
  NalWritePort8(port, value);
  return NAL_SUCCESS;
}

NAL_STATUS _NalIch8ReadFlash8(NAL_ADAPTER_HANDLE adapter, u32 offset, u8* value) {
  if (!_NalIsHandleValidFunc(adapter) || !value) return NAL_INVALID_PARAMETER;
  e1000_hw* hw = Hw(adapter);
  const bool read =
      hw->flash_address != 0 && e1000_read_flash_byte_ich8lan(hw, offset, value) == E1000_SUCCESS;
  return read ? NAL_SUCCESS : FlashAccessFailed();
}

NAL_STATUS _NalIch8WriteFlash8(NAL_ADAPTER_HANDLE adapter, u32 offset, u8 value) {
  if (!_NalIsHandleValidFunc(adapter)) return NAL_INVALID_PARAMETER;
  e1000_hw* hw = Hw(adapter);
  const bool written =
      hw->flash_address != 0 && e1000_write_flash_byte_ich8lan(hw, offset, value) == E1000_SUCCESS;
  return written ? NAL_SUCCESS : FlashAccessFailed();
}
