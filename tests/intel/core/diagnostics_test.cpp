// The generic tests of registers, packet buffer, EEPROM and interrupts.
#include "tests/intel/core/testfamily.h"

namespace inteltest {
namespace {

using Diagnostics = OpenBoard;

TEST_F(Diagnostics, PatternTestNamesTheRowWithAStuckBit) {
  const CUDL_REGISTER_TEST_ROW rows[] = {{Board::kScratch, 0xFFFF, 0xFFFF, 1}, {0x100, 0xFFFF, 0xFFFF, 4}};
  u32 failing = 0;
  EXPECT_EQ(_CudlPatternTestRows(node, rows, &failing, nullptr), NAL_SUCCESS);
  for (const u32 bit : {0x1u, 0x80000000u}) {  // inside the mask, and outside it
    machine.board().bits_stuck_at_one[0x10C] = bit;
    EXPECT_EQ(_CudlPatternTestRows(node, rows, &failing, nullptr), RegisterTestFailed());
    EXPECT_EQ(failing, 0x100u);
  }
  EXPECT_EQ(_CudlPatternTest(node, Board::kWindowSize, 0, 0, 1, nullptr), 1u)
      << "a register that cannot be read";
}

TEST_F(Diagnostics, ResetValueCheckGoesOnAfterAFailure) {
  machine.board().registers[0x100] = 0x1F;
  CUDL_REGISTER_RESET_ROW rows[] = {
      {0x100, 0xF0, 0x20},
      {0x100, 0xF0, 0x10},
      {.Offset = 0x104, .Mask = 0xFF, .ExpectedValue = 0x0F, .WriteMask = 0x0F, .WriteFirst = true}};
  EXPECT_EQ(_CudlGenericTestAdapterRegistersWithMatrix(node, rows, 3, nullptr), RegisterTestFailed());
  EXPECT_EQ(rows[0].ValueRead, 0x1Fu);
  EXPECT_TRUE(!rows[0].Done && rows[1].Done && rows[2].Done);
}

TEST_F(Diagnostics, ScriptStopsAtItsFirstFailedCompare) {
  using enum CUDL_SCRIPT_OPERATION;
  using enum CUDL_REGISTER_TYPE;
  machine.board().registers[0x100] = 0xAAAA0000;
  _CudlAddRegisterScriptNode(node, kWrite, kMac, 0x100, 0x55551234, 0xFFFF, 1);
  _CudlAddRegisterScriptNode(node, kCompare, kMac, 0x100, 0x1234, 0xFFFF, 2);
  _CudlAddRegisterScriptNode(node, kWrite, kEeprom, 3, 0x77, NAL_ALL_ONES, 3);
  _CudlAddRegisterScriptNode(node, kCompare, kEeprom, 3, 0x77, NAL_ALL_ONES, 4);
  EXPECT_EQ(CudlTestRegistersFromScriptStructure(node, nullptr, nullptr, nullptr), NAL_SUCCESS);

  _CudlAddRegisterScriptNode(node, kCompare, kMac, 0x100, 0x1234, NAL_ALL_ONES, 5);
  _CudlAddRegisterScriptNode(node, kWrite, kMac, 0x104, 1, NAL_ALL_ONES, 6);
  u32 offset = 0, value = 0, line = 0;
  EXPECT_EQ(CudlTestRegistersFromScriptStructure(node, &offset, &value, &line), RegisterTestFailed());
  EXPECT_EQ(std::tuple(offset, value, line), std::tuple(0x100u, 0xAAAA1234u, 5u));
  EXPECT_EQ(machine.board().registers[0x104], 0u);
}

TEST_F(Diagnostics, ScriptReachesEachKindOfRegister) {
  using enum CUDL_SCRIPT_OPERATION;
  using enum CUDL_REGISTER_TYPE;
  static std::map<std::pair<u32, u32>, u16> phy;
  adapter->Dispatch.ReadPhyRegister16Ex = [](NAL_ADAPTER_HANDLE, u32 page, u32 reg, u16* value) {
    return *value = phy[{page, reg}], NAL_SUCCESS;
  };
  adapter->Dispatch.WritePhyRegister16Ex = [](NAL_ADAPTER_HANDLE, u32 page, u32 reg, u16 value) {
    return phy[{page, reg}] = value, NAL_SUCCESS;
  };
  machine.board().DefineConfig(0xF0, 4, 0, NAL_ALL_ONES);
  machine.board().parallel_flash.cells().bytes()[9] = 0x42;
  const std::pair<CUDL_REGISTER_TYPE, u32> places[] = {
      {kPhy, 0x20011}, {kFifo, 4}, {kPci, 0xF0 / 4}, {kFlash, 9}};
  for (const auto& [type, offset] : places) {
    _CudlAddRegisterScriptNode(node, kWrite, type, offset, 0x142, 0xFF, 1);
    _CudlAddRegisterScriptNode(node, kDelay, type, 0, 10, 0, 2);
    _CudlAddRegisterScriptNode(node, kRead, type, offset, 0, NAL_ALL_ONES, 3);
    _CudlAddRegisterScriptNode(node, kCompare, type, offset, 0x42, NAL_ALL_ONES, 4);
  }
  EXPECT_EQ(CudlTestRegistersFromScriptStructure(node, nullptr, nullptr, nullptr), NAL_SUCCESS);
  EXPECT_EQ((phy[{2, 0x11}]), 0x42);
  _CudlAddRegisterScriptNode(node, kCompare, kMsiX, 0, 0, 0, 5);
  EXPECT_EQ(CudlTestRegistersFromScriptStructure(node, nullptr, nullptr, nullptr), RegisterTestFailed());
}

TEST_F(Diagnostics, FifoTestForgivesOneWrongReadButNoStuckBitOrFailedAccess) {
  script.after_fifo_read = [reads = 0](u32, u32* value) mutable {
    if (++reads == 5) ++*value;
    return NAL_SUCCESS;
  };
  EXPECT_EQ(open.Run(SelfTest::kFifo), kPassed);
  script.after_fifo_read = [](u32 index, u32* value) {
    if (index == 15) *value |= 0x100;
    return NAL_SUCCESS;
  };
  EXPECT_EQ(open.Run(SelfTest::kFifo), "FIFO test failed");
  script.after_fifo_read = [](u32 index, u32*) { return index == 15 ? TimeoutError() : NAL_SUCCESS; };
  EXPECT_EQ(open.Run(SelfTest::kFifo), "FIFO test failed");
}

TEST_F(Diagnostics, EepromTestNeedsAReadableChecksumAndAGoodSizeWord) {
  EXPECT_EQ(open.Run(SelfTest::kEeprom), kPassed);
  adapter->Dispatch.VerifyEepromSizeWord = [](NAL_ADAPTER_HANDLE) { return EepromSizeIncorrect(); };
  EXPECT_EQ(open.Run(SelfTest::kEeprom), "EEPROM is unconfigured");
  script.eeprom[5] = 1;
  EXPECT_EQ(open.Run(SelfTest::kEeprom), "EEPROM test failed");
  script.eeprom[5] = 0;  // the checksum is now 0, which is also what a failed read leaves behind
  script.eeprom_read_fails = [](u32) { return true; };
  EXPECT_EQ(open.Run(SelfTest::kEeprom), "EEPROM test failed");
}

TEST(MsiTest, NeedsTheMessageAndLeavesConfigurationSpaceAsItWas) {
  TestMachine machine({kBoard, "1234:0001,fault=no-interrupt", "1234:0001,fault=dead"});
  machine.driver().set_memory_above_4gib(true);
  for (size_t index = 0; index < machine.adapter_count(); ++index) {
    OpenAdapter open(machine, AccessMode::kDriver, NAL_INIT_FULL, index);
    const auto space = machine.adapter(index).config_space();
    const std::vector<u8> before(space.begin(), space.end());
    for (int run = 0; run < 2; ++run)
      EXPECT_EQ(open.Run(SelfTest::kInterrupt), index == 0 ? kPassed : "Interrupt test failed");
    EXPECT_TRUE(std::ranges::equal(space, before));
    EXPECT_EQ(open.node()->MsiXVectorCount, 3u);
  }
}

TEST_F(Diagnostics, SwitchingToMsiXTurnsMsiOffUntilBothAreRestored) {
  using enum CUDL_INTERRUPT_TYPE;
  CudlSetExtendedInterruptCapabilities(node);
  const auto msiAndMsiX = [&] {
    const auto space = machine.board().config_space();
    return std::pair<bool, bool>(space[node->MsiCapabilityOffset + 2] & 0x01,
                                 space[node->MsiXCapabilityOffset + 3] & 0x80);
  };
  _CudlGenericSetMsiTypeInterrupts(node, kMsi, true, nullptr, nullptr);
  u32 msi = 0, msiX = 0;
  _CudlGenericSetMsiTypeInterrupts(node, kMsiX, true, &msi, &msiX);
  EXPECT_EQ(msiAndMsiX(), std::pair(false, true));
  _CudlGenericSetMsiTypeInterrupts(node, kMsiX, false, &msi, &msiX);
  EXPECT_EQ(msiAndMsiX(), std::pair(true, false));
}

TEST_F(Diagnostics, MsiTestOverwritesNothingThatItCouldNotSave) {
  constexpr u32 kCapability = 0xF8;  // its last two dwords lie beyond what can be read
  machine.board().DefineConfig(kCapability, 4, 0x05, NAL_ALL_ONES);
  machine.board().DefineConfig(kCapability + 4, 4, 0xFEE00000, NAL_ALL_ONES);
  CudlSetExtendedInterruptCapabilities(node);
  node->MsiCapabilityOffset = kCapability;
  EXPECT_EQ(_CudlGenericTestMsiInterrupts(node, Board::kCauseRead, Board::kCauseSet, Board::kMaskClear,
                                          Board::kMaskSet, 0),
            InterruptTestFailed());

  u32 neverRead = 0, control = 0;
  _CudlGenericSetMsiTypeInterrupts(node, CUDL_INTERRUPT_TYPE::kMsi, false, &neverRead, nullptr);
  NalReadPciConfig32(kCapability / 4, &control, adapter->DeviceLocation);
  EXPECT_EQ(control, 0x05u);
}

TEST_F(Diagnostics, ListOfTestsNeverOutgrowsItsRoom) {
  const std::tuple<u32, NAL_STATUS, u32> rows[] = {
      {1, NotEnoughSpace(), 2}, {2, NAL_SUCCESS, 2}, {3, NAL_SUCCESS, 3}};
  for (const auto& [room, status, listed] : rows) {
    std::vector<u32> ids(room);
    u32 count = room;
    EXPECT_EQ(CudlGetSupportedTests(node, &count, ids.data()), status);
    EXPECT_EQ(count, listed);
  }
  EXPECT_TRUE(CudlIsTestSupported(node, CUDL_TEST_LOOPBACK));
  EXPECT_FALSE(CudlIsTestSupported(node, CUDL_TEST_EEPROM));
}

// Hosts and logs know the diagnostics' statuses by their numbers.
TEST(DiagnosticStatuses, HaveTheirNumbersAndTexts) {
  const std::tuple<NAL_STATUS (*)(), CUDL_DIAG_STATUS_CODES, const char*> rows[] = {
      {RegisterTestFailed, CUDL_REGISTER_TEST_FAILED, "Register test failed"},
      {InterruptTestFailed, CUDL_INTERRUPT_TEST_FAILED, "Interrupt test failed"},
      {EepromTestFailed, CUDL_EEPROM_TEST_FAILED, "EEPROM test failed"},
      {FifoTestFailed, CUDL_FIFO_TEST_FAILED, "FIFO test failed"},
      {PhyRegisterTestFailed, CUDL_PHY_REGISTER_TEST_FAILED, "PHY register test failed"},
      {PhyWriteFailed, CUDL_PHY_WRITE_FAILED, "PHY write failed"},
      {OperatorTermination, CUDL_OPERATOR_TERMINATION, "Operator termination"},
      {FunctionTableInitFailure, CUDL_FUNCTION_TABLE_INIT_FAILURE, "Function table init failure"},
      {CallbackNotRegistered, CUDL_CALLBACK_NOT_REGISTERED, "Callback could not be registered"},
      {AdapterNotReady, CUDL_ADAPTER_NOT_READY, "Adapter not ready"},
      {PacketNotReceived, CUDL_PACKET_NOT_RECEIVED, "Expected packet was not received"},
      {LoopbackFailed, CUDL_LOOPBACK_FAILED, "Loopback failed"},
      {AdapterListNotGenerated, CUDL_ADAPTER_LIST_NOT_GENERATED, "Adapter list was not generated"},
      {ExternalLoopbackFailed, CUDL_EXTERNAL_LOOPBACK_FAILED, "External loopback failed"},
      {EepromUnconfigured, CUDL_EEPROM_UNCONFIGURED, "EEPROM is unconfigured"},
      {PacketFailedValidation, CUDL_PACKET_FAILED_VALIDATION, "Packet failed validation"},
      {LoopbackSetupFailed, CUDL_LOOPBACK_SETUP_FAILED, "Error setting up loopback mode"},
      {NoPacketsTransferred, CUDL_NO_PACKETS_TRANSFERRED, "LB: No packets were transferred."},
      {IchFlashConfigurationError, CUDL_ICH_FLASH_CONFIGURATION_ERROR, "ICH Flash Configuration Error."},
      {VlanPacketFailedValidation, CUDL_VLAN_PACKET_FAILED_VALIDATION,
       "Packet failed validation with VLAN tag"},
      {NotEnoughSpace, CUDL_NOT_ENOUGH_SPACE, "Not enough space"},
      {NotImplemented, CUDL_NOT_IMPLEMENTED, "Not Implemented"},
      {NoLink, CUDL_ADAPTER_HAS_NO_LINK, "Adapter has no link"},
      {AllocationFailed, CUDL_RESOURCE_ALLOCATION_FAILED, "Resource allocation failed"},
      {DeviceNotSupported, CUDL_DEVICE_NOT_SUPPORTED, "This module does not support this device"},
  };
  for (const auto& [status, value, text] : rows) {
    EXPECT_EQ(status(), value) << text;
    EXPECT_STREQ(NalGetStatusCodeDescription(value), text);
  }
}

}  // namespace
}  // namespace inteltest
