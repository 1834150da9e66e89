// What an open adapter says of itself, its registers, its queues and its switches.
#include "intel/adapters/module3/ixgbe_queues.h"
#include "tests/intel/module3/bench.h"

namespace module3test {
namespace {

TEST(Module3Adapter, EachControllerReportsItsOwnLimits) {
  const struct {
    std::string adapter;
    u32 transmit_queues, receive_queues, pools, security_associations;
  } rows[] = {{k82598, 32, 64, 16, 0}, {k82599, 128, 128, 64, 1024}, {k82599Prototype, 4, 4, 64, 1024}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.adapter);
    Bench bench(row.adapter);
    u32 pools = 0;
    NalGetNoOfVmdqPoolsSupported(bench.adapter, &pools, nullptr, nullptr);
    EXPECT_EQ(pools, row.pools);
    EXPECT_EQ(NalGetTxQueueCount(bench.adapter), row.transmit_queues);
    EXPECT_EQ(NalGetRxQueueCount(bench.adapter), row.receive_queues);
    EXPECT_EQ(NalGetIpSecMaxSecurityAssociations(bench.adapter), row.security_associations);
  }
}

TEST(Module3Adapter, RegistersEndWithTheWindow) {
  Bench bench(k82599);
  u32 value = 0;
  EXPECT_EQ(NalReadMacRegister32(bench.adapter, 0x1FFFC, &value), NAL_SUCCESS);
  EXPECT_EQ(NalReadMacRegister32(bench.adapter, 0x20000, &value), InvalidMacRegister());
  EXPECT_EQ(NalWriteMacRegister32(bench.adapter, 0x20000, 0), InvalidMacRegister());
}

TEST(Module3Adapter, IsStartedOnlyAfterAResetThatCompleted) {
  constexpr u32 kRequestsPending = 1 << 19;
  const struct {
    u32 offset, stuck_high;
    s32 result;
  } rows[] = {{model::reg::kStatus, 0, ixgbe::kSuccess},
              {model::reg::kStatus, kRequestsPending, ixgbe::kErrMasterRequestsPending},
              {model::reg::kControl, model::control::kReset, ixgbe::kErrResetIncomplete}};
  for (const auto& row : rows) {
    Bench bench(k82598Revision0);
    bench.hardware.registers().StickBits(row.offset, row.stuck_high, row.stuck_high);
    EXPECT_EQ(ixgbe_init_hw(bench.hw), row.result);
    EXPECT_EQ(bench.hw->adapter_stopped, row.result != ixgbe::kSuccess);
  }
}

TEST(Module3Adapter, InterruptsAndTheReceiverFollowTheirSwitches) {
  Bench bench(k82598);
  sim::RegisterFile& registers = bench.hardware.registers();
  NalSetInterrupts(bench.adapter, true);
  EXPECT_NE(registers.Read(0x880), 0u);
  bench.hardware.interrupts().Raise(1);
  NalSetInterrupts(bench.adapter, false);
  EXPECT_EQ(registers.Read(0x880) | registers.Read(0x800), 0u);

  EXPECT_EQ(ixgbe_enable_rx_dma(bench.hw, 1), ixgbe::kSuccess);
  EXPECT_EQ(registers[model::reg::kReceiveControl], 1u);
}

TEST(Module3Queues, AQueueIsEnabledAndGetsItsRingWhenItIsSelected) {
  Bench bench(k82599);
  bench.Reset();
  for (const bool selected : {false, true}) {
    EXPECT_EQ(NalIsQueueEnabled(bench.adapter, 70, true), selected);
    EXPECT_EQ(NalIsQueueEnabled(bench.adapter, 70, false), selected);
    EXPECT_EQ(NalSetCurrentTxQueue(bench.adapter, 70), NAL_SUCCESS);
    EXPECT_EQ(NalSetCurrentRxQueue(bench.adapter, 70), NAL_SUCCESS);
  }
  EXPECT_EQ(bench.hardware.registers()[model::reg::RxQueue(70) + 8], 8u * 16);
  EXPECT_EQ(NalGetRxDescriptorType(bench.adapter), NAL_DESCRIPTOR_LEGACY);
  EXPECT_EQ(NalSetCurrentTxQueue(bench.adapter, 128), NAL_INVALID_PARAMETER);
  EXPECT_EQ(NalSetCurrentRxQueue(bench.adapter, 128), InvalidHandle());
  EXPECT_EQ(NalGetCurrentTxQueue(bench.adapter), 70u);
  EXPECT_EQ(NalGetCurrentRxQueue(bench.adapter), 70u);
}

TEST(Module3Queues, RingsOfAChosenLengthAreRoundedUpAndSurviveTheStart) {
  Bench bench(k82598);
  _NalIxgbeFreeTransmitResources(bench.adapter);
  _NalIxgbeFreeReceiveResources(bench.adapter);
  EXPECT_EQ(_NalIxgbeAllocateTransmitResources(bench.adapter, 20), NAL_SUCCESS);
  EXPECT_EQ(_NalIxgbeAllocateReceiveResources(bench.adapter, 20), NAL_SUCCESS);
  bench.Reset();
  EXPECT_EQ(bench.hardware.registers()[model::reg::TxQueue(3) + 8], 24u * 16);
  EXPECT_EQ(bench.hardware.registers()[model::reg::RxQueue(0) + 8], 24u * 16);
}

TEST(Module3Queues, RoundRobinSwitchesTheControllersOwnArbiterOff) {
  for (const auto& [adapter, arbiter] : {std::pair{k82598, 0x7F40u}, std::pair{k82599, 0x4900u}}) {
    Bench bench(adapter);
    bench.hardware.registers()[arbiter] = 0x3;
    EXPECT_EQ(NalEnableTxRoundRobinQueue(bench.adapter), NAL_SUCCESS);
    EXPECT_EQ(bench.hardware.registers()[arbiter], 0x2u);
  }
}

}  // namespace
}  // namespace module3test
