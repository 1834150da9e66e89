// The controller's host bus: its kind, this port's function on it, and its tuning.
#include "intel/shared/e1000/mac.h"
#include "intel/shared/e1000/steps.h"

using namespace e1000;

// Fills hw->bus with the bus kind, speed, width and this port's function number, read from STATUS,
// PCI configuration space and the PCI Express capability. Both bus-info functions end by calling
// the set_lan_id slot, so that slot must be filled before they run. The later functions depend on
// the stored bus.type: disabling master requests and no-snoop do nothing unless it is PCI Express,
// and the read byte count limit does nothing unless it is PCI-X. Gather the bus information before
// calling them.
s32 e1000_get_bus_info_pci_generic(e1000_hw* hw) {
  constexpr BusSpeed kPciXSpeeds[] = {BusSpeed::k66MHz, BusSpeed::k100MHz, BusSpeed::k133MHz,
                                      BusSpeed::kReserved};
  const u32 state = E1000_READ_REG(hw, reg::STATUS);
  if (state & status::kPciXMode) {
    hw->bus.type = BusType::kPciX;
    // The register field indexes the table directly, so the table's order must follow the field's
    // encoding.
    hw->bus.speed = kPciXSpeeds[Field(state, status::kPciXSpeedMask)];
  } else {
    hw->bus.type = BusType::kPci;
    hw->bus.speed = state & status::kPci66MHz ? BusSpeed::k66MHz : BusSpeed::k33MHz;
  }
  hw->bus.width = state & status::kBus64Bit ? BusWidth::k64Bit : BusWidth::k32Bit;
  hw->mac.ops.set_lan_id(hw);
  return E1000_SUCCESS;
}

s32 e1000_get_bus_info_pcie_generic(e1000_hw* hw) {
  constexpr u32 kLinkStatus = 0x12;
  constexpr u32 kLinkWidthMask = 0x03F0;
  hw->bus.type = BusType::kPciExpress;
  hw->bus.speed = BusSpeed::k2500MT;
  u16 link = 0;
  // A failed read is not passed on: the width becomes kUnknown and the function still succeeds.
  // Otherwise the field is cast as it stands, so a link value with 0x0040 under the mask becomes
  // width 4, and BusWidth's values must match the register's codes.
  const bool known = e1000_read_pcie_cap_reg(hw, kLinkStatus, &link) == E1000_SUCCESS;
  hw->bus.width = known ? static_cast<BusWidth>(Field(link, kLinkWidthMask)) : BusWidth::kUnknown;
  hw->mac.ops.set_lan_id(hw);
  return E1000_SUCCESS;
}

void e1000_set_lan_id_multi_port_pcie(e1000_hw* hw) {
  hw->bus.func = Field(E1000_READ_REG(hw, reg::STATUS), status::kFunctionMask);
}

void e1000_set_lan_id_multi_port_pci(e1000_hw* hw) {
  u16 header_type = 0;
  e1000_read_pci_cfg(hw, pci::HEADER_TYPE, &header_type);
  // The function number in STATUS is used only if the header type marks a multi-function device;
  // otherwise the port is function 0.
  if (header_type & pci::kMultiFunction) {
    e1000_set_lan_id_multi_port_pcie(hw);
  } else {
    e1000_set_lan_id_single_port(hw);
  }
}

void e1000_set_lan_id_single_port(e1000_hw* hw) { hw->bus.func = 0; }

s32 e1000_disable_pcie_master_generic(e1000_hw* hw) {
  if (hw->bus.type != BusType::kPciExpress) return E1000_SUCCESS;
  SetBits(hw, reg::CTRL, ctrl::kMasterDisable);
  // Setting the bit only asks for a stop, so wait for STATUS to confirm that requests have ended,
  // for up to 800 polls 100 us apart, or 80 ms.
  if (PollUntilClear(hw, reg::STATUS, status::kMasterEnabled, 800, 100_us)) return E1000_SUCCESS;
  return E1000_EXPLAIN(E1000_ERR_MASTER_REQUESTS_PENDING, "%s: Master requests are pending.\n");
}

void e1000_set_pcie_no_snoop_generic(e1000_hw* hw, u32 no_snoop) {
  // A zero no_snoop leaves the register as it is; it does not clear the bits.
  if (hw->bus.type != BusType::kPciExpress || no_snoop == 0) return;
  ChangeBits(hw, reg::GCR, gcr::kNoSnoopMask, no_snoop & gcr::kNoSnoopMask);
}

void e1000_pcix_mmrbc_workaround_generic(e1000_hw* hw) {
  constexpr u32 k2048Bytes = 2;
  if (hw->bus.type != BusType::kPciX) return;
  u16 command = 0;
  u16 abilities = 0;
  e1000_read_pci_cfg(hw, pci::PCIX_COMMAND, &command);
  e1000_read_pci_cfg(hw, pci::PCIX_STATUS_HIGH, &abilities);
  // Both fields hold codes, not bytes: 2 stands for 2048. If the command asks for 3 and the device
  // allows 3, the limit is 2 and the command is lowered to 2; a command of 1 is left alone.
  const u32 limit = std::min(Field(abilities, pci::kMaxReadByteCountMask), k2048Bytes);
  if (Field(command, pci::kReadByteCountMask) <= limit) return;
  command = (command & ~pci::kReadByteCountMask) | InField(limit, pci::kReadByteCountMask);
  e1000_write_pci_cfg(hw, pci::PCIX_COMMAND, &command);
}
