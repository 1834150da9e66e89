// The software sequencer of the chipset's flash controller.
#include "intel/adapters/module0/i8254x_flash_ich.h"

#include <optional>
#include <span>

#include "intel/adapters/module0/i8254x_flash.h"
#include "intel/adapters/module0/i8254x_i.h"
#include "intel/shared/e1000/nvm_layout.h"

using namespace e1000;
using namespace i8254x;

namespace {

constexpr u32 kPolls = 5000;
constexpr Microseconds kPollInterval{1};

// The places in the opcode menu. The first five are the same for every chip.
enum MenuIndex : u32 { kWriteStatus, kProgram, kRead, kWriteDisable, kReadStatus, kReadId };
constexpr u32 kFirstFourOpcodes = 0x04030201;
constexpr u32 kReadStatusOpcode = 0x05;
constexpr u16 kOpcodeTypes = 0xFA6F;
constexpr u8 kReadIdOpcodes[] = {0x90, 0xAB, 0x15, 0x9F};

// The control word that sends menu entry `index` with `bytes` of data.
constexpr u32 Command(MenuIndex index, u32 bytes, u32 prefix = 0) {
  using namespace ich_sequencer;
  return prefix | InField(index, kOpcodeIndexMask) |
         (bytes != 0 ? kDataPhase | InField(bytes - 1, kByteCountMask) : 0);
}

u64 Window(NAL_ADAPTER_HANDLE adapter) { return Hw(adapter)->flash_address; }

// Runs `access` on the controller's window, if the adapter has one.
template <typename Access>
NAL_STATUS WithWindow(NAL_ADAPTER_HANDLE adapter, Access access) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  if (!IsChipsetLan(adapter->MacType) || Window(adapter) == 0) return FlashBadImage();
  access(Window(adapter));
  return NAL_SUCCESS;
}

// Nothing of an earlier command may stay in the control word: it could be a prefix or a byte count.
NAL_STATUS Send(NAL_ADAPTER_HANDLE adapter, u32 command, u32 address, std::optional<u8> data) {
  using namespace ich_sequencer;
  constexpr u32 kCommandBits = kAtomic | kSecondPrefix | kOpcodeIndexMask | kByteCountMask | kDataPhase;
  u32 control = 0;
  if (const NAL_STATUS status = NalIchFlashControlSSReadCtrl(adapter, &control)) return status;
  _NalE1000WriteIch8Reg(Window(adapter), ich_flash::FADDR, address & ich_flash::kAddressMask);
  if (data) _NalE1000WriteIch8Reg(Window(adapter), ich_flash::FDATA0, *data);
  NalIchFlashControlSSWriteCtrl(adapter, (control & ~kCommandBits) | command);
  return NalIchFlashControlSSCycle(adapter, kPolls);
}

NAL_STATUS Run(NAL_ADAPTER_HANDLE adapter, u32 command, u32 address = 0, std::optional<u8> data = {}) {
  if (const NAL_STATUS status = NalIchFlashControlSSInitCycle(adapter)) return status;
  return Send(adapter, command, address, data);
}

u32 Answer(NAL_ADAPTER_HANDLE adapter) { return _NalE1000ReadIch8Reg(Window(adapter), ich_flash::FDATA0); }

NAL_STATUS WriteMenu(NAL_ADAPTER_HANDLE adapter, u32 readId, u32 sectorErase, u32 blockErase) {
  const u32 menu[] = {kFirstFourOpcodes,
                      kReadStatusOpcode | readId << 8 | sectorErase << 16 | blockErase << 24};
  return NalIchFlashControlSSWriteOpcodeMenu(adapter, menu);
}

void UseChip(NAL_ADAPTER_HANDLE adapter, u16 id, u8 readIdOpcode) {
  NAL_FLASH_INFO& flash = adapter->FlashInfo;
  // A chip that is known by name alone has no opcodes to load.
  const NAL_FLASH_CHIP* chip = nullptr;
  if (_NalGetFlashChipInformationById(id, &chip)) _NalSerialPopulateFlashInformation(adapter, chip, 0);
  WriteMenu(adapter, readIdOpcode, flash.SectorEraseOpcode, flash.BlockEraseOpcode);
  _NalE1000WriteIch8Reg16(Window(adapter), ich_flash::PREOP, flash.PrefixOpcodes);
  NalMaskedDebugPrint(NAL_DBG_FLASH, "Flash 0x%04x not in table, setting size to 64k default\n", id);
  flash.FlashTableSize = 0x10000;
}

NAL_STATUS ReadBytes(NAL_ADAPTER_HANDLE adapter, u32 address, std::span<u8> bytes) {
  for (u8& byte : bytes) {
    if (const NAL_STATUS status = NalReadFlash8(adapter, address++, &byte)) return status;
  }
  return NAL_SUCCESS;
}

}  // namespace

NAL_STATUS NalIchFlashControlSSReadCtrl(NAL_ADAPTER_HANDLE adapter, u32* control) {
  return WithWindow(adapter, [&](u64 window) {
    *control = _NalE1000ReadIch8Reg(window, ich_flash::SSFSTS) >> ich_sequencer::kControlShift;
  });
}

NAL_STATUS NalIchFlashControlSSWriteCtrl(NAL_ADAPTER_HANDLE adapter, u32 control) {
  return WithWindow(adapter, [&](u64 window) {
    _NalE1000WriteIch8Reg(window, ich_flash::SSFSTS, control << ich_sequencer::kControlShift);
  });
}

NAL_STATUS NalIchFlashControlSSReadStatus(NAL_ADAPTER_HANDLE adapter, u8* state) {
  return WithWindow(adapter, [&](u64 window) { *state = _NalE1000ReadIch8Reg8(window, ich_flash::SSFSTS); });
}

NAL_STATUS NalIchFlashControlSSWriteStatus(NAL_ADAPTER_HANDLE adapter, u8 state) {
  return WithWindow(adapter, [&](u64 window) { _NalE1000WriteIch8Reg8(window, ich_flash::SSFSTS, state); });
}

NAL_STATUS NalIchFlashControlSSWriteOpcodeTypes(NAL_ADAPTER_HANDLE adapter, u16 types) {
  return WithWindow(adapter, [&](u64 window) { _NalE1000WriteIch8Reg16(window, ich_flash::OPTYPE, types); });
}

NAL_STATUS NalIchFlashControlSSWriteOpcodeMenu(NAL_ADAPTER_HANDLE adapter, const u32 menu[2]) {
  return WithWindow(adapter, [&](u64 window) {
    _NalE1000WriteIch8Reg(window, ich_flash::OPMENU, menu[0]);
    _NalE1000WriteIch8Reg(window, ich_flash::OPMENU + 4, menu[1]);
  });
}

NAL_STATUS NalIchFlashControlSSInitCycle(NAL_ADAPTER_HANDLE adapter) {
  u8 state = 0;
  if (const NAL_STATUS status = NalIchFlashControlSSReadStatus(adapter, &state)) return status;
  const auto idle = [&] {
    NalIchFlashControlSSReadStatus(adapter, &state);
    return !(state & ich_sequencer::kInProgress);
  };
  if (!(state & ich_sequencer::kError) && !NalPoll(kPolls, kPollInterval, idle)) return TimeoutError();
  return NalIchFlashControlSSWriteStatus(adapter, state | ich_sequencer::kDone | ich_sequencer::kError);
}

NAL_STATUS NalIchFlashControlSSCycle(NAL_ADAPTER_HANDLE adapter, u32 polls) {
  u32 control = 0;
  if (const NAL_STATUS status = NalIchFlashControlSSReadCtrl(adapter, &control)) return status;
  NalIchFlashControlSSWriteCtrl(adapter, control | ich_sequencer::kGo);
  u8 state = 0;
  const bool ended = NalPoll(polls, kPollInterval, [&] {
    NalIchFlashControlSSReadStatus(adapter, &state);
    return state & (ich_sequencer::kDone | ich_sequencer::kError);
  });
  if (!ended) return TimeoutError();
  return state & ich_sequencer::kError ? HardwareFailure() : NAL_SUCCESS;
}

NAL_STATUS NalIchFlashControlSSReadData(NAL_ADAPTER_HANDLE adapter, u32 address, u8* value) {
  if (const NAL_STATUS status = Run(adapter, Command(kRead, 1), address)) return status;
  *value = static_cast<u8>(Answer(adapter));
  return NAL_SUCCESS;
}

NAL_STATUS NalIchFlashControlSSWriteData(NAL_ADAPTER_HANDLE adapter, u32 address, u8 value) {
  return Run(adapter, Command(kProgram, 1, ich_sequencer::kAtomic), address, value);
}

NAL_STATUS _NalIchFlashControlGetFlashId(NAL_ADAPTER_HANDLE adapter, u16* id) {
  if (const NAL_STATUS status = Run(adapter, Command(kReadId, 3))) return status;
  const u32 answer = Answer(adapter);
  const u8 maker = static_cast<u8>(answer);
  const u8 chip = static_cast<u8>(answer >> 8);
  // A chip that only repeats its device byte is taken for a Winbond.
  *id = (maker == chip && chip != 0 ? kWinbondMaker : maker) << 8 | chip;
  return NAL_SUCCESS;
}

NAL_STATUS NalIchFlashControlWriteEnable(NAL_ADAPTER_HANDLE adapter) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  return adapter->FlashInfo.ChipTableId >> 8 == kSstMaker ? NalIchFlashSSTWriteEnable(adapter) : NAL_SUCCESS;
}

NAL_STATUS NalIchFlashSSTWriteEnable(NAL_ADAPTER_HANDLE adapter) {
  constexpr u8 kBitsToKeep = 0x32;
  u8 state = 0;
  if (const NAL_STATUS status = NalIchFlashControlSSReadStatus(adapter, &state)) return status;
  if (!(state & (ich_sequencer::kDone | ich_sequencer::kError))) return NAL_SUCCESS;
  NalDelayMilliseconds(1);
  NalIchFlashControlSSInitCycle(adapter);  // A controller that stays busy fails the command too.
  return Send(adapter, Command(kWriteStatus, 1, ich_sequencer::kAtomic | ich_sequencer::kSecondPrefix), 0,
              state & kBitsToKeep);
}

NAL_STATUS NalIchFlashControlWriteDisable(NAL_ADAPTER_HANDLE adapter) {
  return Run(adapter, Command(kWriteDisable, 0));
}

NAL_STATUS NalIchFlashControlInitSwSeq(NAL_ADAPTER_HANDLE adapter) {
  for (const u8 opcode : kReadIdOpcodes) {
    if (const NAL_STATUS status = WriteMenu(adapter, opcode, 0, 0)) return status;
    NalIchFlashControlSSWriteOpcodeTypes(adapter, kOpcodeTypes);
    u16 id = 0;
    _NalIchFlashControlGetFlashId(adapter, &id);  // No chip has the id that a failure leaves.
    if (_NalLookupFlashChipIdAndStatus(id, nullptr) == NAL_SUCCESS) {
      UseChip(adapter, id, opcode);
      return NAL_SUCCESS;
    }
    NalMaskedDebugPrint(NAL_DBG_FLASH, "FlashId 0x%04x is not recognized, trying another method to ID\n", id);
  }
  return FlashBadImage();
}

NAL_STATUS NalIchDetectFlashComponents(NAL_ADAPTER_HANDLE adapter) {
  constexpr u8 kSignature[] = {0x5A, 0xA5, 0xF0, 0x0F};
  constexpr u32 kComponentSectionByte = 4;  // In units of 16 bytes.
  constexpr u8 kDensityMask = 0x07;
  constexpr u32 kSmallestChipBytes = 0x80000;

  u16 state = 0;
  const auto readState = [&](u64 window) { state = _NalE1000ReadIch8Reg16(window, ich_flash::HSFSTS); };
  if (const NAL_STATUS status = WithWindow(adapter, readState)) return status;
  if (!(state & ich_flash::kDescriptorValid)) NalIchSetSoftwareSequencing(adapter);

  u8 signature[std::size(kSignature)] = {};
  u8 section = 0;
  u8 component = 0;
  if (ReadBytes(adapter, 0, signature) != NAL_SUCCESS || !std::ranges::equal(signature, kSignature) ||
      NalReadFlash8(adapter, kComponentSectionByte, &section) != NAL_SUCCESS ||
      NalReadFlash8(adapter, 16 * section, &component) != NAL_SUCCESS) {
    return FlashBadImage();
  }
  NAL_FLASH_INFO& flash = adapter->FlashInfo;
  const u32 bytes = kSmallestChipBytes << (component & kDensityMask);
  flash.FlashTableSize = flash.FlashPhysicalSize = flash.FlashSize = bytes;
  return NAL_SUCCESS;
}

NAL_STATUS NalIchSetSoftwareSequencing(NAL_ADAPTER_HANDLE adapter) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  adapter->Dispatch.ReadFlash8 = NalIchFlashControlSSReadData;
  adapter->Dispatch.WriteFlash8 = NalIchFlashControlSSWriteData;
  adapter->Dispatch.FlashWriteEnable = NalIchFlashControlWriteEnable;
  adapter->Dispatch.FlashWriteDisable = NalIchFlashControlWriteDisable;
  return NAL_SUCCESS;
}
