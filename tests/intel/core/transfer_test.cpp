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
  std::string RunStandard(u32* cancel = nullptr) { return Run(_CudlGenericTestTransmitAndReceiveLockStep, cancel); }
  std::string RunTolerant() { return Run(_CudlGenericTestTransmitAndReceiveLockStepWithMngTolerance); }

  CUDL_TXRX_PARAMETERS params = _CudlExternalLoopbackParameters(30);
};

TEST_F(Transfer, DiagnosticFrameHasItsLayoutOnTheWire) {
  params.PacketSize = 51;
  Build();
  const Frame frame = Build();
  using namespace std::string_literals;
  EXPECT_EQ(std::string(frame.begin(), frame.end()),
            "\xFF\xFF\xFF\xFF\xFF\xFF\2\3\4\5\6\7\x88\x87\0\0\0\0ADAPTER DIAGNOSTIC\0\0\0\x25\0\0\0\2\0\0\0\0\0\1\2"s);

  params.PacketFormat = CudlPacketFormat(CUDL_HEADER_RAW_802_3, CUDL_PAYLOAD_5A);
  params.PacketSize = 16;
  EXPECT_THAT(Build(), ElementsAre(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 2, 3, 4, 5, 6, 7, 0, 2, 0x5A, 0x5A));
}

TEST_F(Transfer, PayloadsRepeatTheirPattern) {
  const u8 data[] = {9, 8, 7, 6};
  const std::pair<u16, Frame> rows[] = {{CUDL_PAYLOAD_CALLER_DATA, {9, 8, 7, 6, 9, 8}},
                                        {CUDL_PAYLOAD_FIVE_BYTE_CYCLE, {10, 12, 14, 5, 3, 10}},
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
      {"a bad copy, then a good one", [](Frame f) { return Frames{Corrupted(f), f}; }, kPassed, 0},
      {"a foreign frame first", [](Frame f) { return Frames{Foreign(f), f}; }, kPassed, 0},
      {"nothing", [](Frame) { return Frames{}; }, kMissing, 0},
      {"a foreign frame alone", [](Frame f) { return Frames{Foreign(f)}; }, kInvalid, 0},
      {"its last byte wrong", [](Frame f) { return Frames{Corrupted(f)}; }, kInvalid, 1},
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

TEST_F(Transfer, RunEndsWhenCancelledOrWithoutALink) {
  u32 cancel = 0;
  script.wire = [&](u32 n, Frame frame) { return cancel = n == 4, Frames{frame}; };
  RunStandard(&cancel);
  EXPECT_EQ(script.frames_sent, 5u);
  script.link = false;
  EXPECT_EQ(RunStandard(), "Adapter has no link");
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
