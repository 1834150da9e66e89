// The interrupt, FIFO and EEPROM tests.
#include "intel/adapters/module3/ixgbe_d.h"
#include "intel/adapters/module3/ixgbe_eeprom.h"
#include "intel/adapters/module3/ixgbe_i.h"
#include "intel/shared/ixgbe/ixgbe_eeprom.h"

using namespace ixgbe;

namespace {

void _CudlIxgbeClearInterruptMask(ixgbe_hw* hw) {
  _CudlMaskAndClearCauses(hw->back, {reg::EICR, reg::kInterruptCauseSet, reg::kInterruptMaskClear});
}

// The causes that software can raise.
u32 _CudlIxgbeDetermineInterruptBits(NAL_ADAPTER_HANDLE adapter) {
  return (Bit(20) - 1) | Bit(30) | (Is82598(adapter) ? Bit(31) : 0);
}

NAL_STATUS TestMsi(_ADAPTER_LIST* node) {
  // Set while the causes are fired; its meaning is not documented.
  constexpr u32 kInterruptOptions = 0x898;
  constexpr u32 kDuringMsiTest = Bit(30);

  ixgbe_hw* hw = Hw(node->AdapterHandle);
  // An adapter that has left the bus shows no MSI capability either.
  if (Read(hw, reg::STATUS) == NAL_ALL_ONES) return InterruptTestFailed();
  if (node->MsiCapabilityOffset == 0) {
    NalMaskedDebugPrint(NAL_DBG_DIAGNOSTICS, "MSI test is unsupported.");
    return NotImplemented();  // Nothing was fired, so nothing has passed.
  }
  if (!node->MsiMessagePage) return AllocationFailed();

  SetBits(hw, kInterruptOptions, kDuringMsiTest);
  const ScopeGuard restore([&] { ClearBits(hw, kInterruptOptions, kDuringMsiTest); });
  return _CudlGenericTestMsiInterrupts(node, reg::EICR, reg::kInterruptCauseSet, reg::kInterruptMaskClear,
                                       reg::kInterruptMaskSet,
                                       _CudlIxgbeDetermineInterruptBits(node->AdapterHandle));
}

bool FifoReads(NAL_ADAPTER_HANDLE adapter, u32 index, u32 expected) {
  u32 value = 0;
  return NalReadFifo32(adapter, index, &value) == NAL_SUCCESS && value == expected;
}

void SwitchEcc(ixgbe_hw* hw, bool on) {
  constexpr u32 kRxEccControl = 0x3F70;
  constexpr u32 kTxEccControl = 0xCF70;
  Write(hw, kRxEccControl, on ? 1 : 0);
  Write(hw, kTxEccControl, on ? 1 : 0);
}

bool FifoReadsWithEcc(NAL_ADAPTER_HANDLE adapter, u32 index, bool ecc, u32 expected) {
  SwitchEcc(Hw(adapter), ecc);
  NalDelayMicroseconds(2);
  return FifoReads(adapter, index, expected);
}

}  // namespace

NAL_STATUS _CudlIxgbeTestAdapterInterrupt(_ADAPTER_LIST* node) {
  NAL_ADAPTER_HANDLE adapter = node->AdapterHandle;
  _CudlIxgbeClearInterruptMask(Hw(adapter));
  NalMaskedDebugPrint(NAL_DBG_DIAGNOSTICS, "Resetting Adapter to put into known state.");
  NalResetAdapter(adapter);  // It fails only for want of rings, which this test does not use.

  CudlSetExtendedInterruptCapabilities(node);  // TestMsi looks at what it got.
  const ScopeGuard clean_up([&] {
    _CudlFreeExtendedInterruptResources(node);
    NalStopAdapter(adapter);
  });
  node->MsiXCapabilityOffset = 0;  // so that the test leaves MSI-X alone
  return TestMsi(node);
}

NAL_STATUS _CudlIxgbeTestFifo(_ADAPTER_LIST* node, u32* cancel) {
  if (const NAL_STATUS error = _CudlGenericTestFifo(node, cancel)) return error;
  if (const NAL_STATUS error = _CudlIxgbeTestMemoryShorts(node, cancel)) return error;
  return _CudlIxgbeTestEcc(node, cancel);
}

NAL_STATUS _CudlIxgbeTestMemoryShorts(_ADAPTER_LIST* node, u32* /*cancel*/) {
  NAL_ADAPTER_HANDLE adapter = node->AdapterHandle;
  const u32 dwords = NalGetFifoSize(adapter) / 4;
  for (u32 index = 0; index < dwords; ++index) {
    for (u32 value = 1; value != 0; value <<= 4) {
      if (NalWriteFifo32(adapter, index, value) != NAL_SUCCESS || !FifoReads(adapter, index, value)) {
        return FifoTestFailed();
      }
    }
  }
  return NAL_SUCCESS;
}

// A bit that is set behind the ECC's back is an error, which it has to correct.
NAL_STATUS _CudlIxgbeTestEcc(_ADAPTER_LIST* node, u32* /*cancel*/) {
  constexpr u32 kDwordsPerLine = 8;
  NAL_ADAPTER_HANDLE adapter = node->AdapterHandle;
  const u32 dwords = NalGetFifoSize(adapter) / 4;
  NalResetAdapter(adapter);  // It fails only for want of rings, which this test does not use.
  if (Is82598(adapter)) return NAL_SUCCESS;
  for (u32 index = 0; index < dwords; index += kDwordsPerLine) {
    SwitchEcc(Hw(adapter), false);
    NalWriteFifo32(adapter, index, 1);
    if (!FifoReadsWithEcc(adapter, index, true, 0) || !FifoReadsWithEcc(adapter, index, false, 1)) {
      return FifoTestFailed();
    }
  }
  return NAL_SUCCESS;
}

NAL_STATUS _CudlIxgbeTestEeprom(_ADAPTER_LIST* node) {
  constexpr u16 kSignatureMask = 0xC0;
  constexpr u16 kSignature = 0x40;
  NAL_ADAPTER_HANDLE adapter = node->AdapterHandle;
  u32 words = 0;
  NalGetEepromSize(adapter, &words);  // for the detection that it runs
  if (!_NalIxgbeVerifyEepromChecksum(adapter)) return EepromTestFailed();

  const NAL_STATUS size_word = NalVerifyEepromSizeWord(adapter);
  if (size_word != NAL_SUCCESS && size_word != NotImplemented()) return EepromUnconfigured();
  u16 control = 0;
  if (NalReadEeprom16(adapter, word::kControl, &control) != NAL_SUCCESS ||
      (control & kSignatureMask) != kSignature) {
    return EepromUnconfigured();
  }
  // The other port may be loading the EEPROM just now.
  const bool present =
      NalPoll(2, Microseconds{100}, [&] { return AnySet(Hw(adapter), reg::EEC, eec::kPresent); });
  return present ? NAL_SUCCESS : EepromTestFailed();
}
