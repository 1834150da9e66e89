// Descriptors and rings of a gigabit adapter, driven frame by frame.
#include "intel/adapters/module0/i8254x_descriptors.h"
#include "tests/intel/module0/bench.h"
#include "tests/intel/support/frames.h"

namespace {

using i8254x::Family;
using inteltest::Frame;
using inteltest::FrameTo;

// Running, in MAC loopback.
struct Looped : Bench {
  // configure runs after opening and before the start, so its choices are in place when the rings
  // are first set up. Loopback then brings each frame sent back to the same adapter, and the two
  // units go on only after the link reset.
  explicit Looped(const std::string& device, const std::function<void(NAL_ADAPTER_HANDLE)>& configure = {})
      : Bench(device) {
    if (configure) configure(handle);
    NalStartAdapter(handle);
    NAL_LINK_SETTINGS settings{.LoopbackMode = NAL_LOOPBACK_MODE_MAC};
    NalResetLink(handle, &settings, nullptr);
    NalSetTransmitUnit(handle, true);
    NalSetReceiveUnit(handle, true);
  }

  // Does not wait for the frame to leave.
  NAL_STATUS Queue(const Frame& frame, u32* flags = nullptr) const {
    return NalTransmitData(handle, frame.data(), frame.size(), flags);
  }
  // A reference into the driver's own state, not a copy, so tests see NextToUse move as frames are
  // queued.
  NAL_I8254X_TX_QUEUE& tx() const { return Family(handle).TxQueues[0]; }
  NAL_I8254X_RX_QUEUE& rx() const { return Family(handle).RxQueues[0]; }
  void WriteBack(const NAL_I8254X_RX_DESCRIPTOR& descriptor) const {
    // NextToClean is the place the driver looks at next, so a descriptor put there is taken for
    // one the controller has just finished, without a frame being sent.
    i8254x::WriteDescriptor(rx(), rx().NextToClean, descriptor);
  }
};

void UseAdvancedDescriptors(NAL_ADAPTER_HANDLE adapter) {
  NalSetTxDescriptorType(adapter, NAL_DESCRIPTOR_ADVANCED);
  // The receive type is set directly in the record, and for queue 0 alone, the queue that rx()
  // gives.
  Family(adapter).RxQueues[0].DescriptorType = NAL_DESCRIPTOR_ADVANCED;
}

void CountByWriteBackAndRegisters(NAL_ADAPTER_HANDLE adapter) {
  adapter->TxResourceMethod = i8254x::kByHeadWriteBack;
  adapter->RxResourceMethod = i8254x::kByHeadAndTail;
}

TEST(GigabitDataPath, EveryDescriptorFormAndCountingMethodGoesRoundTheRings) {
  const std::pair<const char*, void (*)(NAL_ADAPTER_HANDLE)> kRows[] = {
      {"105e", UseAdvancedDescriptors},
      {"10d3", UseAdvancedDescriptors},
      {"10c9", UseAdvancedDescriptors},
      {"10a7", CountByWriteBackAndRegisters}};
  for (const auto& [device, configure] : kRows) {
    SCOPED_TRACE(device);
    Looped bench(device, configure);
    // 150 frames are more than the 64 transmit buffers, so buffers and ring places must be used
    // again. The lengths run from 60 to 209.
    for (u8 i = 0; i < 150; ++i) {
      const Frame frame = FrameTo(bench.model, 60 + i, i);
      // Every third frame, from the first on, goes through Send, which waits for it to leave; the
      // others are only queued. Both ways of taking buffers back are thus mixed in one ring.
      ASSERT_EQ(i % 3 ? Text(bench.Queue(frame)) : inteltest::Send(bench.handle, frame), "Success");
      u32 waiting = 0;
      NalGetReceiveResourceCountOnQueue(bench.handle, 0, &waiting);
      ASSERT_GE(waiting, 1u);
      ASSERT_EQ(inteltest::Receive(bench.handle), frame);
    }
  }
}

TEST(GigabitTransmit, DescriptorsCarryTheTagAndThePayloadLength) {
  Looped bench("10c9");
  // A stalled model leaves the descriptors as the driver wrote them, so they can be read back
  // afterwards.
  bench.model.data_path().set_stalled(true);
  u32 flags = 0x0123 << 16 | NAL_TX_FLAG_INSERT_VLAN;
  bench.Queue(FrameTo(bench.model, 100), &flags);
  NalSetTxDescriptorType(bench.handle, NAL_DESCRIPTOR_ADVANCED);
  bench.Queue(FrameTo(bench.model, 100));
  // The tag is in the top 16 bits and the length, 0x64 or 100, in the lowest.
  EXPECT_EQ(i8254x::ReadDescriptor<NAL_GENERIC_DESCRIPTOR>(bench.tx(), 0).High, 0x01230000'4A000064u);
  // The advanced form gives the length twice: at the bottom, and as payload length from bit 46 on,
  // where 100 << 14 makes the 0x00190000 of the upper half.
  EXPECT_EQ(i8254x::ReadDescriptor<NAL_GENERIC_DESCRIPTOR>(bench.tx(), 1).High, 0x00190000'2B300064u);
}

// A frame that asks for offloads which are on goes after a context descriptor that describes its headers.
TEST(GigabitTransmit, OffloadsAreToldInAContextDescriptorBeforeTheFrame) {
  // In the first row the IP header starts at 14 (0x0E), has its checksum at 24 (0x18) and ends at
  // 33 (0x21). TCP starts at 34 (0x22) with its checksum at 50 (0x32). The other half holds
  // segment size 536 (0x218), header length 14 + 20 + 20 = 54 (0x36) and payload 1000 (0x3E8).
  const NAL_PACKET_CONTEXT kSegmented{.Flags = NAL_PACKET_IPV4 | NAL_PACKET_TCP,
                                      .PayloadLength = 1000,
                                      .SegmentSize = 536,
                                      .MacHeaderLength = 14,
                                      .IpHeaderLength = 20,
                                      .Layer4HeaderLength = 20};
  // The UDP checksum is 6 bytes into its header, so the extended row has 34 + 6 = 40 (0x28) where
  // TCP has 0x32. No segment size is given, and that field stays 0.
  const NAL_PACKET_CONTEXT kUdpChecksum{
      .Flags = NAL_PACKET_IPV4 | NAL_PACKET_UDP, .MacHeaderLength = 14, .IpHeaderLength = 20};
  const struct {
    const char* device;
    // The TCP checksum mode serves UDP packets too, as two of the rows show.
    u32 mode;
    NAL_PACKET_CONTEXT packet;
    NAL_GENERIC_DESCRIPTOR context;
    u64 dataHigh;  // The data descriptor's command and status.
  } kRows[] = {
      // Extended form: checksum spans, then segment size and all headers' length.
      {"105e",
       NAL_OFFLOAD_TSO,
       kSegmented,
       {0x00003222'0021180Eull, 0x02183600'270003E8ull},
       0x00000300'2F100064ull},
      {"105e",
       NAL_OFFLOAD_TX_IPV4_CHECKSUM | NAL_OFFLOAD_TX_TCP_CHECKSUM,
       kUdpChecksum,
       {0x00002822'0021180Eull, 0x00000000'22000000ull},
       0x00000300'2B100064ull},
      // Advanced form: header lengths, then segment size and the TCP header's length; the frame names
      // its payload.
      {"10c9", NAL_OFFLOAD_TSO, kSegmented, {14 << 9 | 20, 0x0218'1400'20200C00ull}, 0x00FA0380'AB300064ull},
      {"10c9",
       NAL_OFFLOAD_TX_TCP_CHECKSUM,
       kUdpChecksum,
       {14 << 9 | 20, 0x00000000'20200400ull},
       0x00190280'2B300064ull},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.device);
    Looped bench(row.device);
    bench.model.data_path().set_stalled(true);
    NalSetTxDescriptorType(bench.handle, NAL_DESCRIPTOR_ADVANCED);
    ASSERT_EQ(NalSetOffloadMode(bench.handle, row.mode), NAL_SUCCESS);
    // The driver takes the header and payload lengths from here and not from the frame, which is
    // why a frame of 100 bytes can announce a payload of 1000.
    bench.handle->PacketContext = row.packet;
    const u32 pool = _NalGetTransmitBufferCount(bench.handle);
    ASSERT_EQ(Text(bench.Queue(FrameTo(bench.model, 100))), "Success");

    const auto context = i8254x::ReadDescriptor<NAL_GENERIC_DESCRIPTOR>(bench.tx(), 0);
    EXPECT_EQ(context.Low, row.context.Low);
    EXPECT_EQ(context.High, row.context.High);
    // The context took place 0, so the frame itself is at place 1.
    EXPECT_EQ(i8254x::ReadDescriptor<NAL_GENERIC_DESCRIPTOR>(bench.tx(), 1).High, row.dataHigh);
    EXPECT_EQ(bench.tx().NextToUse, 2u);
    EXPECT_EQ(_NalGetTransmitBufferCount(bench.handle), pool - 1);  // The context takes no buffer.
  }
}

TEST(GigabitTransmit, AnOffloadedFrameWithoutRoomBehindItsContextLeavesTheRingAlone) {
  Looped bench("105e");
  bench.model.data_path().set_stalled(true);
  NalSetTxDescriptorType(bench.handle, NAL_DESCRIPTOR_ADVANCED);
  NalSetOffloadMode(bench.handle, NAL_OFFLOAD_TSO);
  const Frame frame = FrameTo(bench.model, 100);
  u32 room = 0;
  // No packet context is set yet, so each frame takes a single descriptor and the room shrinks by
  // one until it is exactly 3.
  while (NalGetTransmitResourceCountOnQueue(bench.handle, 0, &room) == NAL_SUCCESS && room > 3) {
    ASSERT_EQ(Text(bench.Queue(frame)), "Success");
  }
  ASSERT_EQ(room, 3u);  // Enough for a frame, not for a frame and its context.

  const u32 next = bench.tx().NextToUse;
  // The payload is what the headers leave of the frame: 100 - 54 = 46.
  bench.handle->PacketContext = {.Flags = NAL_PACKET_IPV4 | NAL_PACKET_TCP,
                                 .PayloadLength = 46,
                                 .SegmentSize = 536,
                                 .MacHeaderLength = 14,
                                 .IpHeaderLength = 20,
                                 .Layer4HeaderLength = 20};
  EXPECT_EQ(bench.Queue(frame), ResourceUnavailable());
  // The room for both descriptors must be checked before the first is written. Otherwise a context
  // without its frame would stay in the ring and NextToUse would have moved.
  EXPECT_EQ(bench.tx().NextToUse, next);
}

TEST(GigabitTransmit, AFrameThatAsksForNoOffloadThatIsOnHasNoContext) {
  Looped bench("105e");
  bench.model.data_path().set_stalled(true);
  NalSetTxDescriptorType(bench.handle, NAL_DESCRIPTOR_ADVANCED);
  NalSetOffloadMode(bench.handle, NAL_OFFLOAD_TSO);
  // Segmentation is on but applies to TCP, and this packet is UDP without a checksum mode switched
  // on, so nothing is left to describe.
  bench.handle->PacketContext = {.Flags = NAL_PACKET_IPV4 | NAL_PACKET_UDP, .MacHeaderLength = 14};
  ASSERT_EQ(Text(bench.Queue(FrameTo(bench.model, 100))), "Success");
  EXPECT_EQ(bench.tx().NextToUse, 1u);
  // The upper half is 0, where frames with an offload have 0x300.
  EXPECT_EQ(i8254x::ReadDescriptor<NAL_GENERIC_DESCRIPTOR>(bench.tx(), 0).High, 0x00000000'2B100064ull);
}

TEST(GigabitTransmit, ContextDescriptorsCostNoBuffers) {
  Looped bench("105e");
  const NAL_GENERIC_DESCRIPTOR context{0, 0x20000000};
  const u32 pool = _NalGetTransmitBufferCount(bench.handle);
  ASSERT_EQ(NalTransmitDescriptorOnQueue(bench.handle, 0, &context), NAL_SUCCESS);
  EXPECT_EQ(_NalGetTransmitBufferCount(bench.handle), pool);
  // Each hides the frame before it from the count that takes buffers back.
  for (u32 i = 0; i < 2 * pool; ++i) {
    // Twice the pool goes through, so the loop can finish only if buffers are taken back even
    // though a context, which has no buffer, follows each frame.
    ASSERT_EQ(Text(bench.Queue(FrameTo(bench.model, 64))), "Success");
    ASSERT_EQ(NalTransmitDescriptorOnQueue(bench.handle, 0, &context), NAL_SUCCESS);
  }
}

TEST(GigabitTransmit, AStalledQueueTimesOutFillsUpAndIsWholeAgainAfterARestart) {
  for (const char* device : {"105e", "10d3"}) {
    SCOPED_TRACE(device);
    Looped bench(device);
    bench.model.data_path().set_stalled(true);
    const Frame frame = FrameTo(bench.model, 64);
    // The frame that timed out stays in the ring and counts as the first, so the loop below starts
    // at 1 and brings the total to 28.
    EXPECT_EQ(inteltest::Send(bench.handle, frame), "Transmit packet timed out");
    for (u32 queued = 1; queued < 28; ++queued) ASSERT_EQ(bench.Queue(frame), NAL_SUCCESS);
    u32 unfinished = 0;
    // Flags of 0 do not mark the end of the frame, and such a piece needs more room than a
    // finished one. At 28 queued it is refused, while the same frame with default flags still fits
    // as the 29th.
    EXPECT_EQ(bench.Queue(frame, &unfinished), ResourceUnavailable());
    EXPECT_EQ(bench.Queue(frame), NAL_SUCCESS);
    EXPECT_EQ(bench.Queue(frame), ResourceUnavailable());

    NalStopAdapter(bench.handle);
    NalStartAdapter(bench.handle);
    // The model is still stalled, so the buffers come back through the stop and start and not
    // because frames were finished.
    EXPECT_EQ(_NalGetTransmitBufferCount(bench.handle), 64u);
  }
}

TEST(GigabitDataPath, NoLengthOverrunsABuffer) {
  Looped bench("105e");
  EXPECT_EQ(bench.Queue(FrameTo(bench.model, 4097)), PacketTooLarge());
  ASSERT_EQ(bench.Queue(FrameTo(bench.model, 4096)), NAL_SUCCESS);
  // The caller's limit of 100 cuts the frame of 4096 short, and what arrives is its beginning.
  EXPECT_EQ(inteltest::Receive(bench.handle, 100), FrameTo(bench.model, 100));

  // The low bits claim 0xFFFF bytes. The call must put the real length, 64, in their place.
  const NAL_GENERIC_DESCRIPTOR withStaleLength{0, 0x0B00FFFF};
  EXPECT_EQ(NalTransmitDataAndDescOnQueueAndConfirm(bench.handle, 0, FrameTo(bench.model, 64).data(), 64, 0,
                                                    nullptr, &withStaleLength),
            NAL_SUCCESS);
  EXPECT_EQ(inteltest::Receive(bench.handle), FrameTo(bench.model, 64));

  // The descriptor reports 65535 bytes, but no more than the 4096 of the buffer may be copied out.
  bench.WriteBack({.Third = 0xFFFF, .Fourth = 0x3});
  EXPECT_EQ(inteltest::Receive(bench.handle).size(), 4096u);

  // The head register now reads as all ones whatever is written to it. Room worked out from such a
  // head would be meaningless, so the queue has to count as full.
  bench.model.registers().StickBits(0x3810, 0xFFFFFFFF, 0xFFFFFFFF);
  EXPECT_EQ(bench.Queue(FrameTo(bench.model, 64)), ResourceUnavailable()) << "a head beyond the ring";
}

TEST(GigabitReceive, TheControllerIsNeverPromisedMoreThanABufferHolds) {
  constexpr u32 kSrrctl = 0x280C;
  Looped bench("10c9");
  NalStopAdapter(bench.handle);
  // The low bits hold the buffer size in kilobytes. The 2 left here must be replaced at the next
  // start by 4, the size of the 4096-byte buffers.
  bench.model.registers()[kSrrctl] = 2;
  NalStartAdapter(bench.handle);
  EXPECT_EQ(bench.Read(kSrrctl) & 0x7F, 4u) << "kilobytes";
}

TEST(GigabitDataPath, AQueueWithoutARingHasNoRoomAndNoFrames) {
  Bench bench("10c9");
  // This makes every transmit ring, but gives the controller only one.
  ASSERT_EQ(NalSetCurrentTxQueue(bench.handle, 1), NAL_SUCCESS);
  Frame frame = FrameTo(bench.model, 64);
  u32 length = 64;
  // Starts at 1, so the 0 expected below must have been written by the call.
  u32 count = 1;
  EXPECT_EQ(NalTransmitDataOnQueue(bench.handle, 0, frame.data(), length, nullptr), ResourceUnavailable());
  EXPECT_EQ(NalReceiveDataOnQueue(bench.handle, 5, frame.data(), &length, nullptr), ResourceUnavailable());
  EXPECT_EQ(NalGetReceiveResourceCountOnQueue(bench.handle, 5, &count), NAL_SUCCESS);
  EXPECT_EQ(count, 0u);

  // Selecting the queue gives it the ring it lacked, without a start of the adapter.
  ASSERT_EQ(NalSetCurrentRxQueue(bench.handle, 5), NAL_SUCCESS);
  EXPECT_TRUE(NalIsQueueEnabled(bench.handle, 5, false));
  // The ring length register counts bytes: 16 descriptors of 16 bytes are 256. Each queue's
  // registers are 0x40 apart.
  EXPECT_EQ(bench.Read(0xC008 + 0x40 * 5), 16u * 16);
  NAL_I8254X_RX_QUEUE record{};
  const auto copyRecord = bench.handle->Dispatch.GetRxControlStructureForQueue;
  EXPECT_EQ(copyRecord(bench.handle, 5, &record), NAL_SUCCESS);
  EXPECT_EQ(record.BufferCount, 16u);
  // The 10c9 has 16 receive queues, 0 to 15, so 16 is the first number refused.
  EXPECT_EQ(copyRecord(bench.handle, 16, &record), NAL_INVALID_PARAMETER);
}

TEST(GigabitTransmit, AChipsetsSecondQueueIsEnabledBySelectingIt) {
  Looped bench("10cc");
  EXPECT_FALSE(NalIsQueueEnabled(bench.handle, 1, true));
  // The start enabled only the first queue. Selecting the second enables it and also sends the
  // next frame through it, as the count for queue 1 confirms.
  ASSERT_EQ(NalSetCurrentTxQueue(bench.handle, 1), NAL_SUCCESS);
  EXPECT_TRUE(NalIsQueueEnabled(bench.handle, 1, true));
  EXPECT_EQ(inteltest::Send(bench.handle, FrameTo(bench.model, 64)), "Success");
  EXPECT_EQ(bench.model.data_path().frames_sent(1), 1u);
}

TEST(GigabitReceive, FlagsTellWhatTheDescriptorReports) {
  const struct {
    const char* device;
    bool advanced;
    // The plain form has the length in the third word and status, errors and tag in the fourth;
    // the advanced form has status and errors in the third and length and tag in the fourth.
    NAL_I8254X_RX_DESCRIPTOR descriptor;
    u32 flags;
  } kRows[] = {
      {"105e", false, {0, 0, 64, 0x0456'F90B}, 0x045600F3},        // errors and a VLAN tag
      {"105e", true, {0, 0, 0x06000003, 64}, 0x0000000D},          // errors
      {"10de", true, {0x41000000, 0, 0x00000003, 64}, 0x4001},     // MACsec, second error
      {"10c9", true, {0x00009050, 0, 0x08020003, 64}, 0x520001},   // IPsec, first error; a packet type
      {"10c9", true, {0, 0, 0x00020003, 64}, 0x1001},              // MACsec
      {"150e", true, {0x00000005, 7, 0x00000003, 64}, 0x2800001},  // an RSS type
  };
  for (const auto& row : kRows) {
    // A null function makes an empty configure, which the constructor skips, so the plain form
    // stays in use.
    Looped bench(row.device, row.advanced ? UseAdvancedDescriptors : nullptr);
    bench.WriteBack(row.descriptor);
    u32 flags = 0;
    // Data and length may both be null when only the flags are wanted.
    EXPECT_EQ(NalReceiveData(bench.handle, nullptr, nullptr, &flags), NAL_SUCCESS);
    EXPECT_EQ(flags, row.flags) << row.device;
    EXPECT_EQ(bench.handle->LastRssHash, row.descriptor.RssHash);
  }
}

}  // namespace
