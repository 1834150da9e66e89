// The register tests of the gigabit family: patterns or reset values for the MAC, then the PHY.
#include <array>
#include <span>

#include "intel/adapters/module0/i8254x_d.h"
#include "intel/adapters/module0/i8254x_i.h"
#include "intel/adapters/module0/i8254x_registers.h"

using namespace e1000;
using namespace i8254x;

namespace {

constexpr u32 kNoFailingRegister = 0xFFFFFFFF;

// Register, the bits that it keeps, the bits that may be written, and how many there are in a row.
constexpr CUDL_REGISTER_TEST_ROW Global_i82542RegTestMatrix[] = {
    {reg::VET, 0x0000FFFF, 0xFFFFFFFF, 1},
    {reg::RDBAL0, 0xFFFFF000, 0xFFFFFFFF, 1},
    {reg::OfQueue(reg::RDBAL0, 1), 0xFFFFF000, 0xFFFFFFFF, 1},
    {reg::RDBAH0, 0xFFFFFFFF, 0xFFFFFFFF, 1},
    {reg::OfQueue(reg::RDBAH0, 1), 0xFFFFFFFF, 0xFFFFF000, 1},
    {reg::RDLEN0, 0x000FFF80, 0x000FFFFF, 1},
    {reg::OfQueue(reg::RDLEN0, 1), 0x000FFF80, 0x000FFFFF, 1},
    {reg::RDH0, 0x0000FFFF, 0x0000FFFF, 1},
    {reg::OfQueue(reg::RDH0, 1), 0x0000FFFF, 0x0000FFFF, 1},
    {reg::RDT0, 0x0000FFFF, 0x0000FFFF, 1},
    {reg::OfQueue(reg::RDT0, 1), 0x0000FFFF, 0x0000FFFF, 1},
    {reg::MTA, 0xFFFFFFFF, 0xFFFFFFFF, 128},
    {reg::FCRTH, 0x0000FFF8, 0x00000FFF, 1},
    {reg::FCRTL, 0x8000FFF8, 0x8000FFF8, 1},
    {reg::FCTTV, 0x0000FFFF, 0x0000FFFF, 1},
    {reg::TXCW, 0xC000FFFF, 0xC000FFFF, 1},
    {reg::TQSAL, 0xFFFFFFC0, 0x0FFFFFFF, 1},
    {reg::TQSAH, 0xFFFFFFFF, 0x0FFFFFFF, 1},
    {reg::TIPG, 0x3FFFFFFF, 0x3FFFFFFF, 1},
    {reg::TDBAL0, 0xFFFFF000, 0x0FFFFFFF, 1},
    {reg::TDBAH0, 0xFFFFFFFF, 0x0FFFFFFF, 1},
    {reg::TDLEN0, 0x000FFF80, 0x000FFFFF, 1},
    {reg::TDH0, 0x0000FFFF, 0x0000FFFF, 1},
    {reg::TDT0, 0x0000FFFF, 0x0000FFFF, 1},
    {reg::TIDV, 0x0000FFFF, 0x0000FFFF, 1},
};

constexpr CUDL_REGISTER_TEST_ROW Global_i82543RegTestMatrix[] = {
    {reg::VET, 0x0000FFFF, 0xFFFFFFFF, 1},    {reg::RDTR, 0x0000FFFF, 0xFFFFFFFF, 1},
    {reg::RDBAL0, 0xFFFFFFF0, 0xFFFFFFFF, 1}, {reg::RDBAH0, 0xFFFFFFFF, 0xFFFFFFFF, 1},
    {reg::RDLEN0, 0x000FFF80, 0x000FFFFF, 1}, {reg::RDH0, 0x0000FFFF, 0x0000FFFF, 1},
    {reg::RDT0, 0x0000FFFF, 0x0000FFFF, 1},   {reg::MTA, 0xFFFFFFFF, 0xFFFFFFFF, 128},
    {reg::FCRTH, 0x0000FFF8, 0x0000FFF8, 1},  {reg::FCRTL, 0x8000FFF8, 0x8000FFF8, 1},
    {reg::FCTTV, 0x0000FFFF, 0x0000FFFF, 1},  {reg::TXCW, 0xC000FFFF, 0xC000FFFF, 1},
    {reg::TIPG, 0x3FFFFFFF, 0x3FFFFFFF, 1},   {reg::TDBAL0, 0xFFFFFFF0, 0xFFFFFFFF, 1},
    {reg::TDBAH0, 0xFFFFFFFF, 0xFFFFFFFF, 1}, {reg::TDLEN0, 0x000FFF80, 0x000FFFFF, 1},
    {reg::TDH0, 0x0000FFFF, 0x0000FFFF, 1},   {reg::TDT0, 0x0000FFFF, 0x0000FFFF, 1},
    {reg::TIDV, 0x0000FFFF, 0x0000FFFF, 1},
};

// ICH8 to ICH10.
constexpr CUDL_REGISTER_TEST_ROW Global_NahumRegTestMatrix[] = {
    {reg::RDTR, 0x0000FFFF, 0xFFFFFFFF, 1},   {reg::RDBAL0, 0xFFFFFFF0, 0xFFFFFFFF, 1},
    {reg::RDBAH0, 0xFFFFFFFF, 0xFFFFFFFF, 1}, {reg::RDLEN0, 0x000FFF80, 0x000FFFFF, 1},
    {reg::RDH0, 0x0000FFFF, 0x0000FFFF, 1},   {reg::RDT0, 0x0000FFFF, 0x0000FFFF, 1},
    {reg::MTA, 0xFFFFFFFF, 0xFFFFFFFF, 32},   {reg::FCRTH, 0x0000FFF8, 0x0000FFF8, 1},
    {reg::FCRTL, 0x8000FFF8, 0x8000FFF8, 1},  {reg::FCTTV, 0x0000FFFF, 0x0000FFFF, 1},
    {reg::TIPG, 0x3FFFFFFF, 0x3FFFFFFF, 1},   {reg::TDBAL0, 0xFFFFFFF0, 0xFFFFFFFF, 1},
    {reg::TDBAH0, 0xFFFFFFFF, 0xFFFFFFFF, 1}, {reg::TDLEN0, 0x000FFF80, 0x000FFFFF, 1},
    {reg::TDH0, 0x0000FFFF, 0x0000FFFF, 1},   {reg::TDT0, 0x0000FFFF, 0x0000FFFF, 1},
    {reg::TIDV, 0x0000FFFF, 0x0000FFFF, 1},
};

// Register, the bits that count, and their value after a reset.
constexpr auto kResetValuesOf82575 = std::to_array<CUDL_REGISTER_RESET_ROW>({
    {reg::CTRL, 0xE403F706, 0x00000200},
    {reg::CTRL_EXT, 0xE923B03F, 0x00000000},
    {reg::EECD, 0xFFFF80F0, 0x00000010},
    {reg::EERD, 0x00000001, 0x00000000},
    {reg::FLA, 0xFFFFFFB0, 0x00000000},
    {reg::FCAL, 0xFFFFFFFF, 0x00C28001},
    {reg::FCAH, 0xFFFFFFFF, 0x00000100},
    {reg::FCT, 0xFFFFFFFF, 0x00008808},
    {reg::VET, 0xFFFFFFFF, 0x81008100},
    {reg::FCTTV, 0xFFFFFFFF, 0x00000000},
    {reg::TXCW, 0x7FFF0000, 0x00000000},
    {reg::FLOP, 0xFFFF0000, 0x00000000},
});

void ResetAndStop(NAL_ADAPTER_HANDLE adapter) {
  NalResetAdapter(adapter);  // Its only failure is a lack of rings, which are not needed here.
  NalStopAdapter(adapter);
}

NAL_STATUS TryPhyRegisters(NAL_ADAPTER_HANDLE adapter) {
  constexpr u16 kAbilities = mii::kCan10Half | mii::kCan10Full | mii::kCan100Half | mii::kCan100Full;
  constexpr u16 kSelectorAndPause = mii::kEthernetSelector | mii::kPause | mii::kAsymmetricPause;
  constexpr u16 kTestValue = kSelectorAndPause | mii::kCan10Half | mii::kCan10Full;
  const e1000_phy_type phy = Hw(adapter)->phy.type;
  const bool resetsAlone =
      phy == e1000_phy_igp || phy == e1000_phy_igp_2 || phy == e1000_phy_igp_3 || phy == e1000_phy_bm;

  if (resetsAlone) {
    SetPhyBits(adapter, mii::CONTROL, mii::kReset);
  } else {
    ResetAndStop(adapter);
  }
  NalDelayMilliseconds(1000);
  _NalI8254xDetectPhy(adapter);

  if ((ReadPhy(adapter, mii::ADVERTISEMENT) & kAbilities) != kAbilities) return PhyRegisterTestFailed();
  WritePhy(adapter, mii::ADVERTISEMENT, kTestValue);
  if (ReadPhy(adapter, mii::ADVERTISEMENT) != kTestValue) return PhyWriteFailed();
  WritePhy(adapter, mii::ADVERTISEMENT, resetsAlone ? kAbilities | kSelectorAndPause : kAbilities);
  return NAL_SUCCESS;
}

NAL_STATUS _CudlI8254xTestPhyRegisters(_ADAPTER_LIST* node) {
  NAL_ADAPTER_HANDLE adapter = node->AdapterHandle;
  if (adapter->MacType == NAL_MAC_ICH8) {
    ResetAndStop(adapter);
    NalDelayMilliseconds(500);
  }
  NAL_STATUS status = NAL_SUCCESS;
  for (int attempt = 0; attempt < 3; ++attempt) {
    status = TryPhyRegisters(adapter);
    if (status == NAL_SUCCESS) break;
  }
  return status;
}

// The PCH takes no patterns; all that can be asked of it is an answer.
u32 FindFailingPchRegister(NAL_ADAPTER_HANDLE adapter) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const u32 control = _NalReadMacReg(adapter, reg::CTRL);
    if (control != 0 && control != NAL_ALL_ONES) return kNoFailingRegister;
  }
  return reg::CTRL;
}

u32 FindFailingRegister(_ADAPTER_LIST* node, u32* cancel) {
  NAL_ADAPTER_HANDLE adapter = node->AdapterHandle;
  if (adapter->MacType == NAL_MAC_PCH) return FindFailingPchRegister(adapter);

  std::span<const CUDL_REGISTER_TEST_ROW> matrix = Global_i82543RegTestMatrix;
  if (adapter->MacType == NAL_MAC_82542) matrix = Global_i82542RegTestMatrix;
  if (IsChipsetLan(adapter->MacType)) matrix = Global_NahumRegTestMatrix;
  for (const CUDL_REGISTER_TEST_ROW& row : matrix) {
    // Translated here, because the pattern test counts on from the offset that it is given.
    const u32 base = _NalI82542TranslateMacRegister(adapter, row.Offset);
    if (_CudlPatternTest(node, base, row.CompareMask, row.WriteMask, row.Count, cancel) != 0)
      return row.Offset;
  }
  return kNoFailingRegister;
}

}  // namespace

NAL_STATUS _CudlI8254xTestAdapterRegisters(_ADAPTER_LIST* node, u32* failingRegister, u32* cancel) {
  NAL_ADAPTER_HANDLE adapter = node->AdapterHandle;
  NalStopAdapter(adapter);
  const u32 failing = FindFailingRegister(node, cancel);
  if (failingRegister) *failingRegister = failing;
  ResetAndStop(adapter);  // Clears the patterns.

  if (failing != kNoFailingRegister) return RegisterTestFailed();
  return adapter->MacType >= NAL_MAC_82544 && IsCopper(adapter) ? _CudlI8254xTestPhyRegisters(node)
                                                                : NAL_SUCCESS;
}

NAL_STATUS _CudlI82575TestAdapterRegisters(_ADAPTER_LIST* node, u32* /*failingRegister*/, u32* cancel) {
  NAL_ADAPTER_HANDLE adapter = node->AdapterHandle;
  NalSetMacRegisterBits(adapter, reg::CTRL, ctrl::kReset);
  NalDelayMilliseconds(100);
  auto rows = kResetValuesOf82575;
  if (const NAL_STATUS status =
          _CudlGenericTestAdapterRegistersWithMatrix(node, rows.data(), rows.size(), cancel)) {
    return status;
  }
  ResetAndStop(adapter);
  return IsCopper(adapter) ? _CudlI8254xTestPhyRegisters(node) : NAL_SUCCESS;
}
