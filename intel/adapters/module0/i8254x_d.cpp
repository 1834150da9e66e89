// Which diagnostics a gigabit adapter gets, and which it reports as supported.
#include "intel/adapters/module0/i8254x_d.h"

#include "intel/adapters/module0/i8254x_flash.h"
#include "intel/adapters/module0/i8254x_i.h"
#include "intel/adapters/module0/i8254x_stats.h"
#include "intel/adapters/module0/module0.h"
#include "intel/shared/e1000/nvm_layout.h"

using namespace e1000;
using namespace i8254x;

namespace {

// Fills a gigabit adapter's table of function pointers and decides which tests it reports as
// supported. CudlInitFuncPointersModule0 turns away devices that the module does not support and
// has the slots set for the others; the functions here are then reached through those slots. The
// test list and the preferred loopback mode depend on MAC type and media, which is why PHY
// detection comes first on an adapter opened for use.
NAL_STATUS _CudlI8254xAllocateHwStats(_ADAPTER_LIST* node) {
  return _CudlAllocateHardwareStats(node, sizeof(NAL_I8254X_ADAPTER_STRUCTURE::Statistics));
}

// The adapter's counters are refreshed before the transmitted frames are copied to the node; the
// other way round, PacketsSent would lag one update behind.
NAL_STATUS _CudlI8254xUpdateTxStats(_ADAPTER_LIST* node, CUDL_TXRX_PARAMETERS*) {
  NalUpdateTxRxStatistics(node->AdapterHandle, true, false);
  node->VuduzStats.PacketsSent = Family(node->AdapterHandle).Statistics[kFramesTransmitted];
  return NAL_SUCCESS;
}

// An 82580 that has dropped off the bus seems to have no packet buffer, in which nothing could fail.
NAL_STATUS TestFifoOfLiveAdapter(_ADAPTER_LIST* node, u32* cancel) {
  // A read that no device answers comes back as all ones. Checked first, it fails the test before
  // the generic one starts.
  if (_NalReadMacReg(node->AdapterHandle, reg::STATUS) == NAL_ALL_ONES) return FifoTestFailed();
  return _CudlGenericTestFifo(node, cancel);
}

// The order of the checks decides. A PCH part gets MAC loopback even when the hardware was not
// initialised. Opened for use and with PHY loopback supported, a copper 82576 gets PHY and a fibre
// one the transceiver, while a fibre 82545 still gets PHY.
u32 PreferredLoopbackMode(_ADAPTER_LIST* node, u32 initFlags) {
  NAL_ADAPTER_HANDLE adapter = node->AdapterHandle;
  const NAL_MAC_TYPE type = adapter->MacType;
  if (type == NAL_MAC_PCH) return NAL_LOOPBACK_MODE_MAC;
  // Without hardware initialisation the media is not known, so this has to return before IsCopper
  // is asked.
  if (Hw(adapter)->mac.fpga_platform || !(initFlags & NAL_INIT_HARDWARE)) return NAL_LOOPBACK_MODE_PHY;
  if (!CudlIsTestSupported(node, CUDL_TEST_PHY_LOOPBACK)) return NAL_LOOPBACK_MODE_MAC;
  const bool inPhy = IsCopper(adapter) || type == NAL_MAC_82544 || type == NAL_MAC_82545;
  return inPhy ? NAL_LOOPBACK_MODE_PHY : NAL_LOOPBACK_MODE_TRANSCEIVER;
}

NAL_STATUS _CudlI8254xAdapterSpecificInit(_ADAPTER_LIST* node, u32 initFlags) {
  node->PreferredLoopbackMode = PreferredLoopbackMode(node, initFlags);
  return NAL_SUCCESS;
}

constexpr bool _CudlI8254xIsDeviceIdAmtCapable(u16 deviceId) { return deviceId == device::k82573WithAmt; }

// The EEPROM is read only once device ID and flash have matched. A failed read counts as no AMT,
// and so does a word with only some of the bits of kAmtImage.
bool HasAmtFirmware(NAL_ADAPTER_HANDLE adapter) {
  u16 config = 0;
  return _CudlI8254xIsDeviceIdAmtCapable(adapter->DeviceId) && _NalI8254xIsTekoaOnboardNvmFlash(adapter) &&
         NalReadEeprom16(adapter, nvm::NVM_CONFIG_0, &config) == NAL_SUCCESS &&
         (config & nvm::kAmtImage) == nvm::kAmtImage;
}

// The first check goes by position in the enumeration, both ends included, and holds for copper
// too. Past it, copper always has the test, and other media have it except on the 82575 family and
// the 82571.
bool HasMacLoopback(NAL_MAC_TYPE type, bool copper) {
  if (type >= NAL_MAC_82544 && type <= NAL_MAC_82545) return false;
  return copper || (!Is82575Family(type) && type != NAL_MAC_82571);
}

// Each row pairs the offload bits put to NalIsOffloadCapable in one call with the test that is
// listed when it says yes.
constexpr struct {
  u32 offloads;
  CUDL_TEST_ID test;
} kOffloadTests[] = {{NAL_OFFLOAD_MACSEC, CUDL_TEST_MACSEC},
                     {NAL_OFFLOAD_IPSEC, CUDL_TEST_IPSEC},
                     {NAL_OFFLOAD_IPSEC | NAL_OFFLOAD_TSO, CUDL_TEST_IPSEC_WITH_TSO},
                     {NAL_OFFLOAD_TIMESYNC, CUDL_TEST_TIMESYNC},
                     {NAL_OFFLOAD_RSS, CUDL_TEST_RSS}};

// Media and type work together here: a fibre 82544 is listed for PHY loopback, but not for
// external loopback or cable, which need copper, nor for MAC loopback, which HasMacLoopback denies
// it.
NAL_STATUS _CudlI8254xGetSupportedTests(_ADAPTER_LIST* node, u32* count, u32* ids) {
  NAL_ADAPTER_HANDLE adapter = node->AdapterHandle;
  const NAL_MAC_TYPE type = adapter->MacType;
  const bool copper = IsCopper(adapter);
  CudlTestList list(count, ids);
  list.Add({CUDL_TEST_EEPROM});
  list.AddIf(type != NAL_MAC_82580, {CUDL_TEST_FIFO});
  list.Add({CUDL_TEST_REGISTERS, CUDL_TEST_INTERRUPT, CUDL_TEST_NETWORK, CUDL_TEST_LINK, CUDL_TEST_LOOPBACK,
            CUDL_TEST_EXTENDED_LOOPBACK, CUDL_TEST_RX_FILTERS});
  list.AddIf(copper || type != NAL_MAC_80003ES2LAN, {CUDL_TEST_PHY_LOOPBACK});
  // Compares places in the enumeration, so where a new MAC type is inserted decides whether it
  // gets these tests.
  list.AddIf(copper && type >= NAL_MAC_82540, {CUDL_TEST_EXTERNAL_LOOPBACK, CUDL_TEST_CABLE});
  list.AddIf(HasMacLoopback(type, copper), {CUDL_TEST_MAC_LOOPBACK});
  list.AddIf(HasAmtFirmware(adapter), {CUDL_TEST_AMT});
  list.AddIf(HasMsiX(type) && type != NAL_MAC_82576_VF, {CUDL_TEST_MSIX});
  list.AddIf(IsExpress(type), {CUDL_TEST_TSO, CUDL_TEST_VLAN, CUDL_TEST_TX_CHECKSUM, CUDL_TEST_RX_CHECKSUM});
  list.AddIf(Is82575Family(type) || type == NAL_MAC_ICH10, {CUDL_TEST_VMDQ});
  list.AddIf(type == NAL_MAC_82576, {CUDL_TEST_BCN_TX, CUDL_TEST_RSC_FIRST});
  list.AddIf(Hw(adapter)->phy.type == e1000_phy_bm, {CUDL_TEST_PHY_POWER_DOWN, CUDL_TEST_LINK_DISCONNECT});
  for (const auto& row : kOffloadTests) list.AddIf(NalIsOffloadCapable(adapter, row.offloads), {row.test});
  list.AddIf(type == NAL_MAC_82576, {CUDL_TEST_IOV});
  list.AddIf(type == NAL_MAC_82580, {CUDL_TEST_TUPLE_FILTERS, CUDL_TEST_SCTP_TX_CRC, CUDL_TEST_SCTP_RX_CRC});
  return list.Status();
}

void _CudlI8254xInitFuncPointers(_ADAPTER_LIST* node) {
  NAL_ADAPTER_HANDLE adapter = node->AdapterHandle;
  const NAL_MAC_TYPE type = adapter->MacType;
  const bool forUse = adapter->InitFlags & NAL_INIT_HARDWARE;
  // Must come before IsCopper is asked further down. An adapter not opened for use skips the
  // detection.
  if (forUse) _NalI8254xDetectPhy(adapter);

  CUDL_FUNC_POINTERS& slots = node->FunctionPointers;
  slots.CudlFuncAdapterSpecificInit = _CudlI8254xAdapterSpecificInit;
  slots.CudlFuncAllocateHwStats = _CudlI8254xAllocateHwStats;
  slots.CudlFuncUpdateTxStats = _CudlI8254xUpdateTxStats;
  slots.CudlFuncGetSupportedTests = _CudlI8254xGetSupportedTests;

  slots.CudlFuncTestAdapterRegisters =
      Is82575Family(type) ? _CudlI82575TestAdapterRegisters : _CudlI8254xTestAdapterRegisters;
  slots.CudlFuncTestAdapterInterrupt = _CudlI8254xTestAdapterInterrupt;
  slots.CudlFuncTestFifo = TestFifoOfLiveAdapter;
  slots.CudlFuncTestEeprom = _CudlI8254xTestEeprom;

  slots.CudlFuncLoopback = _CudlI8254xLoopback;
  slots.CudlFuncPreconfiguredLoopbackTest = _CudlI8254xPreconfiguredLoopbackTest;
  slots.CudlFuncExternalLoopbackTest = _CudlI8254xExternalLoopbackTest;
  slots.CudlFuncTestLoopback = _CudlI8254xTestLoopback;
  slots.CudlFuncTestPhyLoopback = _CudlI8254xTestPhyLoopback;
  // An 82544's slot is left as it was, in line with HasMacLoopback, which keeps this test off its
  // list.
  if (type != NAL_MAC_82544) slots.CudlFuncTestMacLoopback = _CudlI8254xTestMacLoopback;
  // The media is known only to an adapter opened for use; in any other the slot is filled.
  if (!forUse || !IsCopper(adapter)) {
    // An 82545 runs the PHY loopback under this slot too, matching PreferredLoopbackMode, which
    // picks PHY for it whatever its media.
    slots.CudlFuncTestTcvrLoopback =
        type == NAL_MAC_82545 ? _CudlI8254xTestPhyLoopback : _CudlI8254xTestTransceiverLoopback;
  }
}

}  // namespace

// The location is checked before the node is touched, so a refused device leaves its slots
// unchanged.
NAL_STATUS CudlInitFuncPointersModule0(const NAL_DEVICE_LOCATION* location, _ADAPTER_LIST* node) {
  if (!NalIsSupportedDeviceModule0(location)) return DeviceNotSupported();
  _CudlI8254xInitFuncPointers(node);
  return NAL_SUCCESS;
}
