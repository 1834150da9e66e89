// Moving descriptors into and out of the rings. Revision 0 of the 82598 wants every descriptor
// bit-inverted in memory; above this file they are always upright.
#pragma once

#include "intel/adapters/module3/ixgbe_i.h"

namespace ixgbe {

inline constexpr u32 kDescriptorSize = sizeof(NAL_GENERIC_DESCRIPTOR);

// The adapter's resource methods. Any other number means looking at the descriptors themselves.
inline constexpr u32 kByHeadRegister = 2;
inline constexpr u32 kByHeadWriteBack = 4;

constexpr NAL_GENERIC_DESCRIPTOR Inverted(NAL_GENERIC_DESCRIPTOR descriptor) {
  return {~descriptor.Low, ~descriptor.High};
}

// For a transmit or a receive queue that has a ring.
template <typename Queue>
NAL_GENERIC_DESCRIPTOR LoadDescriptor(NAL_ADAPTER_HANDLE adapter, const Queue& queue, u32 index) {
  NAL_GENERIC_DESCRIPTOR copy{};
  _NalFetchGenericDescriptor(queue.Ring.Address() + index * kDescriptorSize, &copy, queue.DescriptorType,
                             false);
  // No bus address begins with 0xFF, so that marks the inverted form.
  if (!Is82598Revision0(adapter) || copy.Low >> 56 != 0xFF) return copy;
  if constexpr (std::is_same_v<Queue, NAL_IXGBE_RX_QUEUE>) {
    NalMaskedDebugPrint(NAL_DBG_GENERAL,
                        "Inverting RX descriptor because buffer address starting in FF detected.");
  }
  return Inverted(copy);
}

template <typename Queue>
void StoreDescriptor(NAL_ADAPTER_HANDLE adapter, const Queue& queue, u32 index,
                     NAL_GENERIC_DESCRIPTOR descriptor) {
  if (Is82598Revision0(adapter)) descriptor = Inverted(descriptor);
  _NalReturnGenericDescriptor(queue.Ring.Address() + index * kDescriptorSize, &descriptor,
                              queue.DescriptorType, false);
}

// Makes descriptor `index` an empty one that offers its buffer.
inline void ArmReceiveDescriptor(NAL_ADAPTER_HANDLE adapter, const NAL_IXGBE_RX_QUEUE& queue, u32 index) {
  const u64 buffer = queue.Buffer[index].PhysicalAddress();
  StoreDescriptor(adapter, queue, index,
                  {buffer, queue.DescriptorType == NAL_DESCRIPTOR_ADVANCED ? buffer : 0});
}

}  // namespace ixgbe
