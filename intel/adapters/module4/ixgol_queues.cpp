// Starting an ixgol adapter: its control queue, and the queues that are created through that.
#include "intel/adapters/module4/ixgol_i.h"

using namespace ixgol;
using namespace ixgol::queue_status;

namespace {

constexpr u32 kAlignment = 4096;
constexpr u32 kRingEntries = 32;
constexpr u32 kControlRingBytes = 2048;
constexpr u32 kCeRingBytes = 256;
constexpr u32 kCompletionRingBytes = 512;
constexpr u32 kWorkRingBytes = 2048;

// What the controller reads. The preset values are fixed; their meaning is not documented.

struct ControlQueueContext {
  u64 head = 0x400;
  u64 ring;
};

struct CompletionQueueContext {
  u32 unused = 0;
  u32 queue;
  u64 entries;
  u64 ring;
  u64 half_ring;  // the ring's address shifted right by one
};

struct CeQueueContext {
  u64 head = 0x80000000;
  u64 ring;
};

struct QueuePairContext {
  u64 head = 0x500;
  u64 send_ring;
  u64 receive_ring;
};

struct CreateRequest {
  u32 head[2];
  u64 completion_context;  // our own address of it
  u64 unused = 0;
  u64 target;  // the new queue's ring or context
  u64 half_completion_context = 0;
  u64 padding[3] = {};
};
static_assert(sizeof(CompletionQueueContext) == 32 && sizeof(CreateRequest) == 64);

template <typename Context>
NalDmaBlock BlockFor() {
  return NalDmaBlock(sizeof(Context), kAlignment);
}

// Null when memory runs out.
std::unique_ptr<NAL_IXGOL_QUEUES> AllocateQueues(u32 function) {
  auto queues = NalNew<NAL_IXGOL_QUEUES>();
  if (!queues) return nullptr;
  bool complete = true;
  const auto checked = [&](NalDmaBlock block) {
    if (!block) complete = false;
    return block;
  };
  const auto ring = [&](u32 bytes) { return NAL_IXGOL_RING{checked({bytes, kAlignment}), kRingEntries}; };

  queues->ce_queue_records[0] = ring(kCeRingBytes);
  queues->completion_queue_records[0] = {&queues->ce_queue_records[0], ring(kCompletionRingBytes)};
  NAL_IXGOL_QUEUE_PAIR& pair = queues->queue_pair_records[0];
  pair.Send = {ring(kWorkRingBytes), &queues->completion_queue_records[0], function};
  pair.Receive = {ring(kWorkRingBytes), &queues->completion_queue_records[0], function};

  queues->control_queue_ring = checked({kControlRingBytes, kAlignment});
  queues->control_queue_context = checked(BlockFor<ControlQueueContext>());
  queues->completion_queue_context = checked(BlockFor<CompletionQueueContext>());
  queues->ce_queue_context = checked(BlockFor<CeQueueContext>());
  queues->queue_pair_context = checked(BlockFor<QueuePairContext>());
  return complete ? std::move(queues) : nullptr;
}

// Waits about 100 ms for `awaited` in a queue's status; true when the last reading has `required`.
bool WaitForStatus(ixgol_hw* hw, u32 index, u32 awaited, u32 required) {
  u32 status = 0;
  for (u32 reads = 0; reads < 10 && !(status & awaited); ++reads) {
    status = ixgol_read_indexed_reg(hw, indexed::QueueStatus(index));
    NalDelayMilliseconds(10);
  }
  return status != NAL_ALL_ONES && (status & required);
}

bool CreateControlQueue(ixgol_hw* hw, NAL_IXGOL_QUEUES& queues, u32 index) {
  const NalDmaBlock& context = queues.control_queue_context;
  NalWriteDma(context.Address(), ControlQueueContext{.ring = queues.control_queue_ring.PhysicalAddress()});
  ixgol_write_indexed_reg(hw, indexed::ContextLow(index), NalLow32(context.PhysicalAddress()));
  ixgol_write_indexed_reg(hw, indexed::ContextHigh(index), NalHigh32(context.PhysicalAddress()));
  return WaitForStatus(hw, index, kControlQueueReady, kControlQueueReady);
}

bool CreateCompletionQueue(ixgol_hw* hw, NAL_IXGOL_QUEUES& queues, u32 index, u32 ceQueue) {
  const NAL_IXGOL_RING& ring = queues.completion_queue_records[index].Ring;
  const u64 physical = ring.Memory.PhysicalAddress();
  const u64 context = queues.completion_queue_context.Address();
  NalWriteDma(
      context,
      CompletionQueueContext{
          .queue = index << 8 | 1, .entries = ring.Entries, .ring = physical, .half_ring = physical >> 1});
  NalWriteDma(queues.control_queue_ring.Address(), CreateRequest{.head = {0x200000, ceQueue << 16 | index},
                                                                 .completion_context = context,
                                                                 .target = physical,
                                                                 .half_completion_context = context >> 1});
  return WaitForStatus(hw, index, kControlQueueReady, kCompletionQueueReady);
}

bool CreateCeQueue(ixgol_hw* hw, NAL_IXGOL_QUEUES& queues, u32 index) {
  const u64 physical = queues.ce_queue_records[index].Memory.PhysicalAddress();
  NalWriteDma(queues.ce_queue_context.Address(), CeQueueContext{.ring = physical});
  NalWriteDma(queues.control_queue_ring.Address(),
              CreateRequest{.head = {index << 8, 0x20},
                            .completion_context = queues.completion_queue_context.Address(),
                            .target = physical});
  return WaitForStatus(hw, index, kCeQueueReady, kCeQueueReady);
}

bool CreateQueuePair(ixgol_hw* hw, NAL_IXGOL_QUEUES& queues, u32 index) {
  const NAL_IXGOL_QUEUE_PAIR& pair = queues.queue_pair_records[index];
  NalWriteDma(queues.queue_pair_context.Address(),
              QueuePairContext{.send_ring = pair.Send.Ring.Memory.PhysicalAddress(),
                               .receive_ring = pair.Receive.Ring.Memory.PhysicalAddress()});
  NalWriteDma(queues.control_queue_ring.Address(),
              CreateRequest{.head = {0x50000, 0x10},
                            .completion_context = queues.completion_queue_context.Address(),
                            .target = queues.queue_pair_context.PhysicalAddress()});
  return WaitForStatus(hw, index, kControlQueueReady, kCeQueueReady);
}

}  // namespace

NAL_STATUS _NalIxgolStartAdapter(NAL_ADAPTER_HANDLE adapter) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  NAL_IXGOL_ADAPTER_STRUCTURE& family = Family(adapter);
  if (family.started) return NAL_SUCCESS;
  ixgol_hw* hw = &family.hw;
  if (!family.queues) family.queues = AllocateQueues(hw->function);
  if (!family.queues) return AllocationFailed();

  NAL_IXGOL_QUEUES& queues = *family.queues;
  family.started = CreateControlQueue(hw, queues, 0) && CreateCompletionQueue(hw, queues, 0, 0) &&
                   CreateCeQueue(hw, queues, 0) && CreateQueuePair(hw, queues, 0);
  return family.started ? NAL_SUCCESS : TimeoutError();
}
