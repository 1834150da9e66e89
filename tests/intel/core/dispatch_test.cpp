// Each entry point reaches its own slot with its arguments, and has its answers for when it cannot.
#include "tests/intel/core/testfamily.h"

namespace inteltest {
namespace {

using Slots = NAL_ADAPTER_DISPATCH_TABLE;
using std::type_identity_t;

class Dispatch : public OpenBoard {
 protected:
  void SetUp() override { opened_with_ = adapter->Dispatch; }
  void TearDown() override { adapter->Dispatch = opened_with_; }

  template <typename Result, typename... Parameters>
  void Expect(const char* name, NAL_SLOT<Result, Parameters...> entry,
              NAL_SLOT<Result, Parameters...> Slots::*slot, type_identity_t<Result> invalid,
              type_identity_t<Result> empty, type_identity_t<Parameters>... arguments) {
    static std::optional<std::tuple<Parameters...>> received;
    constexpr auto kAnswer = static_cast<Result>(77);
    received.reset();
    adapter->Dispatch = {};
    Judge(name, entry(nullptr, arguments...) == invalid, "with an invalid handle");
    Judge(name, entry(adapter, arguments...) == empty, "with an empty slot");
    adapter->Dispatch.*
        slot = [](NAL_ADAPTER_HANDLE, Parameters... passed) { return received.emplace(passed...), kAnswer; };
    Judge(name, entry(adapter, arguments...) == kAnswer && received == std::tuple(arguments...),
          "with a filled slot");
  }

  const NAL_STATUS kInvalid = InvalidHandle();
  const NAL_STATUS kEmpty = NotImplemented();
  u8 byte = 0;
  u16 word = 0;
  u32 dword = 0, flags = 0;
  u64 qword = 0;
  bool flag = false;

 private:
  static void Judge(const char* name, bool right, const char* when) {
    EXPECT_TRUE(right) << name << " " << when;
  }

  Slots opened_with_{};
};

// The entry point's name, its answers for an invalid handle and for an empty slot, and its arguments.
#define ENTRY(Name, ...) Expect(#Name, Nal##Name, &Slots::Name, __VA_ARGS__)

TEST_F(Dispatch, AdapterRegistersAndLink) {
  NAL_LINK_SETTINGS settings;
  NAL_LINK_STATE state;
  ENTRY(StartAdapter, kInvalid, kEmpty);
  ENTRY(StopAdapter, kInvalid, kEmpty);
  ENTRY(ResetAdapter, kInvalid, kEmpty);
  ENTRY(GetRegisterSetAddress, 0, 0, &qword);
  ENTRY(ReadMacRegister32, 1, kEmpty, 8, &dword);
  ENTRY(ReadMacRegister16, 1, kEmpty, 8, &word);
  ENTRY(ReadMacRegister8, 1, kEmpty, 8, &byte);
  ENTRY(WriteMacRegister32, kInvalid, kEmpty, 8, 9);
  ENTRY(WriteMacRegister16, kInvalid, kEmpty, 8, 9);
  ENTRY(WriteMacRegister8, kInvalid, kEmpty, 8, 9);
  ENTRY(GetPhyId, 1, kEmpty, &dword);
  ENTRY(ReadPhyRegister16, kInvalid, kEmpty, 8, &word);
  ENTRY(ReadPhyRegister16Ex, kInvalid, kEmpty, 7, 8, &word);
  ENTRY(WritePhyRegister16, kInvalid, kEmpty, 8, 9);
  ENTRY(WritePhyRegister16Ex, kInvalid, kEmpty, 7, 8, 9);
  ENTRY(ResetLink, kInvalid, kEmpty, &settings, &state);
  ENTRY(GetLinkState, kInvalid, kEmpty, &state);
  ENTRY(GetLinkSettings, kInvalid, kEmpty, &settings);
  ENTRY(GetLinkCapabilities, kInvalid, kEmpty, &dword);
  ENTRY(GetMediaType, 0xFFFF, 0xFFFF);
  ENTRY(ReadAdapterMacAddress, kInvalid, kEmpty, &byte);
  ENTRY(SetInterrupts, kInvalid, kEmpty, true);
  ENTRY(GetMsiCapabilities, kInvalid, kEmpty, &dword, &flag);
  ENTRY(GetMsiXCapabilities, 1, kEmpty, &dword, &qword, &flags, &state.MediaType, &flag);
  ENTRY(GetAdapterMsiXInterruptMask, 0, kEmpty);
}

TEST_F(Dispatch, Memories) {
  NAL_FLASH_INFO info{};
  ENTRY(GetEepromSize, kInvalid, kEmpty, &dword);
  ENTRY(CalculateEepromSizeWord, kInvalid, kEmpty, &word);
  ENTRY(VerifyEepromSizeWord, kInvalid, kEmpty);
  ENTRY(ReadEeprom16, kInvalid, kEmpty, 8, &word);
  ENTRY(WriteEeprom16, kInvalid, kEmpty, 8, 9);
  ENTRY(UpdateEepromChecksum, kInvalid, kEmpty);
  ENTRY(CalculateEepromChecksum, kInvalid, kEmpty, &word);
  ENTRY(GetFlashSize, kInvalid, FlashDoesNotExist(), &dword);
  ENTRY(GetFlashInfoStructure, kInvalid, 0, &info);
  EXPECT_EQ(dword, Board::kFlashSize);
  EXPECT_EQ(info.FlashSize, Board::kFlashSize);
  ENTRY(ReadFlash8, kInvalid, kEmpty, 8, &byte);
  ENTRY(WriteFlash8, kInvalid, kEmpty, 8, 9);
  ENTRY(FlashWriteEnable, kInvalid, kEmpty);
  ENTRY(FlashWriteDisable, kInvalid, kEmpty);
  ENTRY(GetFifoSize, 0, 0);
  ENTRY(ReadFifo32, 1, kEmpty, 8, &dword);
  ENTRY(WriteFifo32, 1, kEmpty, 8, 9);
}

TEST_F(Dispatch, DataPath) {
  NAL_GENERIC_DESCRIPTOR descriptor{};
  ENTRY(SetTransmitUnit, kInvalid, kEmpty, true);
  ENTRY(SetReceiveUnit, kInvalid, kEmpty, true);
  ENTRY(GetTxQueueCount, 0, 1);
  ENTRY(GetRxQueueCount, 0, 1);
  ENTRY(GetCurrentTxQueue, 0, 0);
  ENTRY(GetCurrentRxQueue, 0, 0);
  ENTRY(SetCurrentTxQueue, kInvalid, kEmpty, 1);
  ENTRY(SetCurrentRxQueue, kInvalid, kEmpty, 1);
  ENTRY(SetCurrentTxQueue, kInvalid, 0, 0);
  ENTRY(EnableTxRoundRobinQueue, kInvalid, kEmpty);
  ENTRY(IsQueueEnabled, false, false, 3, true);
  ENTRY(SetTxDescriptorType, 0, kEmpty, 1);
  ENTRY(SetRxDescriptorType, kInvalid, kEmpty, 1);
  ENTRY(GetRxDescriptorType, 0, 0);
  ENTRY(TransmitDataOnQueue, kInvalid, kEmpty, 0, &byte, 64, &flags);
  ENTRY(TransmitDataOnQueueAndConfirm, kInvalid, kEmpty, 0, &byte, 64, 9, &flags);
  ENTRY(TransmitDataAndDescOnQueueAndConfirm, kInvalid, kEmpty, 0, &byte, 64, 9, &flags, &descriptor);
  ENTRY(TransmitDataAndDescriptorOnQueue, kInvalid, kEmpty, 0, &byte, 64, &flags, &descriptor);
  ENTRY(TransmitDescriptorOnQueue, kInvalid, kEmpty, 0, &descriptor);
  ENTRY(ReceiveDataOnQueue, kInvalid, kEmpty, 0, &byte, &dword, &flags);
  ENTRY(ReceiveDataAndDescriptorOnQueue, kInvalid, kEmpty, 0, &byte, &dword, &flags, &descriptor);
  ENTRY(GetTransmitResourceCountOnQueue, 1, kEmpty, 0, &dword);
  ENTRY(GetReceiveResourceCountOnQueue, 1, kEmpty, 0, &dword);
  ENTRY(GetAdapterStatistics, kInvalid, kEmpty, &qword, 8);
  ENTRY(ClearAdapterStatistics, kInvalid, kEmpty);
  ENTRY(UpdateTxRxStatistics, kInvalid, kEmpty, true, false);
  ENTRY(GetHwStatFailures, 0, 0);
  ENTRY(GetFilterCount, 0, 0, 1);
  ENTRY(IsVlanIdEnabled, false, false, 5);
  ENTRY(CheckMacAdrForQueue, false, false, &byte, 3);
  ENTRY(GetNumberOfRarEntries, 0, 0);
  ENTRY(GetRarEntry, 1, kEmpty, 3, &byte, &qword, &flag);
  ENTRY(GetIpSecMaxSecurityAssociations, 0, 0);
  ENTRY(GetNoOfVmdqPoolsSupported, 0, 0, &dword, &flags, &flag);
  EXPECT_EQ(std::tuple(dword, flags, flag), std::tuple(1u, 1u, true));
}

TEST_F(Dispatch, FrameWithoutAQueueOrATimeoutGetsTheCurrentQueueAndTheDefault) {
  Slots& slots = adapter->Dispatch;
  slots.GetTxQueueCount = slots.GetRxQueueCount = [](NAL_ADAPTER_HANDLE) { return 4u; };
  slots.GetCurrentTxQueue = [](NAL_ADAPTER_HANDLE) { return 2u; };
  slots.GetCurrentRxQueue = [](NAL_ADAPTER_HANDLE) { return 3u; };
  slots.TransmitDataOnQueueAndConfirm = [](NAL_ADAPTER_HANDLE, u32 queue, const u8*, u32, u32 timeout, u32*) {
    return 1000 * queue + timeout;
  };
  slots.ReceiveDataOnQueue = [](NAL_ADAPTER_HANDLE, u32 queue, u8*, u32*, u32*) { return queue; };
  EXPECT_EQ(NalTransmitDataAndConfirm(adapter, &byte, 1, 0, nullptr), 2500u);
  EXPECT_EQ(NalReceiveData(adapter, &byte, &dword, nullptr), 3u);
}

TEST_F(Dispatch, GenericPagedPhyAccessFoldsThePageIntoTheRegisterNumber) {
  adapter->Dispatch.ReadPhyRegister16 = [](NAL_ADAPTER_HANDLE, u32 reg, u16*) { return reg; };
  adapter->Dispatch.WritePhyRegister16 = [](NAL_ADAPTER_HANDLE, u32 reg, u16) { return reg; };
  EXPECT_EQ(_NalGenericReadPhyRegister16Ex(adapter, 0x801, 0x22, &word), 0x22u);
  EXPECT_EQ(_NalGenericWritePhyRegister16Ex(adapter, 769, 16, 0), 0x6030u);
}

}  // namespace
}  // namespace inteltest
