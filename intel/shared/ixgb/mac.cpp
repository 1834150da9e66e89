// Reset and initialisation of the 8259x controllers.
#include <algorithm>
#include <string_view>

#include "intel/shared/ixgb/hw.h"

using namespace ixgb;

namespace {

// The optics on the MDIO bus.
constexpr u32 kOpticsAddress = 0;
constexpr u32 kOpticsDevice = 1;
constexpr u16 kOpticsControl = 0;
constexpr u16 kOpticsReset = 0x8000;
constexpr u16 kOpticsVendorName = 0x803A;  // one character a register

bool OpticsAreIntel(ixgb_hw* hw) {
  u16 number = kOpticsVendorName;
  for (const char letter : std::string_view("INTEL")) {
    if (ixgb_read_phy_reg(hw, number++, kOpticsAddress, kOpticsDevice) != letter) return false;
  }
  return true;
}

ixgb_optics IdentifyOptics(ixgb_hw* hw) {
  const auto found = [](ixgb_optics optics, const char* trace) {
    NalMaskedDebugPrint(NAL_DBG_SHARED_CODE, "%s\n", trace);
    return optics;
  };
  switch (hw->DeviceId) {
    case kDeviceTxn17401:
      return found(ixgb_optics::kTxn17401, "Identified TXN17401 optics");
    case kDeviceG6104:
      return found(ixgb_optics::kG6104, "Identified G6104 optics");
    case kDeviceTxn17201OrG6005:
      return OpticsAreIntel(hw) ? found(ixgb_optics::kTxn17201, "Identified TXN17201 optics")
                                : found(ixgb_optics::kG6005, "Identified G6005 optics");
    default:
      return found(ixgb_optics::kUnknown, "Unknown physical layer module");
  }
}

void DescribeBus(ixgb_hw* hw) {
  const u32 status = _NalReadMacReg(hw->Adapter, reg::kDeviceStatus);
  if (status & device_status::kPciX) {
    hw->BusType = ixgb_bus_type::kPciX;
    hw->BusSpeed = 2 + device_status::PciXSpeed(status);
  } else {
    hw->BusType = ixgb_bus_type::kPci;
    hw->BusSpeed = status & device_status::kFastPci ? 2 : 1;
  }
  hw->BusWidth = status & device_status::kWideBus ? 2 : 1;
}

void ClearFilterTable(ixgb_hw* hw, u32 table) {
  for (u32 i = 0; i < kFilterTableDwords; ++i) NalWriteMacRegister32(hw->Adapter, table + 4 * i, 0);
}

}  // namespace

u32 ixgb_mac_reset(ixgb_hw* hw) {
  NalWriteMacRegister32(hw->Adapter, reg::kDeviceControl0, control0::kResetValue);
  NalDelayMilliseconds(1);
  const u32 control = _NalReadMacReg(hw->Adapter, reg::kDeviceControl0);
  if (hw->PhyType == ixgb_optics::kTxn17401) {
    ixgb_write_phy_reg(hw, kOpticsControl, kOpticsAddress, kOpticsDevice, kOpticsReset);
    ixgb_read_phy_reg(hw, kOpticsControl, kOpticsAddress, kOpticsDevice);
  }
  return control;
}

bool ixgb_init_hw(ixgb_hw* hw) {
  ixgb_mac_reset(hw);
  NalWriteMacRegister32(hw->Adapter, reg::kDeviceControl1, control1::kReloadEeprom);
  NalDelayMilliseconds(10);
  if (!ixgb_get_eeprom_data(hw)) return false;

  hw->DeviceId = ixgb_get_ee_device_id(hw);
  hw->PhyType = IdentifyOptics(hw);
  ixgb_init_rx_addrs(hw);
  if (!mac_addr_valid(hw->MacAddress)) return false;

  hw->AdapterStopped = false;
  DescribeBus(hw);
  ClearFilterTable(hw, reg::kMulticastTable);
  ixgb_clear_vfta(hw);
  ixgb_clear_hw_cntrs(hw);
  const bool flow_control_set = ixgb_setup_fc(hw);
  ixgb_check_for_link(hw);
  return flow_control_set;
}

void ixgb_init_rx_addrs(ixgb_hw* hw) {
  if (mac_addr_valid(hw->MacAddress)) {
    ixgb_rar_set(hw, hw->MacAddress, 0);
  } else {
    ixgb_get_ee_mac_addr(hw, hw->MacAddress);
  }
  for (u32 index = 1; index < kReceiveAddresses; ++index) {
    NalWriteMacRegister32(hw->Adapter, reg::ReceiveAddressLow(index), 0);
    NalWriteMacRegister32(hw->Adapter, reg::ReceiveAddressHigh(index), 0);
  }
}

NAL_STATUS ixgb_rar_set(ixgb_hw* hw, const u8* address, u32 index) {
  u64 bits = 0;
  for (u32 i = 0; i < NAL_MAC_ADDRESS_LENGTH; ++i) bits |= u64{address[i]} << (8 * i);
  NalWriteMacRegister32(hw->Adapter, reg::ReceiveAddressLow(index), NalLow32(bits));
  return NalWriteMacRegister32(hw->Adapter, reg::ReceiveAddressHigh(index), NalHigh32(bits) | kAddressValid);
}

bool mac_addr_valid(const u8* address) {
  const bool multicast = address[0] & 1;
  return !multicast &&
         std::any_of(address, address + NAL_MAC_ADDRESS_LENGTH, [](u8 byte) { return byte != 0; });
}

void ixgb_clear_vfta(ixgb_hw* hw) { ClearFilterTable(hw, reg::kVlanFilterTable); }

void ixgb_clear_hw_cntrs(ixgb_hw* hw) {
  if (hw->AdapterStopped) return;
  for (const Counter& counter : kCounters) {
    _NalReadMacReg(hw->Adapter, counter.offset);
    if (counter.wide) _NalReadMacReg(hw->Adapter, counter.offset + 4);
  }
}
