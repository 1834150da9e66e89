// The pool of transmit buffers, and the copying of descriptors.
#include "intel/src/naltransmit.h"

#include <algorithm>
#include <span>

#include "intel/src/nal.h"
#include "intel/src/nalslot.h"

namespace {

constexpr u32 kSmallestUsefulPool = 8;

std::span<NAL_TRANSMIT_BUFFER> Pool(NAL_ADAPTER_HANDLE adapter) {
  return {adapter->TransmitBuffers.get(), adapter->TransmitBufferCount};
}

}  // namespace

NAL_STATUS _NalAllocateTransmitBuffers(NAL_ADAPTER_HANDLE adapter, u32 count, u32 size, u32 alignment) {
  auto entries = NalNewArray<NAL_TRANSMIT_BUFFER>(count);
  if (entries == nullptr) return AllocationFailed();
  _NalFreeTransmitBuffers(adapter);
  adapter->TransmitBuffers = std::move(entries);
  adapter->TransmitBufferSize = size;

  for (u32& made = adapter->TransmitBufferCount; made < count; ++made) {
    NAL_TRANSMIT_BUFFER& buffer = adapter->TransmitBuffers[made];
    buffer.VirtualAddress = _NalAllocateDeviceDmaMemory(adapter, size, alignment, &buffer.PhysicalAddress);
    if (buffer.VirtualAddress == 0) break;
    NalKMemset(buffer.VirtualAddress, 0, size);
  }
  if (adapter->TransmitBufferCount == count) return NAL_SUCCESS;
  if (adapter->TransmitBufferCount >= kSmallestUsefulPool) return AllocatedLessThanRequested();
  _NalFreeTransmitBuffers(adapter);
  return AllocationFailed();
}

NAL_STATUS _NalFreeTransmitBuffers(NAL_ADAPTER_HANDLE adapter) {
  for (const NAL_TRANSMIT_BUFFER& buffer : Pool(adapter))
    _NalFreeDeviceDmaMemory(adapter, buffer.VirtualAddress);
  adapter->TransmitBuffers.reset();
  adapter->TransmitBufferCount = adapter->NextTransmitBuffer = 0;
  return NAL_SUCCESS;
}

NAL_STATUS _NalResetAllTransmitBuffers(NAL_ADAPTER_HANDLE adapter) {
  for (NAL_TRANSMIT_BUFFER& buffer : Pool(adapter)) buffer.ReferenceCount = buffer.Owner = 0;
  adapter->NextTransmitBuffer = 0;
  return Pool(adapter).empty() ? AdapterStartRequired() : NAL_SUCCESS;
}

u32 _NalGetNextAvailableTransmitBuffer(NAL_ADAPTER_HANDLE adapter, u32 queue) {
  const NalLockGuard lock(&adapter->TransmitBufferLock);
  const u32 count = adapter->TransmitBufferCount;
  for (u32 i = 0; i < count; ++i) {
    const u32 index = (adapter->NextTransmitBuffer + i) % count;
    NAL_TRANSMIT_BUFFER& buffer = adapter->TransmitBuffers[index];
    if (buffer.ReferenceCount != 0) continue;
    buffer.ReferenceCount = 1;
    buffer.Owner = queue + 1;
    adapter->NextTransmitBuffer = (adapter->NextTransmitBuffer + 1) % count;
    return index;
  }
  return NAL_NO_TRANSMIT_BUFFER;
}

NAL_STATUS _NalReleaseTransmitBufferAt(NAL_ADAPTER_HANDLE adapter, u32* index, u32 queue) {
  if (*index >= adapter->TransmitBufferCount) return NAL_INVALID_PARAMETER;
  const NalLockGuard lock(&adapter->TransmitBufferLock);
  NAL_TRANSMIT_BUFFER& buffer = adapter->TransmitBuffers[*index];
  if (buffer.Owner != queue + 1 || buffer.ReferenceCount == 0) return NAL_INVALID_PARAMETER;
  --buffer.ReferenceCount;
  buffer.Owner = 0;
  *index = NAL_NO_TRANSMIT_BUFFER;
  return NAL_SUCCESS;
}

u32 _NalGetTransmitBufferCount(NAL_ADAPTER_HANDLE adapter) {
  return static_cast<u32>(std::ranges::count(Pool(adapter), 0u, &NAL_TRANSMIT_BUFFER::ReferenceCount));
}

NAL_STATUS _NalGetTransmitDescriptorCountOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, u32* count) {
  return nalslot::CallOr(NAL_SUCCESS, NotImplemented(), &nalslot::Slots::GetTransmitDescriptorCountOnQueue,
                         adapter, queue, count);
}

NAL_STATUS _NalGetTransmitResourceCountOnQueue(NAL_ADAPTER_HANDLE adapter, u32 queue, u32* count) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  u32 descriptors = 0;
  const NAL_STATUS status = _NalGetTransmitDescriptorCountOnQueue(adapter, queue, &descriptors);
  if (status == NAL_SUCCESS) *count = std::min(descriptors, _NalGetTransmitBufferCount(adapter));
  return status;
}

NAL_GENERIC_DESCRIPTOR* _NalFetchGenericDescriptor(u64 address, NAL_GENERIC_DESCRIPTOR* copy,
                                                   NAL_DESCRIPTOR_TYPE, bool direct) {
  if (direct && NalCanMapMemoryToUserSpace()) return reinterpret_cast<NAL_GENERIC_DESCRIPTOR*>(address);
  NalKtoUMemcpy(copy, address, sizeof *copy);
  return copy;
}

void _NalReturnGenericDescriptor(u64 address, const NAL_GENERIC_DESCRIPTOR* copy, NAL_DESCRIPTOR_TYPE type,
                                 bool direct) {
  if (!direct || !NalCanMapMemoryToUserSpace()) NalWriteDma(address, _NalSwapGenericDescriptor(*copy, type));
}
