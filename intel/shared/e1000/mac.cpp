// The shared MAC operations, the link's apart.
#include "intel/shared/e1000/mac.h"

#include "intel/shared/e1000/api.h"
#include "intel/shared/e1000/link.h"
#include "intel/shared/e1000/manageability.h"
#include "intel/shared/e1000/nvm.h"
#include "intel/shared/e1000/phy.h"
#include "intel/shared/e1000/steps.h"

using namespace e1000;

namespace {

constexpr u32 kBaseCounters[] = {
    0x4000, 0x4008, 0x4010, 0x4014, 0x4018, 0x401C, 0x4020, 0x4028, 0x4030, 0x4038, 0x4040, 0x4048, 0x404C,
    0x4050, 0x4054, 0x4058, 0x4074, 0x4078, 0x407C, 0x4080, 0x4088, 0x408C, 0x4090, 0x4094, 0x40A0, 0x40A4,
    0x40A8, 0x40AC, 0x40B0, 0x40C0, 0x40C4, 0x40C8, 0x40CC, 0x40D0, 0x40D4, 0x40F0, 0x40F4};

s32 e1000_null_link_info(e1000_hw*, u16*, u16*) { return E1000_SUCCESS; }
bool e1000_null_mng_mode(e1000_hw*) { return false; }

// A counter is cleared by reading it.
void ReadEach(e1000_hw* hw, std::span<const u32> offsets) {
  for (u32 offset : offsets) E1000_READ_REG(hw, offset);
}

}  // namespace

void e1000_init_mac_ops_generic(e1000_hw* hw) {
  e1000_mac_operations& ops = hw->mac.ops;
  for (auto* slot :
       {&ops.init_mac_params, &ops.blink_led, &ops.check_for_link, &ops.cleanup_led, &ops.get_bus_info,
        &ops.init_hw, &ops.led_off, &ops.led_on, &ops.reset_hw, &ops.setup_led, &ops.setup_link,
        &ops.setup_physical_link, &ops.read_mac_addr, &ops.get_mac_addr, &ops.validate_mdi_setting,
        &ops.mng_host_if_write, &ops.mng_write_cmd_header}) {
    *slot = e1000_null_ops_generic;
  }
  for (auto* slot :
       {&ops.clear_hw_cntrs, &ops.clear_vfta, &ops.update_mc_addr_list, &ops.write_vfta, &ops.mta_set}) {
    *slot = e1000_null_mac_generic;
  }
  ops.get_speed_and_duplex = e1000_null_link_info;
  ops.check_mng_mode = e1000_null_mng_mode;
  ops.set_lan_id = e1000_set_lan_id_multi_port_pcie;
  ops.config_collision_dist = e1000_config_collision_dist_generic;
  ops.rar_set = e1000_rar_set_generic;
  ops.mng_enable_host_if = e1000_mng_enable_host_if_generic;
  ops.wait_autoneg = e1000_wait_autoneg_generic;
}

void e1000::SetMacDefaults(e1000_hw* hw, e1000_media_type medium) {
  hw->phy.media_type = medium;
  hw->mac.mta_reg_count = 128;
  hw->mac.rar_entry_count = 15;

  e1000_mac_operations& ops = hw->mac.ops;
  ops.clear_vfta = e1000_clear_vfta_generic;
  ops.setup_link = e1000_setup_link_generic;
  if (medium == e1000_media_copper) {
    ops.check_for_link = e1000_check_for_copper_link_generic;
    ops.get_speed_and_duplex = e1000_get_speed_and_duplex_copper_generic;
    return;
  }
  ops.setup_physical_link = e1000_setup_fiber_serdes_link_generic;
  ops.check_for_link =
      medium == e1000_media_fiber ? e1000_check_for_fiber_link_generic : e1000_check_for_serdes_link_generic;
  ops.get_speed_and_duplex = e1000_get_speed_and_duplex_fiber_serdes_generic;
}

// The bus.

s32 e1000_get_bus_info_pci_generic(e1000_hw* hw) {
  constexpr BusSpeed kPciXSpeeds[] = {BusSpeed::k66MHz, BusSpeed::k100MHz, BusSpeed::k133MHz,
                                      BusSpeed::kReserved};
  const u32 state = E1000_READ_REG(hw, reg::STATUS);
  if (state & status::kPciXMode) {
    hw->bus.type = BusType::kPciX;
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
  if (PollUntilClear(hw, reg::STATUS, status::kMasterEnabled, 800, 100_us)) return E1000_SUCCESS;
  return E1000_EXPLAIN(E1000_ERR_MASTER_REQUESTS_PENDING, "%s: Master requests are pending.\n");
}

void e1000_set_pcie_no_snoop_generic(e1000_hw* hw, u32 no_snoop) {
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
  const u32 limit = std::min(Field(abilities, pci::kMaxReadByteCountMask), k2048Bytes);
  if (Field(command, pci::kReadByteCountMask) <= limit) return;
  command = (command & ~pci::kReadByteCountMask) | InField(limit, pci::kReadByteCountMask);
  e1000_write_pci_cfg(hw, pci::PCIX_COMMAND, &command);
}

// Address filters.

s32 e1000_rar_set_generic(e1000_hw* hw, const u8* addr, u32 index) {
  constexpr u32 kEntriesAtRa = 16;
  const u32 low = addr[0] | addr[1] << 8 | addr[2] << 16 | u32{addr[3]} << 24;
  u32 high = addr[4] | addr[5] << 8;
  if (low != 0 || high != 0) high |= rah::kAddressValid;

  const u32 base = index < kEntriesAtRa ? reg::RA : reg::RA2;
  const u32 element = 2 * (index < kEntriesAtRa ? index : index - kEntriesAtRa);
  E1000_WRITE_REG_ARRAY(hw, base, element, low);
  E1000_WRITE_FLUSH(hw);
  E1000_WRITE_REG_ARRAY(hw, base, element + 1, high);
  E1000_WRITE_FLUSH(hw);
  return E1000_SUCCESS;
}

void e1000_init_rx_addrs_generic(e1000_hw* hw, u16 rar_count) {
  constexpr u8 kNoAddress[kMacAddressBytes] = {};
  E1000_DEBUG("%s: Programming MAC Address into RAR[0]\n");
  hw->mac.ops.rar_set(hw, hw->mac.addr, 0);
  for (u32 index = 1; index < rar_count; ++index) hw->mac.ops.rar_set(hw, kNoAddress, index);
}

s32 e1000_check_alt_mac_addr_generic(e1000_hw* hw) {
  constexpr u16 kAddressWords = kMacAddressBytes / 2;
  constexpr u8 kMulticastBit = 0x01;
  u16 pointer = nvm::kErased;
  E1000_TRY(E1000_EXPLAIN(ReadNvmWord(hw, nvm::ALTERNATE_ADDRESS_POINTER, &pointer), "%s: NVM Read Error\n"));
  if (pointer == nvm::kErased) return E1000_SUCCESS;

  pointer += kAddressWords * hw->bus.func;
  u8 address[kMacAddressBytes];
  for (u16 i = 0; i < kAddressWords; ++i) {
    u16 word = 0;
    E1000_TRY(E1000_EXPLAIN(ReadNvmWord(hw, pointer + i, &word), "%s: NVM Read Error\n"));
    address[2 * i] = word;
    address[2 * i + 1] = word >> 8;
  }
  if (address[0] & kMulticastBit) {
    E1000_DEBUG("%s: Ignoring Alternate Mac Address with MC bit set\n");
  } else {
    hw->mac.ops.rar_set(hw, address, 0);
  }
  return E1000_SUCCESS;
}

void e1000::ClearTable(e1000_hw* hw, u32 base, u32 entries) {
  for (u32 index = 0; index < entries; ++index) {
    E1000_WRITE_REG_ARRAY(hw, base, index, 0);
    E1000_WRITE_FLUSH(hw);
  }
}

void e1000_clear_vfta_generic(e1000_hw* hw) { ClearTable(hw, reg::VFTA, kVlanTableEntries); }

void e1000::InitAddressFilters(e1000_hw* hw, u16 rar_count) {
  E1000_DEBUG("%s: Initializing the IEEE VLAN\n");
  hw->mac.ops.clear_vfta(hw);
  e1000_init_rx_addrs_generic(hw, rar_count);
  E1000_DEBUG("%s: Zeroing the MTA\n");
  ClearTable(hw, reg::MTA, hw->mac.mta_reg_count);
}

// Reset and initialisation.

void e1000::StopBusMaster(e1000_hw* hw) {
  E1000_EXPLAIN(e1000_disable_pcie_master_generic(hw), "%s: PCI-E Master disable polling has failed.\n");
}

void e1000::StopTraffic(e1000_hw* hw) {
  E1000_DEBUG("%s: Masking off all interrupts\n");
  E1000_WRITE_REG(hw, reg::IMC, kAllCauses);
  E1000_WRITE_REG(hw, reg::RCTL, 0);
  E1000_WRITE_REG(hw, reg::TCTL, tctl::kPadShortPackets);
  E1000_WRITE_FLUSH(hw);
  Wait(10_ms);
}

void e1000::DiscardInterrupts(e1000_hw* hw) {
  E1000_WRITE_REG(hw, reg::IMC, kAllCauses);
  E1000_READ_REG(hw, reg::ICR);
}

s32 e1000_get_auto_rd_done_generic(e1000_hw* hw) {
  if (PollUntilSet(hw, reg::EECD, eecd::kAutoReadDone, 10, 1_ms)) return E1000_SUCCESS;
  return E1000_EXPLAIN(E1000_ERR_RESET, "%s: Auto read by HW from NVM has not completed.\n");
}

void e1000::WriteBackEveryDescriptor(e1000_hw* hw, u32 txdctl_offset, u32 also_set) {
  ChangeBits(hw, txdctl_offset, txdctl::kWriteBackThresholdMask, txdctl::kFullWriteBack | also_set);
}

void e1000::SetRequiredTxdctlBits(e1000_hw* hw) {
  SetBits(hw, reg::TXDCTL0, txdctl::kRequiredBit);
  SetBits(hw, reg::TXDCTL1, txdctl::kRequiredBit);
}

void e1000::ChangeTarc1(e1000_hw* hw, u32 clear, u32 set) {
  const bool single_request = !AnySet(hw, reg::TCTL, tctl::kMultipleRequests);
  ChangeBits(hw, reg::TARC1, clear | Bit(28), WithBits(set, Bit(28), single_request));
}

s32 e1000_write_8bit_ctrl_reg_generic(e1000_hw* hw, u32 window, u32 offset, u8 data) {
  constexpr u32 kReady = 1u << 31;
  E1000_WRITE_REG(hw, window, offset << 8 | data);
  if (AwaitBit(hw, window, kReady, 640, 5_us) & kReady) return E1000_SUCCESS;
  E1000_DEBUG("%s: Reg %08x did not indicate ready\n", window);
  return E1000_ERR_PHY;
}

// LEDs.

s32 e1000::ReadLedSettings(e1000_hw* hw, u16* data, u16 fallback) {
  const s32 result = ReadNvmWord(hw, nvm::LED_SETTINGS, data);
  if (result != E1000_SUCCESS || *data == 0 || *data == nvm::kErased) *data = fallback;
  return result;
}

s32 e1000_valid_led_default_generic(e1000_hw* hw, u16* data) {
  const s32 result = ReadLedSettings(hw, data, kDefaultLedSettings);
  if (result != E1000_SUCCESS) *data = nvm::kErased;
  return result;
}

s32 e1000::DeriveLedModes(e1000_hw* hw, LedFormat format) {
  constexpr u32 kLeds = 4;
  u16 settings = 0;
  E1000_TRY(hw->nvm.ops.valid_led_default(hw, &settings));
  e1000_mac_info& mac = hw->mac;
  mac.ledctl_default = mac.ledctl_mode1 = mac.ledctl_mode2 = E1000_READ_REG(hw, reg::LEDCTL);

  for (u32 led = 0; led < kLeds; ++led) {
    const u32 mask = (Bit(format.field_bits) - 1) << led * format.field_bits;
    const auto put = [mask](u32& mode, u32 value) { mode = (mode & ~mask) | InField(value, mask); };
    const u32 setting = settings >> 4 * led & 0xF;
    if (IsOneOf(setting, {4, 5, 6})) put(mac.ledctl_mode1, format.on);
    if (IsOneOf(setting, {7, 8, 9})) put(mac.ledctl_mode1, format.off);
    if (IsOneOf(setting, {2, 5, 8})) put(mac.ledctl_mode2, format.on);
    if (IsOneOf(setting, {3, 6, 9})) put(mac.ledctl_mode2, format.off);
  }
  return E1000_SUCCESS;
}

s32 e1000_id_led_init_generic(e1000_hw* hw) {
  return DeriveLedModes(hw, {.field_bits = 8, .on = 0x0E, .off = 0x0F});
}

void e1000::InitIdentificationLed(e1000_hw* hw) {
  E1000_EXPLAIN(hw->mac.ops.id_led_init(hw), "%s: Error initializing identification LED\n");
}

// Counters.

void e1000_clear_hw_cntrs_base_generic(e1000_hw* hw) { ReadEach(hw, kBaseCounters); }

void e1000::ClearCounters(e1000_hw* hw, std::initializer_list<std::span<const u32>> groups) {
  e1000_clear_hw_cntrs_base_generic(hw);
  for (std::span<const u32> group : groups) ReadEach(hw, group);
}
