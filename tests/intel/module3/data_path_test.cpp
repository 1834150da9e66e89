// Single frames through the rings, the descriptors that carry them, the filters and the counters.
#include <numeric>

#include "intel/adapters/module3/ixgbe_fifo.h"
#include "intel/adapters/module3/ixgbe_ring.h"
#include "tests/intel/module3/bench.h"

namespace module3test {
namespace {

using Bytes = std::vector<u8>;
using Descriptor = model::DataPath::Descriptor;

Bytes Frame(size_t length) {
  Bytes frame(length);
  std::iota(frame.begin(), frame.end(), length);
  return frame;
}

// An adapter in MAC loopback with both units on.
struct Looped : Bench {
  explicit Looped(const std::string& description,
                  const std::function<void(NAL_ADAPTER_HANDLE)>& configure = {})
      : Bench(description) {
    if (configure) configure(adapter);
    Reset();
    SetLoopback(NAL_LOOPBACK_MODE_MAC);
    NalSetTransmitUnit(adapter, true);
    NalSetReceiveUnit(adapter, true);
    hardware.data_path().set_transmit_watcher([this](const Descriptor& d) { fetched.push_back(d); });
  }

  NAL_STATUS Send(const Bytes& frame, u32 flags = NAL_TX_FLAG_END_OF_PACKET) {
    return NalTransmitDataAndConfirm(adapter, frame.data(), frame.size(), 0, &flags);
  }

  // Empty when there is no frame.
  Bytes Take(u32 room = 16384) {
    Bytes buffer(room);
    buffer.resize(NalReceiveData(adapter, buffer.data(), &room, &receive_flags) == NAL_SUCCESS ? room : 0);
    return buffer;
  }

  std::vector<Descriptor> fetched;
  u32 receive_flags = 0;
};

void UseAdvancedDescriptors(NAL_ADAPTER_HANDLE adapter) {
  NalSetTxDescriptorType(adapter, NAL_DESCRIPTOR_ADVANCED);
  ixgbe::Block(adapter).RxQueues[0].DescriptorType = NAL_DESCRIPTOR_ADVANCED;
}

TEST(Module3DataPath, FramesKeepComingWithEveryDescriptorFormatAndCountingMethod) {
  for (const std::string& description : {k82598Revision0, k82599}) {
    for (const u32 method : {0u, ixgbe::kByHeadRegister, ixgbe::kByHeadWriteBack}) {
      SCOPED_TRACE(description + " method " + std::to_string(method));
      Looped bench(description, [&](NAL_ADAPTER_HANDLE adapter) {
        adapter->TxResourceMethod = method;
        if (method != ixgbe::kByHeadRegister) UseAdvancedDescriptors(adapter);
      });
      // More frames than the pool has buffers, half of them not confirmed.
      for (u32 length = 100; length < 400; length += 2) {
        ASSERT_EQ(NalTransmitData(bench.adapter, Frame(length).data(), length, nullptr), NAL_SUCCESS);
        ASSERT_EQ(bench.Send(Frame(length + 1)), NAL_SUCCESS);
        u32 waiting = 0;
        NalGetReceiveResourceCountOnQueue(bench.adapter, 0, &waiting);
        ASSERT_EQ(waiting, 2u);
        ASSERT_EQ(bench.Take(), Frame(length));
        ASSERT_EQ(bench.Take(), Frame(length + 1));
      }
      EXPECT_EQ(bench.Take(), Bytes{});
    }
  }
}

TEST(Module3DataPath, ACallersDescriptorReachesTheControllerAndIsConfirmed) {
  for (const std::string& description : {k82598Revision0, k82599}) {
    Looped bench(description);
    const NAL_GENERIC_DESCRIPTOR own = {0, 0x0123'0000'4B00'0000};  // with a VLAN tag
    const auto send = [&] {
      return NalTransmitDataAndDescOnQueueAndConfirm(bench.adapter, 0, Frame(80).data(), 80, 0, nullptr,
                                                     &own);
    };
    EXPECT_EQ(send(), NAL_SUCCESS);
    EXPECT_THAT(bench.fetched.at(0), testing::ElementsAre(testing::_, testing::_, 0x4B000050, 0x01230000));
    EXPECT_EQ(bench.Take(), Frame(80));
    bench.hardware.data_path().set_stalled(true);
    EXPECT_EQ(send(), TransmitTimedOut());
  }
}

TEST(Module3DataPath, AVlanTagInTheFlagsReachesTheDescriptor) {
  Looped bench(k82599);
  EXPECT_EQ(bench.Send(Frame(80), 0x0123'0000 | NAL_TX_FLAG_INSERT_VLAN | NAL_TX_FLAG_END_OF_PACKET),
            NAL_SUCCESS);
  EXPECT_THAT(bench.fetched.at(0), testing::ElementsAre(testing::_, testing::_, 0x4B000050, 0x01230000));
}

TEST(Module3DataPath, NoLengthOverrunsABuffer) {
  for (const std::string& description : {k82598Revision0, k82599}) {
    Looped bench(description);
    EXPECT_EQ(bench.Send(Frame(4097)), PacketTooLarge());
    EXPECT_TRUE(bench.fetched.empty());

    bench.hardware.data_path().set_write_back_tamper([](Descriptor& d) { d[2] = 0xFFFF; });
    bench.Send(Frame(4096));
    bench.Send(Frame(4096));
    EXPECT_EQ(bench.Take(), Frame(4096));
    EXPECT_EQ(bench.Take(64).size(), 64u);
  }
}

TEST(Module3DataPath, AFullRingKeepsRoomForTheEndOfAFrame) {
  Looped bench(k82599);
  bench.hardware.data_path().set_stalled(true);
  u32 pieces = 0;
  while (bench.Send(Frame(10), 0) == TransmitTimedOut()) ++pieces;
  EXPECT_EQ(pieces, 28u);
  EXPECT_EQ(bench.Send(Frame(10), 0), ResourceUnavailable());
  bench.hardware.data_path().set_stalled(false);
  EXPECT_EQ(bench.Send(Frame(10)), NAL_SUCCESS);
  EXPECT_EQ(bench.Take().size(), 290u);
}

TEST(Module3DataPath, ReceiveFlagsTellWhatTheDescriptorReports) {
  const struct {
    bool advanced;
    Descriptor added;
    u32 flags;
  } rows[] = {
      {false, {0, 0, 0, 0x01230108}, 0x01230003},   // a CRC error and a VLAN tag
      {false, {0, 0, 0, 0xFA00}, 0xF61},            // every other error
      {true, {0x1000, 0, 0x08020000, 0}, 0x20201},  // the first IPsec error
      {true, {0, 0, 0x00020000, 0}, 0x1001},        // MACsec passed
      {true, {0x8052, 0xABCD, 0, 0}, 0x01050001},   // a packet type and an RSS type
  };
  for (const auto& row : rows) {
    Looped bench(k82599, row.advanced ? UseAdvancedDescriptors : nullptr);
    bench.hardware.data_path().set_write_back_tamper([&](Descriptor& d) {
      for (size_t i = 0; i < d.size(); ++i) d[i] |= row.added[i];
    });
    bench.Send(Frame(64));
    bench.Take();
    EXPECT_EQ(bench.receive_flags, row.flags);
    EXPECT_EQ(bench.adapter->LastRssHash, row.added[1]);
  }
}

TEST(Module3Offload, AContextDescriptorGoesAheadOfAFrameThatWantsOne) {
  const struct {
    u32 mode;
    u64 packet;
    Descriptor context;
    u32 command;
    u32 options;
  } rows[] = {
      {NAL_OFFLOAD_TSO,
       NAL_PACKET_IPV4 | NAL_PACKET_TCP,
       {14 << 9 | 20, 0, 0x20200C00, 560 << 16 | 32 << 8},
       0xAB3000C8,
       134 << 14 | 0x300},
      {NAL_OFFLOAD_TX_UDP_CHECKSUM,
       NAL_PACKET_IPV6 | NAL_PACKET_UDP,
       {14 << 9 | 20, 0, 0x20201000, 0},
       0x2B3000C8,
       200 << 14 | 0x200},
  };
  for (const auto& row : rows) {
    Looped bench(k82599, UseAdvancedDescriptors);
    ASSERT_EQ(NalSetOffloadMode(bench.adapter, row.mode), NAL_SUCCESS);
    bench.adapter->PacketContext = {row.packet, 134, 560, 14, 20, 32};
    EXPECT_EQ(bench.Send(Frame(200)), NAL_SUCCESS);
    ASSERT_EQ(bench.fetched.size(), 2u);
    EXPECT_EQ(bench.fetched[0], row.context);
    EXPECT_EQ(bench.fetched[1][2], row.command);
    EXPECT_EQ(bench.fetched[1][3], row.options);
  }
}

TEST(Module3Offload, IpSecAndMacSecExcludeEachOther) {
  Bench bench(k82599);
  bench.Reset();
  EXPECT_EQ(NalSetOffloadMode(bench.adapter, NAL_OFFLOAD_IPSEC | NAL_OFFLOAD_MACSEC), InitializationFailed());
}

TEST(Module3Filters, AnAddressBelongsToTheQueuesOfItsPool) {
  const u8 other[] = {2, 0, 0, 0, 0, 7};
  for (const auto& [description, queue_of_pool3] : {std::pair{k82598, 11u}, std::pair{k82599, 7u}}) {
    Bench bench(description);
    bench.Reset();
    EXPECT_TRUE(NalCheckMacAdrForQueue(bench.adapter, bench.hardware.config().mac.data(), 0));
    bench.hw->mac.ops.set_rar(bench.hw, 5, other, 3, 1);
    EXPECT_TRUE(NalCheckMacAdrForQueue(bench.adapter, other, queue_of_pool3));
    EXPECT_FALSE(NalCheckMacAdrForQueue(bench.adapter, other, 0));
    bench.hw->mac.ops.set_rar(bench.hw, 5, other, 3, 0);
    EXPECT_FALSE(NalCheckMacAdrForQueue(bench.adapter, other, queue_of_pool3));
  }
}

TEST(Module3Filters, AVlanIdIsOneBitOfTheTable) {
  Bench bench(k82599);
  bench.hardware.registers()[0xA00C] = 1 << 4;
  EXPECT_TRUE(NalIsVlanIdEnabled(bench.adapter, 100));
  EXPECT_FALSE(NalIsVlanIdEnabled(bench.adapter, 101));
}

TEST(Module3Filters, TheLastEntryIsKeptForThePortsSanAddress) {
  Bench bench(k82599 + ",pci=05:00.0");
  bench.Reset();
  u8 address[6] = {};
  bool valid = false;
  NalGetRarEntry(bench.adapter, 127, address, nullptr, &valid);
  EXPECT_EQ(NalGetNumberOfRarEntries(bench.adapter), 127u);
  EXPECT_TRUE(valid);
  EXPECT_THAT(address, testing::ElementsAre(0x00, 0x1B, 0x21, 0xF0, 0x4D, 0x10));

  bench.hardware.nvm().eeprom().words()[0x28] = 0xFFFF;
  bench.Reset();
  EXPECT_EQ(NalGetNumberOfRarEntries(bench.adapter), 128u);
}

TEST(Module3Statistics, CountersAddUpAndThe82598TakesOutWhatItCountsTwice) {
  using Counters = std::map<u32, u64>;
  const Counters general = {{6, 6}, {19, 2}, {58, 20}, {59, 4}, {60, 10}, {62, 0x200000012}};
  Counters revision0 = general;
  revision0[164] = 14;
  Counters later = general;
  later[164] = 16;
  const std::pair<std::string, Counters> rows[] = {
      {k82598, {{4, 6}, {6, 6}, {19, 12}, {58, 14}, {59, 4}, {60, 6}, {62, 2}, {164, 14}}},
      {k82598Revision0, revision0},
      {k82599, later},
  };
  const Counters events = {{0x3FA4, 3}, {0x41A8, 1}, {0xCF68, 6}, {0x4074, 10}, {0x4078, 2},
                           {0x407C, 5}, {0x4088, 9}, {0x408C, 1}, {0x6074, 7},  {0x8708, 8}};
  for (const auto& [description, expected] : rows) {
    Bench bench(description);
    u64 counters[216];
    EXPECT_EQ(NalGetAdapterStatistics(bench.adapter, counters, sizeof counters - 1), NotEnoughSpace());
    for (int reading = 0; reading < 2; ++reading) {
      for (const auto& [offset, count] : events) bench.hardware.registers()[offset] = count;
      EXPECT_EQ(NalGetAdapterStatistics(bench.adapter, counters, sizeof counters), NAL_SUCCESS);
    }
    Counters found;
    for (u32 i = 0; i < std::size(counters); ++i) {
      if (counters[i] != 0) found[i] = counters[i];
    }
    EXPECT_EQ(found, expected) << description;
  }
}

// The FIFO test reads each dword straight after writing it, so it would not notice two that coincide.
TEST(Module3PacketBuffer, EachIndexReachesItsOwnDword) {
  constexpr u32 kFirstTransmitDword = 512 * 256;
  for (const std::string& description : {k82598, k82599, kX540}) {
    Bench bench(description);
    NalWriteFifo32(bench.adapter, 0x0D, 0x1111);
    NalWriteFifo32(bench.adapter, kFirstTransmitDword + 0x15, 0x2222);
    EXPECT_EQ(bench.hardware.receive_buffer().dword(0x0D), 0x1111u) << description;
    EXPECT_EQ(bench.hardware.transmit_buffer().dword(0x15), 0x2222u) << description;
    EXPECT_EQ(NalWriteFifo32(bench.adapter, NalGetFifoSize(bench.adapter) / 4, 0), NAL_INVALID_PARAMETER);
    EXPECT_EQ(NalWriteFifo32(bench.adapter, 0x40000000, 0), NAL_INVALID_PARAMETER);
  }
}

TEST(Module3PacketBuffer, ALayoutReplacesThePreviousOne) {
  Bench bench(k82599);
  const std::span sizes(&bench.hardware.registers()[0x3C00], 8);
  EXPECT_EQ(_NalIxgbe82599SetNumberOfRxPB(bench.adapter, 2), NAL_SUCCESS);
  EXPECT_EQ(_NalIxgbe82599SetNumberOfRxPB(bench.adapter, 5), NAL_INVALID_PARAMETER);
  EXPECT_EQ(std::ranges::count(sizes, 0x10000u), 8);
  EXPECT_EQ(_NalIxgbe82599SetNumberOfRxPB(bench.adapter, 0), NAL_SUCCESS);
  EXPECT_EQ(sizes[0], 0x80000u);
  EXPECT_EQ(std::ranges::count(sizes, 0u), 7);
}

}  // namespace
}  // namespace module3test
