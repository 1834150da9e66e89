// Raising masked interrupt causes and reading them back.
#include "intel/src/cudlcauses.h"

#include "intel/src/nal.h"

namespace {

constexpr u32 kAllCauses = 0xFFFFFFFF;
constexpr Milliseconds kSettle{10};

}  // namespace

void _CudlMaskAndClearCauses(NAL_ADAPTER_HANDLE adapter, const CUDL_CAUSE_REGISTERS& registers) {
  NalWriteMacRegister32(adapter, registers.MaskClear, kAllCauses);
  kSettle.Wait();
  _NalReadMacReg(adapter, registers.Causes);
}

bool _CudlCausesLatch(NAL_ADAPTER_HANDLE adapter, const CUDL_CAUSE_REGISTERS& registers, u32 causes) {
  const ScopeGuard quieten([&] { _CudlMaskAndClearCauses(adapter, registers); });
  for (u32 bit = 0; bit < 32; ++bit) {
    const u32 cause = Bit(bit);
    if (!(causes & cause)) continue;
    _CudlMaskAndClearCauses(adapter, registers);
    NalMaskedDebugPrint(NAL_DBG_DIAGNOSTICS, "Pass %d, Setting ICS for bit %x\n", bit, cause);
    NalWriteMacRegister32(adapter, registers.CauseSet, cause);
    kSettle.Wait();
    const u32 pending = _NalReadMacReg(adapter, registers.Causes);
    NalMaskedDebugPrint(NAL_DBG_DIAGNOSTICS, "Pass %d, Read ICR: %x\n", bit, pending);
    if (pending == NAL_ALL_ONES || !(pending & cause)) return false;
    kSettle.Wait();
  }
  return true;
}
