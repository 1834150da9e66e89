// Moving descriptors into and out of the rings. Above this file they are always upright.
#pragma once

#include "intel/adapters/module3/ixgbe_i.h"

namespace ixgbe {

inline constexpr u32 kDescriptorSize = sizeof(NAL_GENERIC_DESCRIPTOR);

// The adapter's resource methods. Any other number means looking at the descriptors themselves.
inline constexpr u32 kByHeadRegister = 2;
inline constexpr u32 kByHeadWriteBack = 4;

// How descriptors lie in memory. Revision 0 of the 82598 wants every bit inverted.
enum class Form { kUpright, kInverted };

constexpr NAL_GENERIC_DESCRIPTOR Inverted(NAL_GENERIC_DESCRIPTOR descriptor) {
  return {~descriptor.Low, ~descriptor.High};
}

// For a transmit or a receive queue that has a ring.
template <typename Queue>
NAL_GENERIC_DESCRIPTOR LoadDescriptor(Form form, const Queue& queue, u32 index) {
  NAL_GENERIC_DESCRIPTOR copy{};
  _NalFetchGenericDescriptor(queue.Ring.Address() + index * kDescriptorSize, &copy, queue.DescriptorType,
                             false);
  // No bus address begins with 0xFF, so that marks the inverted form.
  if (form == Form::kUpright || copy.Low >> 56 != 0xFF) return copy;
  if constexpr (std::is_same_v<Queue, NAL_IXGBE_RX_QUEUE>) {
    NalMaskedDebugPrint(NAL_DBG_GENERAL,
                        "Inverting RX descriptor because buffer address starting in FF detected.");
  }
  return Inverted(copy);
}

template <typename Queue>
void StoreDescriptor(Form form, const Queue& queue, u32 index, NAL_GENERIC_DESCRIPTOR descriptor) {
  if (form == Form::kInverted) descriptor = Inverted(descriptor);
  _NalReturnGenericDescriptor(queue.Ring.Address() + index * kDescriptorSize, &descriptor,
                              queue.DescriptorType, false);
}

// Makes descriptor `index` an empty one that offers its buffer.
inline void ArmReceiveDescriptor(Form form, const NAL_IXGBE_RX_QUEUE& queue, u32 index) {
  const u64 buffer = queue.BufferPhysical(index);
  StoreDescriptor(form, queue, index, {buffer, queue.DescriptorType == NAL_DESCRIPTOR_ADVANCED ? buffer : 0});
}

// Keeps a copy of a descriptor whose frame was taken, arms it again and moves on to the next. The
// controller gets it back when `index` is written to the tail register.
inline void RecycleReceiveDescriptor(Form form, NAL_IXGBE_RX_QUEUE& queue, u32 index) {
  queue.RingCopy[index] = LoadDescriptor(form, queue, index);
  ArmReceiveDescriptor(form, queue, index);
  queue.NextToClean = NalNextIndex(queue, index);
}

}  // namespace ixgbe
