// Commands to a 10/100 controller, its interrupts, and its command unit, which also sends the frames.
#include "intel/adapters/module1/i8255x_txrx.h"

#include <algorithm>

#include "intel/adapters/module1/i8255x_ring.h"

using namespace i8255x;

namespace {

constexpr u32 kDefaultBlocks = 64;

// A frame leaves one block more free than other commands do, so that the unit can always be stopped.
constexpr u32 kFreeBlocksForCommand = 2;
constexpr u32 kFreeBlocksForFrame = 3;

constexpr Microseconds kCommandPoll{5};
constexpr u32 kCommandPolls = 100;

constexpr ConfigMap kDefaultConfig = {0x18, 0x08, 0x00, 0x00, 0x00, 0x00, 0x32, 0x07, 0x01, 0x00, 0x2B,
                                      0x00, 0x60, 0x00, 0xF2, 0x49, 0x00, 0x40, 0xF2, 0x80, 0x3F, 0x05};
// Controllers before revision 8 take a shorter map.
constexpr NAL_MAC_TYPE kFirstWithFullConfig = NAL_MAC_I8255X + 8;
constexpr u8 kShortConfigBytes = 22;

// Empties a block, all but its link.
void _NalI8255xCleanCb(NAL_I8255X_CB_RECORD& record) {
  record.ByteCount = 0;
  NalWriteDma(record.BlockAddress(),
              CommandBlock{.header = {.link = BusAddress(record.Next->Block)},
                           .transmit = {.buffer_array = kNoAddress, .count = kEndOfFrame}});
}

// The newest finished block stays: the unit may be suspended on it, and reads it again to resume.
void ReclaimBlocks(NAL_I8255X_ADAPTER_STRUCTURE& family) {
  NAL_I8255X_CB_RECORD* newest = family.CbToSend;
  while (newest != family.CbToCleanUp) {
    newest = newest->Previous;
    if (IsComplete(newest->Block)) break;
  }
  for (; family.CbToCleanUp != newest; family.CbToCleanUp = family.CbToCleanUp->Next) {
    NAL_I8255X_CB_RECORD& record = *family.CbToCleanUp;
    if (IsComplete(record.Block)) family.Statistics[statistic::kBytesTransmitted] += record.ByteCount;
    _NalI8255xCleanCb(record);
  }
}

u32 NalI8255xGetTransmitResourceCount(NAL_ADAPTER_HANDLE adapter) {
  NAL_I8255X_ADAPTER_STRUCTURE& family = Family(adapter);
  if (!family.CbRing) return 0;
  ReclaimBlocks(family);
  u32 count = 0;
  for (const auto* record = family.CbToSend->Next; record != family.CbToCleanUp; record = record->Next)
    ++count;
  return count;
}

NAL_STATUS _NalI8255xTransmitFrame(NAL_ADAPTER_HANDLE adapter, CommandBlock& block,
                                   std::span<const u8> frame) {
  const auto length = static_cast<u16>(std::min<std::size_t>(frame.size(), kMaxFrameSize));
  block.header.command = block_command::kTransmit;
  block.transmit.buffer_array = kNoAddress;
  block.transmit.count = length | kEndOfFrame;
  block.transmit.threshold = static_cast<u8>(length / 8);
  block.transmit.buffers = 1;
  std::copy_n(frame.begin(), length, block.transmit.frame);
  Family(adapter).CbToSend->ByteCount = length;
  return length == frame.size() ? NAL_SUCCESS : PacketTooLarge();
}

NAL_STATUS _NalI8255xDisableCommandUnit(NAL_ADAPTER_HANDLE, CommandBlock& block, std::span<const u8>) {
  block.header.command = block_command::kNoOperation | block_command::kEndOfList;
  return NAL_SUCCESS;
}

void _NalI8255xDebugPrintTransmitRing(NAL_ADAPTER_HANDLE adapter) {
  int index = 0;
  for (NAL_I8255X_CB_RECORD& record : Records(Family(adapter).CbRing)) {
    const BlockHeader header = HeaderOf(record.Block);
    NalDebugPrint("Tx-%02i) Stat=%04x Cmd=%04x Link=%08x Cur=%8p Next=%8p, Phys=%08x\n", index++,
                  header.status, header.command, header.link, static_cast<void*>(&record),
                  static_cast<void*>(record.Next), BusAddress(record.Block));
  }
}

}  // namespace

NAL_STATUS _NalI8255xCsrIssueCommand(NAL_ADAPTER_HANDLE adapter, Command command, u32 pointer) {
  if (!NalPoll(kCommandPolls, kCommandPoll, [&] { return Read(adapter, csr::kCommand) == 0; })) {
    NalMaskedDebugPrint(NAL_DBG_ERROR, "Command failed and timed out (this should not happen)\n");
    return TimeoutError();
  }
  if (pointer != 0) Write(adapter, csr::kGeneralPointer, pointer);
  Write(adapter, csr::kCommand, static_cast<u8>(command));
  return NAL_SUCCESS;
}

u8 _NalI8255xGetCommandUnitStatus(NAL_ADAPTER_HANDLE adapter) {
  return Read(adapter, csr::kStatus) & unit_status::kCommandMask;
}

u8 _NalI8255xGetReceiveUnitStatus(NAL_ADAPTER_HANDLE adapter) {
  return Read(adapter, csr::kStatusWord) & unit_status::kReceiveMask;
}

NAL_STATUS NalI8255xSetInterrupts(NAL_ADAPTER_HANDLE adapter, bool enable) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  Modify(adapter, csr::kInterruptControl, kMaskInterrupts, enable ? 0 : kMaskInterrupts);
  return NAL_SUCCESS;
}

bool NalI8255xHasInterruptOccurred(NAL_ADAPTER_HANDLE adapter) {
  NalDelayMicroseconds(20);
  const u8 pending = Read(adapter, csr::kAcknowledge);
  return pending != 0 && pending != kAllInterrupts;
}

NAL_STATUS NalI8255xAllocateTransmitResources(NAL_ADAPTER_HANDLE adapter, u32 count) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  NAL_I8255X_ADAPTER_STRUCTURE& family = Family(adapter);
  family.CbRing = AllocateRing<NAL_I8255X_CB_RECORD>(count, kDefaultBlocks, sizeof(CommandBlock));
  for (NAL_I8255X_CB_RECORD& record : Records(family.CbRing)) {
    record.StagingBuffer = NalNewArray<u8>(NAL_I8255X_CB_RECORD::kStagingBufferSize);
    if (!record.StagingBuffer) {
      family.CbRing.reset();
      break;
    }
  }
  family.CbToCleanUp = family.CbToSend = family.CbRing.get();
  if (family.CbRing) return NAL_SUCCESS;
  NalMaskedDebugPrint(NAL_DBG_ERROR, "CB resource allocation failed.\n");
  return AllocationFailed();
}

NAL_STATUS NalI8255xFreeTransmitResources(NAL_ADAPTER_HANDLE adapter) {
  NAL_I8255X_ADAPTER_STRUCTURE& family = Family(adapter);
  family.CbRing.reset();
  family.CbToCleanUp = family.CbToSend = nullptr;
  return NAL_SUCCESS;
}

void _NalI8255xSetupTransmitStructures(NAL_ADAPTER_HANDLE adapter) {
  NAL_I8255X_ADAPTER_STRUCTURE& family = Family(adapter);
  for (NAL_I8255X_CB_RECORD& record : Records(family.CbRing)) _NalI8255xCleanCb(record);
  family.CbToCleanUp = family.CbToSend = family.CbRing.get();
  _NalI8255xDebugPrintTransmitRing(adapter);
}

void _NalI8255xSetConfigDefaults(NAL_ADAPTER_HANDLE adapter) {
  ConfigMap& map = Family(adapter).ConfigByteMap = kDefaultConfig;
  if (adapter->MacType < kFirstWithFullConfig) map[config::kByteCount] = kShortConfigBytes;
}

void _NalI8255xDebugPrintConfigByteMap(NAL_ADAPTER_HANDLE adapter) {
  const ConfigMap& map = Family(adapter).ConfigByteMap;
  for (u32 first = 0; first < map.size(); first += 8) {
    const u8* row = &map[first];
    NalDebugPrint("%02x %02x %02x %02x %02x %02x %02x %02x\n", row[0], row[1], row[2], row[3], row[4], row[5],
                  row[6], row[7]);
  }
}

NAL_STATUS _NalI8255xIssueFirstCb(NAL_ADAPTER_HANDLE adapter) {
  if (const u32 free = NalI8255xGetTransmitResourceCount(adapter); free < kFreeBlocksForCommand) {
    NalMaskedDebugPrint(NAL_DBG_ERROR, "_NalI8255xExecuteCb: ResourceCount = %d\n", free);
    return ResourceUnavailable();
  }
  NAL_I8255X_ADAPTER_STRUCTURE& family = Family(adapter);
  const NalDmaBlock& block = family.CbToSend->Block;
  NalWriteDma(block.Address(), BlockHeader{.command = block_command::kNoOperation | block_command::kSuspend,
                                           .link = BusAddress(family.CbToSend->Next->Block)});
  // A failure shows at the next block.
  _NalI8255xCsrIssueCommand(adapter, Command::kStart, BusAddress(block));
  family.CbToSend = family.CbToSend->Next;
  family.CommandUnitStarted = true;
  return NAL_SUCCESS;
}

NAL_STATUS NalI8255xSetTransmitUnit(NAL_ADAPTER_HANDLE adapter, bool enable) {
  if (!_NalIsHandleValidFunc(adapter)) return NAL_SUCCESS;
  NAL_I8255X_ADAPTER_STRUCTURE& family = Family(adapter);
  if (enable) {
    if (family.CommandUnitStarted) return NAL_SUCCESS;
    if (!family.AdapterStarted)
      NalDebugPrint("NalI8255xSetTransmitUnit: WARNING!!! AdapterStarted is FALSE!\n");
    return _NalI8255xIssueFirstCb(adapter);
  }
  const NAL_STATUS status = _NalI8255xExecuteCb(adapter, {}, _NalI8255xDisableCommandUnit);
  family.CommandUnitStarted = false;
  if (status == NAL_SUCCESS) {
    // The ring may be rewritten or freed next, so the unit has to be done with it.
    NalPoll(kCommandPolls, kCommandPoll,
            [&] { return _NalI8255xGetCommandUnitStatus(adapter) == unit_status::kCommandIdle; });
  }
  return status;
}

NAL_STATUS _NalI8255xSetupConfigureCb(NAL_ADAPTER_HANDLE adapter, CommandBlock& block, std::span<const u8>) {
  NAL_I8255X_ADAPTER_STRUCTURE& family = Family(adapter);
  block.header.command = block_command::kConfigure;
  block.configure = family.ConfigByteMap;
  family.FlowControlPauseTime = family.ConfigByteMap[config::kPauseTime];
  return NAL_SUCCESS;
}

NAL_STATUS _NalI8255xSetupMacAddress(NAL_ADAPTER_HANDLE, CommandBlock& block, std::span<const u8> address) {
  if (address.size() != sizeof block.address) return NAL_INVALID_PARAMETER;
  block.header.command = block_command::kAddressSetup;
  std::copy(address.begin(), address.end(), block.address);
  return NAL_SUCCESS;
}

NAL_STATUS _NalI8255xExecuteCb(NAL_ADAPTER_HANDLE adapter, std::span<const u8> argument,
                               NAL_I8255X_CB_FILLER filler) {
  NAL_I8255X_ADAPTER_STRUCTURE& family = Family(adapter);
  if (!family.CommandUnitStarted) {
    NalDebugPrint("_NalI8255xExecuteCb: Command issued when cmd unit not running\n");
    return AdapterStartRequired();
  }
  const u32 free = NalI8255xGetTransmitResourceCount(adapter);
  if (free < (filler == _NalI8255xTransmitFrame ? kFreeBlocksForFrame : kFreeBlocksForCommand)) {
    NalDebugPrint("_NalI8255xExecuteCb: No resources - ResourceCount = %d\n", free);
    return ResourceUnavailable();
  }

  NAL_I8255X_CB_RECORD& record = *family.CbToSend;
  record.ByteCount = 0;
  CommandBlock block{.header = {.link = BusAddress(record.Next->Block)}};
  const NAL_STATUS filled = filler(adapter, block, argument);
  block.header.command |= block_command::kSuspend;
  NalWriteDma(record.BlockAddress(), block);

  ClearCommandBits(record.Previous->Block, block_command::kSuspend);
  const NAL_STATUS resumed = _NalI8255xCsrIssueCommand(adapter, Command::kResume);
  family.CbToSend = record.Next;
  return filled != NAL_SUCCESS ? filled : resumed;
}

NAL_STATUS _NalI8255xTransmitDataOnQueue(NAL_ADAPTER_HANDLE adapter, u32, const u8* data, u32 length, u32*) {
  if (data == nullptr) return NAL_INVALID_PARAMETER;
  if (!Family(adapter).CommandUnitStarted) {
    NalDebugPrint("NalI8255xTransmitData: NAL_ADAPTER_START_REQUIRED!!!\n");
    return AdapterStartRequired();
  }
  return _NalI8255xExecuteCb(adapter, {data, length}, _NalI8255xTransmitFrame);
}

NAL_STATUS _NalI8255xTransmitDataOnQueueAndConfirm(NAL_ADAPTER_HANDLE adapter, u32 queue, const u8* data,
                                                   u32 length, u32 tries, u32* flags) {
  if (const NAL_STATUS status = _NalI8255xTransmitDataOnQueue(adapter, queue, data, length, flags))
    return status;
  const NalDmaBlock& sent = Family(adapter).CbToSend->Previous->Block;
  return NalPoll(tries, Microseconds{1}, [&] { return IsComplete(sent); }) ? NAL_SUCCESS : TransmitTimedOut();
}

NAL_STATUS _NalI8255xGetTransmitResourceCountOnQueue(NAL_ADAPTER_HANDLE adapter, u32, u32* count) {
  if (count == nullptr) return NAL_INVALID_PARAMETER;
  *count = NalI8255xGetTransmitResourceCount(adapter);
  return NAL_SUCCESS;
}
