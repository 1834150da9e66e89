// Starting, stopping and resetting a gigabit adapter.
//
// What the controller code answers is dropped here on purpose: an adapter without link, PHY or valid
// NVM must still start, so that its tests can say what is wrong with it.
#include "intel/adapters/module0/i8254x_i.h"

#include "intel/adapters/module0/i8254x_eeprom.h"
#include "intel/adapters/module0/i8254x_fifo.h"
#include "intel/adapters/module0/i8254x_link.h"
#include "intel/adapters/module0/i8254x_registers.h"
#include "intel/adapters/module0/i8254x_txrx.h"
#include "intel/shared/e1000/ich8lan.h"

using namespace e1000;
using namespace i8254x;

namespace {

// Undocumented tuning of an IGP3 PHY on the 80003ES2LAN.
constexpr PhyWrite kIgp3Script[] = {
    {0x0000, 0x8000}, {0x2F5B, 0x9018}, {0x2F52, 0x0000}, {0x2FB1, 0x8B24}, {0x2FB2, 0xF8F0},
    {0x2010, 0x10B0}, {0x2011, 0x0000}, {0x20DD, 0x249A}, {0x20DE, 0x00D3}, {0x28B4, 0x04CE},
    {0x2F70, 0x29E4}, {0x001F, 0x0000}, {0x0000, 0x0140}, {0x1F30, 0x1606}, {0x1F31, 0xB814},
    {0x1F35, 0x012A}, {0x1F3E, 0x0067}, {0x1F54, 0x0065}, {0x1F55, 0x002A}, {0x1F56, 0x002A},
    {0x1F72, 0x3FB0}, {0x1F76, 0xC0FF}, {0x1F78, 0xF9EF}, {0x1F79, 0x0210}, {0x1895, 0x0003},
    {0x1796, 0x0008}, {0x1F98, 0xD008}, {0x187A, 0x0800}, {0x001F, 0x0000}, {0x0000, 0x1340},
};

void _NalI8254xPhyInitScripts(NAL_ADAPTER_HANDLE adapter) {
  if (adapter->MacType != NAL_MAC_80003ES2LAN || Hw(adapter)->phy.type != e1000_phy_igp_3) return;
  for (const PhyWrite& write : kIgp3Script) WritePhy(adapter, write.offset, write.value);
}

void _NalI8254xInitHardware(NAL_ADAPTER_HANDLE adapter) {
  if (adapter->HardwareInitialized) return;
  e1000_hw* hw = Hw(adapter);
  NalI8254xReadAdapterMacAddress(adapter, hw->mac.perm_addr);
  if (adapter->InitFlags & NAL_INIT_PCI_COMMAND) {
    NalSetUpCommandRegister(&adapter->DeviceLocation, adapter->MacType >= NAL_MAC_82544);
  }
  _NalI8254xGetBusInfo(adapter);
  _NalI8254xPerformHardwareReset(adapter, false);
  NalDelayMilliseconds(5);

  e1000_init_hw(hw);
  NalI8254xSetReceiveUnit(adapter, false);
  _NalI8254xPhyInitScripts(adapter);
  if (NalGetMediaType(adapter) == NAL_MEDIA_FIBER && adapter->MacType >= NAL_MAC_82545) {
    _NalI8254xDetectPhy(adapter);
  }
  adapter->HardwareInitialized = true;
}

// These two controllers can be reset only once their PHY is known, and the PCH's may be slow to answer.
void DetectPhyBeforeReset(NAL_ADAPTER_HANDLE adapter) {
  const auto known = [&] { return Hw(adapter)->phy.type != e1000_phy_unknown; };
  if (adapter->MacType == NAL_MAC_80003ES2LAN && !known()) _NalI8254xDetectPhy(adapter);
  if (adapter->MacType == NAL_MAC_PCH) {
    NalPoll(1000, Milliseconds{1}, [&] {
      if (known()) return true;
      _NalI8254xDetectPhy(adapter);
      return false;
    });
  }
}

void ApplyFixesAfterReset(NAL_ADAPTER_HANDLE adapter) {
  constexpr u32 kClearedBytes = 0x8000;
  if (adapter->MacType == NAL_MAC_80003ES2LAN) {
    for (u32 offset = 0; offset < kClearedBytes; offset += 4) {
      NalWriteMacRegister32(adapter, reg::PB_WINDOW + offset, 0);
    }
  } else if (adapter->MacType == NAL_MAC_82580) {
    if (_NalReadMacReg(adapter, reg::CTRL_EXT) & ctrl_ext::kLinkModeSgmii) {
      NalModifyMacRegister32(adapter, reg::PCS_LCTL, pcs_lctl::kAutonegTimeout, pcs_lctl::kAutoneg);
    }
  } else if (adapter->MacType == NAL_MAC_PCH) {
    e1000_configure_k1_ich8lan(Hw(adapter), false);
  }
}

constexpr u32 MsiXVectors(NAL_MAC_TYPE type) {
  if (type == NAL_MAC_82574) return 5;
  return type == NAL_MAC_82575 ? 10 : 25;
}

}  // namespace

void _NalI8254xDetectPhy(NAL_ADAPTER_HANDLE adapter) {
  if (Hw(adapter)->phy.id == 0) e1000_init_phy_params(Hw(adapter));
}

void _NalI8254xGetBusInfo(NAL_ADAPTER_HANDLE adapter) {
  e1000_get_bus_info(Hw(adapter));
  if (!Is82575Family(adapter->MacType)) Hw(adapter)->bus.func = adapter->DeviceLocation.Function();
}

void _NalI8254xSetDriverLoadedBit(NAL_ADAPTER_HANDLE adapter, bool on) {
  const auto set = [&](u32 offset, u32 bit) { NalModifyMacRegister32(adapter, offset, bit, on ? bit : 0); };
  const NAL_MAC_TYPE type = adapter->MacType;
  if (Is82573Family(type)) {
    set(reg::SWSM, swsm::kDriverLoaded);
  } else if (IsExpress(type)) {
    set(reg::CTRL_EXT, ctrl_ext::kDriverLoaded);
  } else if (type >= NAL_MAC_82541) {
    set(reg::MANC, manc::kDriverLoaded);
  }
}

void _NalI8254xPerformHardwareReset(NAL_ADAPTER_HANDLE adapter, bool forceEepromReload) {
  DetectPhyBeforeReset(adapter);
  e1000_reset_hw(Hw(adapter));
  _NalI8254xResetAllTransmitBuffers(adapter);
  _NalI8254xPartitionFifo(adapter, FifoSplit::kDefault);
  if (adapter->InitFlags & NAL_INIT_HARDWARE) _NalI8254xSetDriverLoadedBit(adapter, true);

  if ((forceEepromReload || !adapter->HardwareInitialized) && adapter->MacType != NAL_MAC_82575) {
    NalSetMacRegisterBits(adapter, reg::CTRL_EXT, ctrl_ext::kEepromReload);
    NalDelayMilliseconds(10);
  }
  _NalI8254xUpdateEepromRegister(adapter);
}

NAL_STATUS NalI8254xStartAdapter(NAL_ADAPTER_HANDLE adapter) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  if (!adapter->AdapterStopped) return NAL_SUCCESS;
  NalI8254xStopAdapter(adapter);

  const u32 steps = adapter->InitFlags & NAL_INIT_FULL;
  const bool initializeHardware = steps != 0 && steps != NAL_INIT_HARDWARE;
  if (initializeHardware) _NalI8254xInitHardware(adapter);

  if (adapter->InitFlags & NAL_INIT_HARDWARE) {
    if (const NAL_STATUS status = NalI8254xAllocateTransmitResources(adapter, 0)) return status;
    if (const NAL_STATUS status = NalI8254xAllocateReceiveResources(adapter, 0)) return status;
    _NalI8254xSetupTxRxResources(adapter);
    if (initializeHardware) {
      _NalI8254xSetupTxDefaults(adapter);
      _NalI8254xSetupRxDefaults(adapter);
    }
  }
  adapter->AdapterStopped = false;
  return NAL_SUCCESS;
}

NAL_STATUS NalI8254xStopAdapter(NAL_ADAPTER_HANDLE adapter) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  NalI8254xSetTransmitUnit(adapter, false);
  NalI8254xSetReceiveUnit(adapter, false);
  NalI8254xSetInterrupts(adapter, false);
  adapter->AdapterStopped = true;
  NalDelayMilliseconds(500);
  return NAL_SUCCESS;
}

NAL_STATUS NalI8254xResetAdapter(NAL_ADAPTER_HANDLE adapter) {
  if (const NAL_STATUS status = NalI8254xStopAdapter(adapter)) return status;
  e1000_hw* hw = Hw(adapter);
  if (hw->phy.id != 0) {
    e1000_phy_hw_reset(hw);
  } else if (adapter->MacType == NAL_MAC_82571 && !IsCopper(adapter)) {
    NalWriteMacRegister32(adapter, reg::SCTL, sctl::kLoopbackOff);
  }

  adapter->OffloadMode = NAL_OFFLOAD_RX_IPV4_CHECKSUM | NAL_OFFLOAD_RX_TCP_CHECKSUM;
  // Should these find no memory for the rings, the start tries again and reports it.
  NalSetCurrentTxQueue(adapter, 0);
  NalSetCurrentRxQueue(adapter, 0);
  _NalI8254xSetDefaultLinkSettings(adapter, &adapter->LinkSettings);
  _NalI8254xMapLinkSettingsToShared(&adapter->LinkSettings, hw);
  hw->mac.get_link_status = false;
  adapter->HardwareInitialized = false;
  Family(adapter).LoopbackMode = NAL_LOOPBACK_MODE_NONE;

  const NAL_STATUS status = NalStartAdapter(adapter);
  ApplyFixesAfterReset(adapter);
  return status;
}

NAL_STATUS NalI8254xSetInterrupts(NAL_ADAPTER_HANDLE adapter, bool enable) {
  if (!_NalIsHandleValidFunc(adapter)) return InvalidHandle();
  const NAL_MAC_TYPE type = adapter->MacType;
  if (enable) {
    NalWriteMacRegister32(adapter, reg::IMS, kAllCauses);
    return NAL_SUCCESS;
  }

  constexpr u32 kCausesOf82542 = kAllCauses & ~Bit(3);
  NalWriteMacRegister32(adapter, reg::IMC, type == NAL_MAC_82542 ? kCausesOf82542 : kAllCauses);
  if (Is82575Family(type)) NalWriteMacRegister32(adapter, reg::EIMC, kAllCauses);
  if (HasMsiX(type)) NalWriteMacRegister32(adapter, reg::UNDOCUMENTED_5B68, Bit(MsiXVectors(type)) - 1);
  return NAL_SUCCESS;
}
