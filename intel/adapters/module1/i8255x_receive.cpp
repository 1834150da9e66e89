// The receive unit of a 10/100 adapter and its ring of frame descriptors.
#include <algorithm>

#include "intel/adapters/module1/i8255x_ring.h"
#include "intel/adapters/module1/i8255x_txrx.h"

using namespace i8255x;

namespace {

constexpr u32 kDefaultDescriptors = 256;

void EmptyDescriptor(const NAL_I8255X_RFD_RECORD& record, u16 command) {
  NalWriteDma(record.BlockAddress(),
              ReceiveDescriptor{.header = {.command = command, .link = BusAddress(record.Next->Block)}});
}

// Makes the descriptor that was just read the end of the controller's list.
void _NalI8255xReturnRfdToRfa(NAL_ADAPTER_HANDLE adapter) {
  NAL_I8255X_RFD_RECORD*& record = Family(adapter).RxToProcess;
  EmptyDescriptor(*record, block_command::kEndOfList);
  ClearCommandBits(record->Previous->Block, block_command::kEndOfList);
  record = record->Next;
}

struct Backlog {
  u32 frames = 0;
  const NAL_I8255X_RFD_RECORD* first_empty = nullptr;  // null when the ring is full or missing
};

Backlog FindBacklog(const NAL_I8255X_ADAPTER_STRUCTURE& family) {
  const std::size_t size = Records(family.RxRing).size();
  Backlog backlog;
  for (const auto* record = family.RxToProcess; backlog.frames < size; record = record->Next) {
    if (!IsComplete(record->Block)) {
      backlog.first_empty = record;
      break;
    }
    ++backlog.frames;
  }
  return backlog;
}

// The unit goes on behind the frames that wait, so that none is overwritten or overtaken.
NAL_STATUS StartReceiveUnit(NAL_ADAPTER_HANDLE adapter) {
  const NAL_I8255X_RFD_RECORD* record = FindBacklog(Family(adapter)).first_empty;
  if (record == nullptr) return ResourceUnavailable();
  return _NalI8255xCsrIssueCommand(adapter, Command::kReceiveStart, BusAddress(record->Block));
}

void _NalI8255xSetReceiveUnitAfterRnr(NAL_ADAPTER_HANDLE adapter) {
  NalDebugPrint("RNR at Rx pointers: RxToProcess=%8p\n", static_cast<void*>(Family(adapter).RxToProcess));
  StartReceiveUnit(adapter);  // after a failure the next look at the ring tries again
}

void _NalI8255xCheckReceiveNoResources(NAL_ADAPTER_HANDLE adapter) {
  if (_NalI8255xGetReceiveUnitStatus(adapter) == unit_status::kReceiveNoResources) {
    _NalI8255xSetReceiveUnitAfterRnr(adapter);
  }
}

}  // namespace

NAL_STATUS NalI8255xAllocateReceiveResources(NAL_ADAPTER_HANDLE adapter, u32 count) {
  NAL_I8255X_ADAPTER_STRUCTURE& family = Family(adapter);
  family.RxRing = AllocateRing<NAL_I8255X_RFD_RECORD>(count, kDefaultDescriptors,
                                                      sizeof(ReceiveDescriptor) + kReceiveBufferSize);
  family.RxToProcess = family.RxRing.get();
  if (family.RxRing) return NAL_SUCCESS;
  NalMaskedDebugPrint(NAL_DBG_ERROR, "RX resource allocation failed.\n");
  return AllocationFailed();
}

NAL_STATUS NalI8255xFreeReceiveResources(NAL_ADAPTER_HANDLE adapter) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  Family(adapter).RxRing.reset();
  Family(adapter).RxToProcess = nullptr;
  return NAL_SUCCESS;
}

void _NalI8255xSetupReceiveStructures(NAL_ADAPTER_HANDLE adapter) {
  NAL_I8255X_ADAPTER_STRUCTURE& family = Family(adapter);
  family.RxToProcess = family.RxRing.get();
  for (const NAL_I8255X_RFD_RECORD& record : Records(family.RxRing)) {
    EmptyDescriptor(record, record.Next == family.RxToProcess ? block_command::kEndOfList : 0);
  }
}

NAL_STATUS NalI8255xSetReceiveUnit(NAL_ADAPTER_HANDLE adapter, bool enable) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  NAL_I8255X_ADAPTER_STRUCTURE& family = Family(adapter);
  if (enable == family.ReceiveUnitStarted) return NAL_SUCCESS;
  // Before the first start the descriptors are not linked, and the unit would run off into memory.
  if (enable && !family.HardwareResetDone) return AdapterStartRequired();

  const NAL_STATUS status =
      enable ? StartReceiveUnit(adapter) : _NalI8255xCsrIssueCommand(adapter, Command::kReceiveAbort);
  NalDelayMilliseconds(10);
  const u8 unit = _NalI8255xGetReceiveUnitStatus(adapter);
  if ((unit == unit_status::kReceiveReady) == enable) {
    family.ReceiveUnitStarted = enable;
    return status;
  }
  if (enable) {
    NalMaskedDebugPrint(NAL_DBG_ERROR, "RU did not start RuStatus = %02X\n", unit);
  } else {
    NalMaskedDebugPrint(NAL_DBG_ERROR, "RU did not stop\n");
  }
  return AdapterStartRequired();
}

NAL_STATUS _NalI8255xReceiveDataOnQueue(NAL_ADAPTER_HANDLE adapter, u32, u8* buffer, u32* length,
                                        u32* flags) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  NAL_I8255X_ADAPTER_STRUCTURE& family = Family(adapter);
  if (!family.RxRing) return NoReceivePending();
  const ScopeGuard restart([&] { _NalI8255xCheckReceiveNoResources(adapter); });
  const u64 address = family.RxToProcess->BlockAddress();
  const auto descriptor = NalReadDma<ReceiveDescriptor>(address);
  if (!(descriptor.header.status & kComplete)) return NoReceivePending();

  const u32 received = std::min<u32>(descriptor.count & kCountMask, kReceiveBufferSize);
  if (flags != nullptr) *flags = descriptor.count & kEndOfFrame ? NAL_RX_FLAG_END_OF_PACKET : 0;
  if (buffer != nullptr && length != nullptr && *length != 0) {
    *length = std::min(*length, received);
    NalKtoUMemcpy(buffer, address + sizeof descriptor, *length);
  }
  family.Statistics[statistic::kBytesReceived] += received;
  _NalI8255xReturnRfdToRfa(adapter);
  const bool closed = (descriptor.count & kEndOfFrame) && (descriptor.count & kCountValid);
  return closed ? NAL_SUCCESS : HardwareFailure();
}

NAL_STATUS _NalI8255xGetReceiveResourceCountOnQueue(NAL_ADAPTER_HANDLE adapter, u32, u32* count) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  if (count == nullptr) return NAL_INVALID_PARAMETER;
  *count = FindBacklog(Family(adapter)).frames;
  if (*count == 0) _NalI8255xCheckReceiveNoResources(adapter);
  return NAL_SUCCESS;
}
