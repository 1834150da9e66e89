// Handing the rings to the controller, switching its units, and selecting a queue.
#include "intel/adapters/module0/i8254x_queues.h"

#include <cstring>

#include "intel/adapters/module0/i8254x_descriptors.h"
#include "intel/adapters/module0/i8254x_i.h"
#include "intel/adapters/module0/i8254x_registers.h"

using namespace e1000;
using namespace i8254x;
using reg::OfQueue;

namespace {

// The PCI Express controllers before the 82575, whose second form of descriptor is the extended one.
constexpr bool HasExtendedDescriptors(NAL_MAC_TYPE type) { return IsExpress(type) && !Is82575Family(type); }

// A ring's address and length are three registers in a row.
template <typename Queue>
void WriteRingPlace(NAL_ADAPTER_HANDLE adapter, u32 first, const Queue& queue) {
  NalWriteMacRegister32(adapter, first, NalLow32(queue.RingPhysicalAddress));
  NalWriteMacRegister32(adapter, first + 4, NalHigh32(queue.RingPhysicalAddress));
  NalWriteMacRegister32(adapter, first + 8, queue.DescriptorCount * sizeof(NAL_GENERIC_DESCRIPTOR));
}

void _NalI8254xSetupTransmitStructuresPerQueue(NAL_ADAPTER_HANDLE adapter, NAL_I8254X_TX_QUEUE& tx, u32 q) {
  if (tx.Ring == 0) return;
  NalKMemset(tx.Ring, 0, tx.DescriptorCount * sizeof(NAL_GENERIC_DESCRIPTOR));
  tx.NextToUse = 0;
  tx.FreeCount = tx.DescriptorCount;
  for (u32 i = 0; i < tx.DescriptorCount; ++i) ReleaseBuffer(adapter, tx, q, i);

  WriteRingPlace(adapter, OfQueue(reg::TDBAL0, q), tx);
  tx.HeadRegister = _NalI82542TranslateMacRegister(adapter, OfQueue(reg::TDH0, q));
  tx.TailRegister = _NalI82542TranslateMacRegister(adapter, OfQueue(reg::TDT0, q));
  NalWriteMacRegister32(adapter, tx.HeadRegister, 0);
  NalWriteMacRegister32(adapter, tx.TailRegister, 0);
  if (UsesHeadWriteBack(adapter, tx)) {
    NalWriteMacRegister32(adapter, OfQueue(reg::TDWBAL0, q),
                          NalLow32(tx.HeadWriteBackPhysicalAddress) | tdwbal::kEnable);
    NalWriteMacRegister32(adapter, OfQueue(reg::TDWBAH0, q), NalHigh32(tx.HeadWriteBackPhysicalAddress));
    NalWriteDma<u32>(tx.HeadWriteBack, 0);
  }
}

constexpr u32 BufferSizeCode(u32 bytes) {
  constexpr struct {
    u32 bytes;
    u32 code;
    u32 scale;
  } kCodes[] = {{512, 2, 0},
                {1024, 1, 0},
                {2048, 0, 0},
                {4096, 3, rctl::kLargeBuffers},
                {8192, 2, rctl::kLargeBuffers},
                {16384, 1, rctl::kLargeBuffers}};
  for (const auto& row : kCodes) {
    if (row.bytes == bytes) return InField(row.code, rctl::kBufferSizeMask) | row.scale;
  }
  return rctl::kBufferSizeMask;  // 256 bytes.
}

void SelectExtendedStatus(NAL_ADAPTER_HANDLE adapter, NAL_DESCRIPTOR_TYPE type) {
  NalClearMacRegisterBits(adapter, reg::RCTL, rctl::kDescriptorTypeMask);
  NalModifyMacRegister32(adapter, reg::RFCTL, rfctl::kExtendedStatus,
                         type == NAL_DESCRIPTOR_ADVANCED ? rfctl::kExtendedStatus : 0);
}

void _NalI8254xSetupRxDefaultsOnQueue(NAL_ADAPTER_HANDLE adapter, u32 q) {
  constexpr u32 kPoolDefaults = 0x59010000;
  const NAL_MAC_TYPE type = adapter->MacType;
  const bool sizeInRctl = kFrameBufferBytes < 4096 || !Is82575Family(type);
  NalModifyMacRegister32(
      adapter, reg::RCTL, sizeInRctl ? rctl::kLargeBuffers : 0,
      rctl::kStripCrc | rctl::kLongPackets | (sizeInRctl ? BufferSizeCode(kFrameBufferBytes) : 0));
  if (type >= NAL_MAC_82576) NalSetMacRegisterBits(adapter, reg::VMOLR + 4 * q, kPoolDefaults);
  if (HasExtendedDescriptors(type)) SelectExtendedStatus(adapter, NalGetRxDescriptorType(adapter));
  if (Is82575Family(type)) {
    const u32 kilobytes = kFrameBufferBytes > 2048 ? kFrameBufferBytes / 1024 : 0;
    const u32 form = InField(Family(adapter).RxQueues[q].DescriptorType, srrctl::kDescriptorTypeMask);
    // Bits left over in the size would let the controller write beyond the buffers.
    NalModifyMacRegister32(
        adapter, OfQueue(reg::SRRCTL0, q),
        srrctl::kBufferKilobytesMask | srrctl::kHeaderSizeMask | srrctl::kDescriptorTypeMask,
        kilobytes | form | srrctl::kDropWhenFull);
  }
}

void SetUnlessSet(NAL_ADAPTER_HANDLE adapter, u32 offset, u32 bit) {
  const u32 value = _NalReadMacReg(adapter, offset);
  if (!(value & bit)) NalWriteMacRegister32(adapter, offset, value | bit);
}

void GiveAllDescriptors(NAL_ADAPTER_HANDLE adapter, NAL_I8254X_RX_QUEUE& rx) {
  NalWriteMacRegister32(adapter, rx.HeadRegister, 0);
  NalWriteMacRegister32(adapter, rx.TailRegister, rx.DescriptorCount - 1);
  rx.NextToClean = 0;
}

void _NalI8254xSetupReceiveRegistersPerQueue(NAL_ADAPTER_HANDLE adapter, NAL_I8254X_RX_QUEUE& rx, u32 q) {
  WriteRingPlace(adapter, OfQueue(reg::RDBAL0, q), rx);
  GiveAllDescriptors(adapter, rx);
  if (adapter->MacType != NAL_MAC_82542) return;
  // Its second ring goes unused.
  for (const u32 offset : {reg::RDBAL0, reg::RDBAH0, reg::RDLEN0, reg::RDH0, reg::RDT0}) {
    NalWriteMacRegister32(adapter, OfQueue(offset, 1), 0);
  }
}

void _NalI82571SetupReceiveRegistersPerQueue(NAL_ADAPTER_HANDLE adapter, NAL_I8254X_RX_QUEUE& rx, u32 q) {
  SelectExtendedStatus(adapter, rx.DescriptorType);
  _NalI8254xSetupRxDefaultsOnQueue(adapter, q);
  _NalI8254xSetupReceiveRegistersPerQueue(adapter, rx, q);
}

// From the 82575 on, a queue takes its tail only while it and the receiver are enabled.
void _NalI82575SetupReceiveRegistersPerQueue(NAL_ADAPTER_HANDLE adapter, NAL_I8254X_RX_QUEUE& rx, u32 q) {
  SetUnlessSet(adapter, reg::RCTL, rctl::kEnable);
  SetUnlessSet(adapter, OfQueue(reg::RXDCTL0, q), rxdctl::kEnable);
  _NalI8254xSetupRxDefaultsOnQueue(adapter, q);
  _NalI8254xSetupReceiveRegistersPerQueue(adapter, rx, q);
}

void _NalI82580SetupReceiveRegistersPerQueue(NAL_ADAPTER_HANDLE adapter, NAL_I8254X_RX_QUEUE& rx, u32 q) {
  SetUnlessSet(adapter, OfQueue(reg::RXDCTL0, q), rxdctl::kEnable);
  WriteRingPlace(adapter, OfQueue(reg::RDBAL0, q), rx);
  _NalI8254xSetupRxDefaultsOnQueue(adapter, q);
  SetUnlessSet(adapter, reg::RCTL, rctl::kEnable);
  GiveAllDescriptors(adapter, rx);
}

void _NalI8254xSetupReceiveStructuresPerQueue(NAL_ADAPTER_HANDLE adapter, NAL_I8254X_RX_QUEUE& rx, u32 q) {
  if (rx.Ring == 0) return;
  rx.HeadRegister = OfQueue(reg::RDH0, q);
  rx.TailRegister = OfQueue(reg::RDT0, q);
  rx.ReceivedCount = 0;
  for (u32 i = 0; i < rx.DescriptorCount; ++i) {
    WriteDescriptor(rx, i, EmptyReceiveDescriptor(adapter, rx, i));
    rx.ShadowRing[i] = {};
  }

  if (adapter->MacType == NAL_MAC_82580) {
    _NalI82580SetupReceiveRegistersPerQueue(adapter, rx, q);
  } else if (Is82575Family(adapter->MacType)) {
    _NalI82575SetupReceiveRegistersPerQueue(adapter, rx, q);
  } else if (IsExpress(adapter->MacType)) {
    _NalI82571SetupReceiveRegistersPerQueue(adapter, rx, q);
  } else {
    _NalI8254xSetupReceiveRegistersPerQueue(adapter, rx, q);
  }
}

void _NalI8254xSetupReceiveStructures(NAL_ADAPTER_HANDLE adapter) {
  for (u32 q = 0; q < Family(adapter).RxQueueCount; ++q) {
    _NalI8254xSetupReceiveStructuresPerQueue(adapter, Family(adapter).RxQueues[q], q);
  }
}

void _NalI8254xSetupTransmitStructures(NAL_ADAPTER_HANDLE adapter) {
  for (u32 q = 0; q < Family(adapter).TxQueueCount; ++q) {
    _NalI8254xSetupTransmitStructuresPerQueue(adapter, Family(adapter).TxQueues[q], q);
  }
}

u32 MultipleQueueMode(NAL_ADAPTER_HANDLE adapter) {
  return _NalReadMacReg(adapter, reg::MRQC) & mrqc::kModeMask;
}

void EnableReceiveUnit(NAL_ADAPTER_HANDLE adapter) {
  constexpr u32 kUnfiltered = kAcceptEverything & ~rctl::kStoreBadPackets;
  u32 control = _NalReadMacReg(adapter, reg::RCTL) | rctl::kEnable | kAcceptEverything;
  if (adapter->MacType >= NAL_MAC_82576 && MultipleQueueMode(adapter) == mrqc::kModeVmdq) {
    control &= ~kUnfiltered;
  }
  NalWriteMacRegister32(adapter, reg::RCTL, control);

  const NAL_I8254X_RX_QUEUE* rx = ReadyRxQueue(adapter, 0);
  if (adapter->MacType == NAL_MAC_82580 && Hw(adapter)->mac.fpga_platform && rx) {
    NalDelayMilliseconds(500);
    NalWriteMacRegister32(adapter, reg::RDT0, rx->DescriptorCount - 1);
  }
  NalSetMacRegisterBits(adapter, ReceiveAddressHigh(adapter, 0), rah::kAddressValid);
  // Writing the tail, even unchanged, makes the queue fetch its descriptors.
  if (Is82575Family(adapter->MacType)) NalSetMacRegisterBits(adapter, reg::RDT0, 0);
}

void DisableReceiveUnit(NAL_ADAPTER_HANDLE adapter) {
  constexpr u32 kCommonAddressEntries = 15;
  NalClearMacRegisterBits(adapter, reg::RCTL, rctl::kEnable | kAcceptEverything);
  for (u32 entry = 0; entry < kCommonAddressEntries; ++entry) {
    NalClearMacRegisterBits(adapter, ReceiveAddressHigh(adapter, entry), rah::kAddressValid);
  }
  NalWriteMacRegister32(adapter, reg::WUC, 0);
}

void EnableTransmitQueue(NAL_ADAPTER_HANDLE adapter, u32 q) {
  if (Is82575Family(adapter->MacType)) {
    NalSetMacRegisterBits(adapter, OfQueue(reg::TXDCTL0, q), txdctl::kEnable);
  } else if (adapter->MacType == NAL_MAC_ICH9) {
    NalModifyMacRegister32(adapter, OfQueue(reg::TARC0, q), Bit(1), tarc::kEnable | Bit(0));
  } else {
    NalSetMacRegisterBits(adapter, OfQueue(reg::TARC0, q), tarc::kEnable);
  }
}

}  // namespace

void _NalI8254xSetupTxRxResources(NAL_ADAPTER_HANDLE adapter) {
  _NalI8254xSetupReceiveStructures(adapter);
  _NalI8254xSetupTransmitStructures(adapter);
}

void _NalI8254xSetupTxDefaults(NAL_ADAPTER_HANDLE adapter) {
  constexpr u32 kCollisionDefaults = 0x0003F0F0;
  constexpr u32 kGapsOf82542 = 0x00A0080A;
  constexpr u32 kCopperGaps = 0x00602008;
  constexpr u32 kOpticalGaps = 0x00602009;
  const NAL_MAC_TYPE type = adapter->MacType;
  const u32 requests = type == NAL_MAC_ICH8 || type == NAL_MAC_ICH9 ? tctl::kMultipleRequests : 0;
  NalSetMacRegisterBits(adapter, reg::TCTL, kCollisionDefaults | tctl::kPadShortPackets | requests);
  const u32 gaps = IsCopper(adapter) ? kCopperGaps : kOpticalGaps;
  NalWriteMacRegister32(adapter, reg::TIPG, type == NAL_MAC_82542 ? kGapsOf82542 : gaps);
}

void _NalI8254xSetupRxDefaults(NAL_ADAPTER_HANDLE adapter) { _NalI8254xSetupRxDefaultsOnQueue(adapter, 0); }

NAL_STATUS NalI8254xSetTransmitUnit(NAL_ADAPTER_HANDLE adapter, bool enable) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  NalModifyMacRegister32(adapter, reg::TCTL, tctl::kEnable, enable ? tctl::kEnable : 0);
  // Selecting a queue enables it. Should it have no ring, the first transmit says so.
  if (enable) NalSetCurrentTxQueue(adapter, Family(adapter).CurrentTxQueue);
  return NAL_SUCCESS;
}

NAL_STATUS NalI8254xSetReceiveUnit(NAL_ADAPTER_HANDLE adapter, bool enable) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  if (enable) {
    EnableReceiveUnit(adapter);
  } else {
    DisableReceiveUnit(adapter);
  }
  if (Hw(adapter)->device_id == device::k82575Fpga) {
    NalClearMacRegisterBits(adapter, reg::UNDOCUMENTED_2814, Bit(12));
  }
  return NAL_SUCCESS;
}

NAL_STATUS _NalI8254xSetCurrentTxQueue(NAL_ADAPTER_HANDLE adapter, u32 queue) {
  NAL_I8254X_ADAPTER_STRUCTURE& family = Family(adapter);
  if (queue >= family.TxQueueCount) return NAL_INVALID_PARAMETER;
  family.CurrentTxQueue = queue;
  if (family.TxQueueCount == 1) return NAL_SUCCESS;
  if (!ReadyTxQueue(adapter, queue)) {
    if (const NAL_STATUS status = NalI8254xAllocateTransmitResources(adapter, 0)) return status;
    _NalI8254xSetupTransmitStructuresPerQueue(adapter, family.TxQueues[queue], queue);
  }
  EnableTransmitQueue(adapter, queue);
  return NAL_SUCCESS;
}

NAL_STATUS _NalI8254xSetCurrentRxQueue(NAL_ADAPTER_HANDLE adapter, u32 queue) {
  NAL_I8254X_ADAPTER_STRUCTURE& family = Family(adapter);
  if (queue >= family.RxQueueCount) return NAL_INVALID_PARAMETER;
  family.CurrentRxQueue = queue;
  if (family.RxQueueCount == 1 || ReadyRxQueue(adapter, queue)) return NAL_SUCCESS;
  if (const NAL_STATUS status = _NalI8254xAllocateReceiveResourcesPerQueue(adapter, 0, queue)) return status;
  _NalI8254xSetupReceiveStructuresPerQueue(adapter, family.RxQueues[queue], queue);
  return NAL_SUCCESS;
}

u32 _NalI8254xGetCurrentTxQueue(NAL_ADAPTER_HANDLE adapter) { return Family(adapter).CurrentTxQueue; }
u32 _NalI8254xGetCurrentRxQueue(NAL_ADAPTER_HANDLE adapter) { return Family(adapter).CurrentRxQueue; }
u32 _NalI8254xGetTxQueueCount(NAL_ADAPTER_HANDLE adapter) { return Family(adapter).TxQueueCount; }
u32 _NalI8254xGetRxQueueCount(NAL_ADAPTER_HANDLE adapter) { return Family(adapter).RxQueueCount; }

bool _NalI8254xIsQueueEnabled(NAL_ADAPTER_HANDLE adapter, u32 queue, bool transmit) {
  const auto has = [&](u32 ofQueue0, u32 bit) {
    return (_NalReadMacReg(adapter, OfQueue(ofQueue0, queue)) & bit) != 0;
  };
  if (queue >= (transmit ? Family(adapter).TxQueueCount : Family(adapter).RxQueueCount)) return false;
  if (Is82575Family(adapter->MacType)) {
    return transmit ? has(reg::TXDCTL0, txdctl::kEnable) : has(reg::RXDCTL0, rxdctl::kEnable);
  }
  if (transmit) return IsChipsetLan(adapter->MacType) ? has(reg::TARC0, tarc::kEnable) : queue == 0;
  return queue == 0 || (adapter->MacType == NAL_MAC_ICH10 && MultipleQueueMode(adapter) != 0);
}

NAL_STATUS _NalI8254xGetRxControlStructureForQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, void* copy) {
  if (queue >= NalGetRxQueueCount(adapter) || !copy) return NAL_INVALID_PARAMETER;
  std::memcpy(copy, &Family(adapter).RxQueues[queue], sizeof(NAL_I8254X_RX_QUEUE));
  return NAL_SUCCESS;
}

NAL_STATUS _NalI8254xSetTxDescriptorType(NAL_ADAPTER_HANDLE adapter, NAL_DESCRIPTOR_TYPE type) {
  if (!IsExpress(adapter->MacType)) return FeatureNotSupported();
  if (type > NAL_DESCRIPTOR_ADVANCED) return NAL_INVALID_PARAMETER;
  for (u32 q = 0; q < Family(adapter).TxQueueCount; ++q) Family(adapter).TxQueues[q].DescriptorType = type;
  return NAL_SUCCESS;
}

NAL_DESCRIPTOR_TYPE _NalI8254xGetRxDescriptorType(NAL_ADAPTER_HANDLE adapter) {
  const NAL_I8254X_ADAPTER_STRUCTURE& family = Family(adapter);
  if (!IsExpress(adapter->MacType) || family.RxQueueCount == 0) return NAL_DESCRIPTOR_LEGACY;
  return family.RxQueues[family.CurrentRxQueue].DescriptorType;
}
