// The arithmetic of descriptor rings, which is the same in every family. A `Queue` is any record with
// a DescriptorCount.
#pragma once

#include "intel/src/nalrecords.h"

// What a resource allocation makes of the count that it was asked for.
constexpr u32 NalResourceCountOr(u32 count, u32 standard) {
  return count == 0 || count == NAL_DEFAULT_RESOURCE_COUNT ? standard : count;
}

// A ring's length register counts in steps of eight descriptors.
constexpr u32 NalRoundUpRingSize(u32 descriptors) {
  constexpr u32 kStep = 8;
  return (descriptors + kStep - 1) / kStep * kStep;
}

// The neighbours of a descriptor, in a queue that has a ring.
template <typename Queue>
u32 NalNextIndex(const Queue& queue, u32 index) {
  return index + 1 == queue.DescriptorCount ? 0 : index + 1;
}
template <typename Queue>
u32 NalPreviousIndex(const Queue& queue, u32 index) {
  return (index == 0 ? queue.DescriptorCount : index) - 1;
}

// The descriptors that are not the controller's: from the tail up to the head, so all when the two
// meet. None when either lies outside the ring, as on an adapter that has left the bus.
template <typename Queue>
u32 NalCountFromTailToHead(const Queue& queue, u32 head, u32 tail) {
  if (head >= queue.DescriptorCount || tail >= queue.DescriptorCount) return 0;
  return (head > tail ? head : head + queue.DescriptorCount) - tail;
}
