// Diagnostic frames, and what the lock-step engines make of a wire that misbehaves.
#include <set>

#include "tests/intel/core/testfamily.h"

namespace inteltest {
namespace {

using testing::ElementsAre;
using Frames = std::vector<Frame>;

constexpr char kMissing[] = "Expected packet was not received";
constexpr char kInvalid[] = "Packet failed validation";

Frame Flipped(Frame frame, size_t offset) {
  frame.at(offset) ^= 0x10;
  return frame;
}
Frame Corrupted(const Frame& frame) { return Flipped(frame, frame.size() - 1); }
Frame Foreign(const Frame& frame) { return Flipped(frame, 0); }

class Transfer : public OpenBoard {
 protected:
  Frame Build(u16 dataLength = 0, const u8* data = nullptr) {
    Frame frame(CUDL_MAX_FRAME_SIZE, 0xCC);
    frame.resize(_CudlBuildPacket(node, &params, nullptr, dataLength, data, frame.data()));
    return frame;
  }
  std::string Run(decltype(_CudlGenericTestTransmitAndReceiveLockStep)* engine, u32* cancel = nullptr) {
    CudlClearAdapterStatistics(node);
    script.frames_sent = 0;
    script.waiting.clear();
    return Text(engine(node, &params, node->PermanentNetAddress, 0, nullptr, cancel));
  }
  std::string RunStandard(u32* cancel = nullptr) {
    return Run(_CudlGenericTestTransmitAndReceiveLockStep, cancel);
  }
  std::string RunTolerant() { return Run(_CudlGenericTestTransmitAndReceiveLockStepWithMngTolerance); }

  CUDL_TXRX_PARAMETERS params = _CudlExternalLoopbackParameters(30);
};

TEST_F(Transfer, DiagnosticFrameHasItsLayoutOnTheWire) {
  params.PacketSize = 51;
  Build();
  const Frame frame = Build();
  using namespace std::string_literals;
  EXPECT_EQ(
      std::string(frame.begin(), frame.end()),
      "\xFF\xFF\xFF\xFF\xFF\xFF\2\3\4\5\6\7\x88\x87\0\0\0\0ADAPTER DIAGNOSTIC\0\0\0\x25\0\0\0\2\0\0\0\0\0\1\2"s);

  params.PacketFormat = CudlPacketFormat(CUDL_HEADER_RAW_802_3, CUDL_PAYLOAD_5A);
  params.PacketSize = 16;
  EXPECT_THAT(Build(), ElementsAre(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 2, 3, 4, 5, 6, 7, 0, 2, 0x5A, 0x5A));
}

TEST_F(Transfer, PayloadsRepeatTheirPattern) {
  const u8 data[] = {9, 8, 7, 6};
  const std::pair<u16, Frame> rows[] = {{CUDL_PAYLOAD_CALLER_DATA, {9, 8, 7, 6, 9, 8}},
                                        {CUDL_PAYLOAD_FIVE_BYTE_CYCLE, {10, 12, 14, 5, 3, 10}},
                                        {CUDL_PAYLOAD_THREE_BYTE_CYCLE, {0, 8, 128, 0, 8, 128}},
                                        {CUDL_PAYLOAD_ONES, Frame(6, 0xFF)},
                                        {CUDL_PAYLOAD_AA, Frame(6, 0xAA)},
                                        {CUDL_PAYLOAD_55, Frame(6, 0x55)},
                                        {CUDL_PAYLOAD_LENGTH, {6, 0, 6, 0, 6, 0}},
                                        {99, {0, 0, 0, 0, 0, 0}}};
  params.PacketSize = 6;
  for (const auto& [pattern, expected] : rows) {
    params.PacketFormat = CudlPacketFormat(CUDL_HEADER_NONE, pattern);
    EXPECT_EQ(Build(sizeof data, data), expected);
  }
}

TEST_F(Transfer, LengthStaysBetweenTheHeaderAndTheBuffer) {
  params.PacketSize = 20;
  EXPECT_EQ(Build().size(), 48u);
  node->PacketInfo.Protocols[0].Length = node->PacketInfo.Protocols[1].Length = 40;
  EXPECT_EQ(Build().size(), 80u);
  CudlClearProtocolInfo(node);
  EXPECT_EQ(CudlGetHeaderSize(node, CUDL_HEADER_DIAGNOSTIC), 48);
  params.PacketSize = 60000;
  EXPECT_EQ(Build().size(), CUDL_MAX_FRAME_SIZE);

  params = _CudlRandomFrameParameters(1, 1000, 1003);
  std::set<size_t> lengths;
  std::set<u8> values;
  for (int i = 0; i < 200; ++i) {
    const Frame frame = Build();
    lengths.insert(frame.size());
    values.insert(frame.begin() + sizeof(CUDL_DIAGNOSTIC_FRAME), frame.end());
  }
  EXPECT_THAT(lengths, ElementsAre(1000, 1001, 1002, 1003));
  EXPECT_EQ(values.size(), 251u);
}

TEST_F(Transfer, StandardEngineJudgesWhatComesBackForAFrame) {
  struct Row {
    const char* what;
    Frames (*echo)(Frame);
    const char* expected;
    u64 errors;
  };
  const Row rows[] = {
      {"its FCS attached", [](Frame f) { return f.resize(f.size() + 4), Frames{f}; }, kPassed, 0},
      {"a bad copy, then a good one",
       [](Frame f) {
         return Frames{Corrupted(f), f};
       },
       kPassed, 0},
      {"a foreign frame first",
       [](Frame f) {
         return Frames{Foreign(f), f};
       },
       kPassed, 0},
      {"nothing", [](Frame) { return Frames{}; }, kMissing, 0},
      {"a foreign frame alone", [](Frame f) { return Frames{Foreign(f)}; }, kInvalid, 0},
      {"its last byte wrong", [](Frame f) { return Frames{Corrupted(f)}; }, kInvalid, 1},
      {"a bad copy, then a foreign frame",
       [](Frame f) {
         return Frames{Corrupted(f), Foreign(f)};
       },
       kInvalid, 1},
      {"byte 44 wrong", [](Frame f) { return Frames{Flipped(f, 44)}; }, kInvalid, 1},
      {"one byte short", [](Frame f) { return f.pop_back(), Frames{f}; }, kInvalid, 1},
      {"its addresses only", [](Frame f) { return f.resize(14), Frames{f}; }, kInvalid, 1},
      {"bad copies without end", [](Frame f) { return Frames(600, Corrupted(f)); }, kInvalid, 1},
  };
  for (const Row& row : rows) {
    script.wire = [&](u32 n, Frame frame) { return n == 7 ? row.echo(frame) : Frames{frame}; };
    EXPECT_EQ(RunStandard(), row.expected) << row.what;
    EXPECT_EQ(node->VuduzStats.VerificationErrors, row.errors) << row.what;
    EXPECT_EQ(script.frames_sent, row.expected == std::string(kPassed) ? 30u : 8u) << row.what;
  }
  EXPECT_EQ(node->CorruptedPacketData.BadOffset, 1007u);
}

TEST_F(Transfer, CrcErrorFailsAFrameOnlyWhenAsked) {
  script.receive_flags = NAL_RX_FLAG_CRC_ERROR;
  EXPECT_EQ(RunStandard(), kPassed);
  params.StopOnCrcError = true;
  EXPECT_EQ(RunStandard(), kInvalid);
}

TEST_F(Transfer, RunThatGoesOnAfterMissingFramesEndsAtTheEleventh) {
  params.ContinueOnMissingPacket = true;
  for (const u32 lost : {10, 11}) {
    script.wire = [=](u32 n, Frame frame) { return n % 2 == 0 && n < 2 * lost ? Frames{} : Frames{frame}; };
    EXPECT_EQ(RunStandard(), lost == 10 ? kPassed : kMissing);
  }
  EXPECT_EQ(script.frames_sent, 21u);
}

TEST_F(Transfer, TolerantEnginePassesOverForeignFramesButNotForEver) {
  script.wire = [](u32 n, Frame frame) { return Frames{n % 400 == 0 ? frame : Foreign(frame)}; };
  params = _CudlExternalLoopbackParameters(3);
  EXPECT_EQ(RunTolerant(), kPassed);
  EXPECT_EQ(node->VuduzStats.VerificationSuccess, 3u);

  script.wire = [](u32, Frame frame) { return Frames{Foreign(frame)}; };
  RunTolerant();
  EXPECT_EQ(script.frames_sent, 500u);
  EXPECT_EQ(node->VuduzStats.VerificationSuccess, 0u);

  script.wire = [](u32, Frame frame) { return Frames{Corrupted(frame), frame}; };
  EXPECT_EQ(RunTolerant(), kInvalid);
}

TEST_F(Transfer, RunThatGoesOnAfterErrorsEndsOnAWireOfForeignFrames) {
  params.ContinueAfterVerifyError = true;
  script.wire = [](u32 n, Frame frame) { return Frames{n < 600 ? Foreign(frame) : frame}; };
  EXPECT_EQ(RunStandard(), kInvalid);
  EXPECT_EQ(script.frames_sent, 500u);
}

TEST_F(Transfer, RunThatNeedsAnOffloadEngineSendsNothing) {
  adapter->OffloadMode = NAL_OFFLOAD_TUPLE;
  EXPECT_EQ(RunStandard(), kPassed) << "there are no filters yet";
  adapter->Dispatch.GetFilterCount = [](NAL_ADAPTER_HANDLE, u32) { return 1u; };
  _NalSetupTupleDefaults(adapter);
  for (const u32 mode : {NAL_OFFLOAD_TUPLE, NAL_OFFLOAD_IPSEC, NAL_OFFLOAD_TSO}) {
    adapter->OffloadMode = mode;
    EXPECT_EQ(RunStandard(), "Not Implemented") << mode;
    EXPECT_EQ(script.frames_sent, 0u);
  }
}

TEST_F(Transfer, VlanCheckWantsEachFramesOwnTagBack) {
  constexpr char kWrongTag[] = "Packet failed validation with VLAN tag";
  params.VlanStrippingEnabled = true;
  script.wire = [](u32 n, Frame frame) {
    return script.receive_flags = (n % 4095 + 1) % 4095 << 16, Frames{frame};
  };
  params.PacketsToSend = 4100;
  EXPECT_EQ(RunStandard(), kPassed);
  script.wire = [](u32, Frame frame) { return script.receive_flags = 1 << 16, Frames{frame}; };
  EXPECT_EQ(RunStandard(), kWrongTag);
  EXPECT_EQ(script.frames_sent, 2u);

  params = {.VlanFilterintEnabled = true};
  adapter->Dispatch.IsVlanIdEnabled = [](NAL_ADAPTER_HANDLE, u32 id) { return id == 7; };
  u32 flags = 0xABC0001, id = 9;
  _CudlSetVlanTxFlag(node, &params, &flags, &id);
  EXPECT_EQ(flags, 0x70005u);
  EXPECT_EQ(Text(_CudlGetVlanResult(node, &params, flags, 0, 7, PacketNotReceived())), kMissing);
  EXPECT_EQ(Text(_CudlGetVlanResult(node, &params, flags, 0, 8, PacketNotReceived())), kPassed);
  EXPECT_EQ(Text(_CudlGetVlanResult(node, &params, flags, 0, 8, NAL_SUCCESS)), kWrongTag);
}

TEST_F(Transfer, CallersContextGoesFirstAndItsLengthStaysInsideTheFrame) {
  static std::vector<u64> placed;
  adapter->Dispatch.TransmitDescriptorOnQueue = [](NAL_ADAPTER_HANDLE, u32,
                                                   const NAL_GENERIC_DESCRIPTOR* context) {
    return placed.push_back(context->Low), NAL_SUCCESS;
  };
  adapter->Dispatch.TransmitDataAndDescriptorOnQueue = [](NAL_ADAPTER_HANDLE, u32, const u8*, u32 length,
                                                          u32*, const NAL_GENERIC_DESCRIPTOR*) {
    return placed.push_back(length), NAL_SUCCESS;
  };
  const Frame frame = Build();
  params.UseCustomDescriptor = true;
  for (const CUDL_CUSTOM_DESCRIPTOR& custom :
       {CUDL_CUSTOM_DESCRIPTOR{{0, 60}, {7, 0}}, {{0, 0x10000}, {}}, {{0, 9000}, {}}}) {
    params.CustomDescriptor = custom;
    _CudlSendOnePacket(node, &params, 0, frame.data(), frame.size(), nullptr);
  }
  EXPECT_THAT(std::exchange(placed, {}), ElementsAre(7, 60, 1008, 1008));

  params.ConfirmEveryTransmit = true;  // for which this module has no slot
  EXPECT_EQ(_CudlSendOnePacket(node, &params, 0, frame.data(), frame.size(), nullptr), NotImplemented());
  EXPECT_EQ(CudlGetVuduzStatsStruct(node)->PacketsSent, 3u);
}

TEST_F(Transfer, RoundRobinPassesOverAReceiveQueueThatIsOff) {
  static std::vector<u32> selected;
  NAL_ADAPTER_DISPATCH_TABLE& slots = adapter->Dispatch;
  slots.GetTxQueueCount = slots.GetRxQueueCount = [](NAL_ADAPTER_HANDLE) { return 3u; };
  slots.SetCurrentTxQueue = slots.SetCurrentRxQueue = [](NAL_ADAPTER_HANDLE, u32 queue) {
    return selected.push_back(queue), NAL_SUCCESS;
  };
  slots.IsQueueEnabled = [](NAL_ADAPTER_HANDLE, u32 queue, bool) { return queue != 1; };
  params.TxQueueNumber = params.RxQueueNumber = CUDL_ROUND_ROBIN;
  for (const bool transmit : {true, true, true, false, false}) _CudlSetTxRxQueue(node, &params, transmit);
  EXPECT_THAT(std::exchange(selected, {}), ElementsAre(1, 2, 0, 2, 0));
}

TEST_F(Transfer, CallbackRunsOncePerIntervalUntilUnregistered) {
  constexpr u32 kLongerThanTheTest = 0xFFFFFFFF;
  int calls = 0;
  node->TxRxCallback = {.IntervalMs = kLongerThanTheTest,
                        .Function = [](void* count) { ++*static_cast<int*>(count); },
                        .Context = &calls};
  node->TxRxCallback.LastTimeStamp =
      NalGetTimeStamp() - kLongerThanTheTest * NalGetTimeStampsPerMillisecond();
  EXPECT_EQ(RunStandard(), kPassed);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(CudlUnregisterTxRxCallback(node), NAL_SUCCESS);
  EXPECT_EQ(CudlUnregisterTxRxCallback(node), CallbackNotRegistered());
}

TEST_F(Transfer, RestartHasTheLostFramesSentAgainUnlessTheHardwareCountedTooManyErrors) {
  int resets = 0;
  adapter->OnReset = {[](void* count) { ++*static_cast<int*>(count); }, &resets};
  adapter->Dispatch.GetHwStatFailures = [](NAL_ADAPTER_HANDLE) { return 2u; };
  node->VuduzStats = {.PacketsReceived = 7, .PacketsSent = 8};
  params = _CudlRandomFrameParameters(50000, 64, 100);
  EXPECT_EQ(_CudlGetRestartLimit(&params), 10u);
  EXPECT_FALSE(_CudlRestartLoopback(node, &params, nullptr));
  params.HwErrorTolerance = 2;
  EXPECT_TRUE(_CudlRestartLoopback(node, &params, nullptr));
  EXPECT_EQ(node->VuduzStats.PacketsSent, 7u);

  params = {.OffloadMode = NAL_OFFLOAD_TSO, .DontResetAdapter = true};
  EXPECT_EQ(_CudlStartAdapterForTest(node, &params, nullptr, false), NAL_INVALID_PARAMETER);
  EXPECT_EQ(resets, 1);
}

TEST_F(Transfer, RunEndsWhenCancelledOrWithoutALink) {
  u32 cancel = 0;
  script.wire = [&](u32 n, Frame frame) { return cancel = n == 4, Frames{frame}; };
  RunStandard(&cancel);
  EXPECT_EQ(script.frames_sent, 5u);
  script.link = false;
  EXPECT_EQ(RunStandard(), "Adapter has no link");
  params.FixedLinkWait = true;
  script.wire = Script{}.wire;
  EXPECT_EQ(RunStandard(), kPassed) << "a fixed wait does not look at the link";
}

TEST_F(Transfer, EntryReportsACorruptedFrameThatTheRunWentOnAfter) {
  params.ContinueAfterVerifyError = true;
  script.wire = [](u32 n, Frame frame) { return Frames{n == 3 ? Corrupted(frame) : frame}; };
  EXPECT_EQ(Text(CudlTestPhyLoopback(node, nullptr, 0, nullptr, nullptr, params)), kInvalid);
  EXPECT_EQ(script.frames_sent, 30u);
}

TEST_F(Transfer, FamilyWithoutAPreconfiguredLoopbackGetsTheGenericOne) {
  EXPECT_EQ(open.Run(SelfTest::kPhyLoopback), kPassed);
  EXPECT_EQ(node->VuduzStats.VerificationSuccess, 50000u);
}

}  // namespace
}  // namespace inteltest
