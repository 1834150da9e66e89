// The link of a gigabit adapter, and the loopback modes and speeds that no self-test asks for.
#include "tests/intel/module0/bench.h"

namespace {

using sim::gigabit::Loop;

TEST(GigabitLink, StateFollowsTheCable) {
  const struct {
    const char* device;
    u32 media, speed, capabilities;
  } kRows[] = {{"105e,plug=0", NAL_MEDIA_COPPER, 0x20, 0x2F},
               {"104c,plug=0", NAL_MEDIA_COPPER, 0x08, 0x0F},
               {"105f,plug=0", NAL_MEDIA_FIBER, 0x20, 0x20},
               {"1060,plug=0", NAL_MEDIA_SERDES, 0x20, 0x20}};
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.device);
    Bench bench(row.device);
    NalStartAdapter(bench.handle);
    NAL_LINK_STATE state;
    NalResetLink(bench.handle, nullptr, nullptr);
    EXPECT_EQ(Text(NalResetLink(bench.handle, nullptr, &state)), "Success");
    EXPECT_EQ(state.MediaType, row.media);
    EXPECT_EQ(state.LinkSpeedDuplex, row.speed);
    u32 capabilities = 0;
    NalGetLinkCapabilities(bench.handle, &capabilities);
    EXPECT_EQ(capabilities, row.capabilities);

    bench.model.port().set_cable(sim::gigabit::Cable::kNone);
    EXPECT_EQ(Text(NalResetLink(bench.handle, nullptr, &state)), "Adapter has no link");
  }
}

TEST(GigabitLoopbackModes, AModeThatAControllerLacksIsReplacedOrRefused) {
  const struct {
    const char* device;
    u32 asked, tried, inForce;
  } kRows[] = {
      {"100e", NAL_LOOPBACK_MODE_TRANSCEIVER, NAL_LOOPBACK_MODE_PHY, NAL_LOOPBACK_MODE_PHY},
      {"105e", NAL_LOOPBACK_MODE_TRANSCEIVER, NAL_LOOPBACK_MODE_TRANSCEIVER, NAL_LOOPBACK_MODE_NONE},
      {"1009", NAL_LOOPBACK_MODE_PHY, NAL_LOOPBACK_MODE_PHY, NAL_LOOPBACK_MODE_NONE},
      {"f0e1", NAL_LOOPBACK_MODE_PHY, NAL_LOOPBACK_MODE_EXTERNAL, NAL_LOOPBACK_MODE_EXTERNAL},
      {"105e", 9, NAL_LOOPBACK_MODE_NONE, NAL_LOOPBACK_MODE_NONE},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.device);
    Bench bench(row.device);
    NalStartAdapter(bench.handle);
    NAL_LINK_SETTINGS settings{.LoopbackMode = row.asked};
    NAL_LINK_STATE state;
    const NAL_STATUS status = NalResetLink(bench.handle, &settings, &state);
    EXPECT_EQ(settings.LoopbackMode, row.tried);
    EXPECT_EQ(state.LoopbackMode, row.inForce);
    EXPECT_TRUE(row.inForce != NAL_LOOPBACK_MODE_NONE || status != NAL_SUCCESS);
  }
}

class SlowPhyLoopback : public testing::TestWithParam<const char*> {};

TEST_P(SlowPhyLoopback, ReturnsFramesAt10And100AndEndsAfterwards) {
  Bench bench(std::string(GetParam()) + ",fault=no-link");
  for (const u32 speed : {NAL_SPEED_10_FULL, NAL_SPEED_100_FULL}) {
    NAL_LINK_SETTINGS settings{.ForcedSpeedDuplex = speed};
    EXPECT_EQ(Text(CudlTestPhyLoopback(bench.open.node(), &settings, 0, nullptr, nullptr,
                                       _CudlRandomFrameParameters(10, 64, 1024))),
              "Success");
    EXPECT_EQ(bench.model.data_path().last_loop(), Loop::kPhy);
    EXPECT_EQ(bench.model.port().ActiveLoop(), Loop::kNone);
  }
}

// A device for each of the PHY routines that take a speed.
INSTANTIATE_TEST_SUITE_P(, SlowPhyLoopback,
                         testing::Values("100e", "105e", "10d3", "1096", "1049", "104c", "10de", "10ea",
                                         "10ef", "10a7"));

TEST(GigabitLoopbackModes, MacLoopbackNeedsNoCable) {
  const std::pair<std::string, Loop> kRows[] = {
      {"105e", Loop::kMac}, {"1098", Loop::kMac}, {"10bd", Loop::kKumeran}};
  for (const auto& [device, loop] : kRows) {
    SCOPED_TRACE(device);
    Bench bench(device + ",fault=no-link");
    EXPECT_EQ(Text(CudlTestMacLoopback(bench.open.node(), nullptr, 0, nullptr, nullptr,
                                       _CudlRandomFrameParameters(10, 64, 1024))),
              "Success");
    EXPECT_EQ(bench.model.data_path().last_loop(), loop);
  }
}

}  // namespace
