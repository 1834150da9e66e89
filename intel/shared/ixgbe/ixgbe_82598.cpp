// What the 82598 does its own way: link, reset, filters, and the NL PHY in front of its SFP+ cage.
#include "intel/shared/ixgbe/ixgbe_82598.h"

#include "intel/shared/ixgbe/ixgbe_api.h"
#include "intel/shared/ixgbe/ixgbe_common.h"
#include "intel/shared/ixgbe/ixgbe_eeprom.h"
#include "intel/shared/ixgbe/ixgbe_osdep.h"
#include "intel/shared/ixgbe/ixgbe_phy.h"
#include "intel/shared/ixgbe/ixgbe_sfp.h"

using namespace ixgbe;

namespace {

constexpr DeviceMedia kMedia[] = {
    {0x10B6, Media::kBackplane}, {0x1508, Media::kBackplane}, {0x10C6, Media::kFibre},
    {0x10C7, Media::kFibre},     {0x10DB, Media::kFibre},     {0x10E1, Media::kFibre},
    {0x10F1, Media::kFibre},     {0x10F4, Media::kFibre},     {0x10C8, Media::kCopper},
    {0x150B, Media::kCopper},    {0x10DD, Media::kCx4},       {0x10EC, Media::kCx4},
};

// Registers of the NL PHY, all in its PMA.
namespace nl {
constexpr u32 kLink = 0xC79F;
constexpr u16 kLinkUp = Bit(0);
constexpr u32 kAdaptation = 0xC00C;
constexpr u16 kAdapting = Bit(0);
constexpr u32 kSfpCommand = 0xC30A;
constexpr u16 kReadModuleEeprom = 0xA100;
constexpr u32 kSfpData = 0xC30B;
constexpr u32 kSfpStatus = 0xC30C;
constexpr u16 kSfpStatusMask = 0x3;
constexpr u16 kSfpDone = 1;
constexpr u16 kSfpInProgress = 3;
}  // namespace nl

bool IsBackplaneMode(u32 autoc_value) {
  const u32 mode = autoc_value & autoc::kModeMask;
  return mode == autoc::kModeBackplane || mode == autoc::kModeBackplaneAlternate;
}

Media ixgbe_get_media_type_82598(ixgbe_hw* hw) { return MediaOf(hw, kMedia); }

u32 ixgbe_get_pcie_msix_count_82598(ixgbe_hw* hw) { return MsixCount(hw, 0x62, 18); }

s32 ixgbe_get_link_capabilities_82598(ixgbe_hw* hw, u32* speed, bool* autoneg) {
  const u32 original = OriginalAutoc(hw);
  const u32 mode = original & autoc::kModeMask;
  if (IsBackplaneMode(mode)) {
    *speed = (original & autoc::kKx4 ? kSpeed10G : 0) | (original & autoc::kKx ? kSpeed1G : 0);
  } else if (mode == autoc::kMode1g || mode == autoc::kMode1gAutoneg) {
    *speed = kSpeed1G;
  } else if (mode == autoc::kMode10gParallel) {
    *speed = kSpeed10G;
  } else {
    return kErrLinkSetup;
  }
  *autoneg = IsBackplaneMode(mode) || mode == autoc::kMode1gAutoneg;
  return kSuccess;
}

s32 ixgbe_start_mac_link_82598(ixgbe_hw* hw, bool wait) {
  const u32 current = Read(hw, reg::AUTOC);
  if (RestartLink(hw, current, wait && IsBackplaneMode(current))) return kSuccess;
  IXGBE_TRACE("%s: Autonegotiation did not complete.\n");
  return kErrAutonegIncomplete;
}

s32 ixgbe_setup_mac_link_82598(ixgbe_hw* hw, u32 speed, bool autoneg, bool wait) {
  const u32 current = Read(hw, reg::AUTOC);
  u32 capable = 0;
  ixgbe_get_link_capabilities_82598(hw, &capable, &autoneg);  // An unknown mode leaves no speeds.
  speed &= capable;
  if (speed == 0) return kErrLinkSetup;
  if (IsBackplaneMode(current)) {
    const u32 wanted = (current & ~(autoc::kKx | autoc::kKx4)) | (speed & kSpeed1G ? autoc::kKx : 0) |
                       (speed & kSpeed10G ? autoc::kKx4 : 0);
    if (wanted != current) Write(hw, reg::AUTOC, wanted);
  }
  return ixgbe_start_mac_link_82598(hw, wait);
}

s32 ixgbe_setup_copper_link_82598(ixgbe_hw* hw, u32 speed, bool autoneg, bool wait) {
  const s32 result = hw->phy.ops.setup_link_speed(hw, speed, autoneg, wait);
  ixgbe_start_mac_link_82598(hw, wait);  // The PHY's result is the one that counts.
  return result;
}

bool NlPhyHasLink(ixgbe_hw* hw) {
  return (ReadPhy(hw, mmd::kPma, nl::kLink).value_or(0) & nl::kLinkUp) &&
         !(ReadPhy(hw, mmd::kPma, nl::kAdaptation).value_or(nl::kAdapting) & nl::kAdapting);
}

s32 ixgbe_check_mac_link_82598(ixgbe_hw* hw, u32* speed, bool* link_up, bool wait) {
  if (hw->phy.type == PhyType::kNl) {
    ReadPhy(hw, mmd::kPma, nl::kLink);  // The first read gives what was latched.
    *link_up = wait ? NalPoll(90, Milliseconds{100}, [&] { return NlPhyHasLink(hw); }) : NlPhyHasLink(hw);
    if (!*link_up) return kSuccess;
  }
  const u32 link = ReadLinkStatus(hw, wait);
  *link_up = link & links::kUp;
  *speed = link & links::kFast ? kSpeed10G : kSpeed1G;
  return kSuccess;
}

s32 InitNlPhy(ixgbe_hw* hw) {
  hw->phy.ops.reset = ixgbe_reset_phy_nl;
  if (const s32 error = hw->phy.ops.identify_sfp(hw)) return error;
  u16 list_offset = 0;
  u16 data_offset = 0;
  const bool has_script = ixgbe_get_sfp_init_sequence_offsets(hw, &list_offset, &data_offset) == kSuccess;
  return has_script ? kSuccess : kErrSfpNotSupported;
}

s32 ixgbe_init_phy_ops_82598(ixgbe_hw* hw) {
  hw->phy.ops.identify(hw);  // Many boards have no PHY.
  if (ixgbe_get_media_type(hw) == Media::kCopper) {
    hw->mac.ops.setup_link = ixgbe_setup_copper_link_82598;
    hw->mac.ops.get_link_capabilities = ixgbe_get_copper_link_capabilities_generic;
  }
  if (hw->phy.type == PhyType::kTn) hw->phy.ops.setup_link = ixgbe_setup_phy_link_tnx;
  return hw->phy.type == PhyType::kNl ? InitNlPhy(hw) : kSuccess;
}

void ixgbe_set_pcie_completion_timeout(ixgbe_hw* hw) {
  constexpr u32 kTimeoutMask = 0xF << 12;
  constexpr u32 kDefaultTimeout = Bit(12);
  constexpr u32 kResend = Bit(16);
  constexpr u32 kVersion2Capability = Bit(18);

  u32 control = Read(hw, reg::kPcieControl);
  if (!(control & kTimeoutMask)) {
    if (control & kVersion2Capability) {
      SetCompletionTimeoutInConfigSpace(hw);
    } else {
      control |= kDefaultTimeout;
    }
  }
  Write(hw, reg::kPcieControl, control & ~kResend);
}

s32 ixgbe_start_hw_82598(ixgbe_hw* hw) {
  if (const s32 error = ixgbe_start_hw_generic(hw)) return error;
  ixgbe_set_pcie_completion_timeout(hw);
  return kSuccess;
}

void FinishReset(ixgbe_hw* hw) {
  // These bits have to be cleared after every reset; their meaning is not documented.
  constexpr u32 kPostResetRegister = 0x110B0;
  constexpr u32 kPostResetBits = Bit(6) | Bit(9) | Bit(18) | Bit(21);
  NalDelayMilliseconds(50);
  ClearBits(hw, kPostResetRegister, kPostResetBits);

  const u32 current = Read(hw, reg::AUTOC);
  if (!hw->mac.orig_link_settings_stored) {
    hw->mac.orig_autoc = current;
    hw->mac.orig_link_settings_stored = true;
  } else if (current != hw->mac.orig_autoc) {
    Write(hw, reg::AUTOC, hw->mac.orig_autoc);
  }
  hw->mac.ops.get_mac_addr(hw, hw->mac.perm_addr);
}

// In both resets a PHY that is missing or fails does not keep the MAC from being reset.
s32 ixgbe_reset_hw_82598(ixgbe_hw* hw) {
  hw->mac.ops.stop_adapter(hw);
  PowerUpTransmitLanes82598(hw);
  if (!hw->phy.reset_disable) {
    hw->phy.ops.init(hw);
    hw->phy.ops.reset(hw);
  }
  const s32 result = ResetMac(hw);
  FinishReset(hw);
  hw->mac.ops.init_rx_addrs(hw);
  return result;
}

s32 ixgbe_reset_hw_rev_0_82598(ixgbe_hw* hw) {
  constexpr u32 kResetPulses = 10;
  hw->mac.ops.stop_adapter(hw);
  hw->phy.ops.reset(hw);
  s32 result = kSuccess;
  for (u32 i = 0; i < kResetPulses; ++i) {
    if (const s32 error = ResetMac(hw)) result = error;
  }
  FinishReset(hw);
  return result;
}

s32 ixgbe_set_vmdq_82598(ixgbe_hw* hw, u32 rar, u32 vmdq) {
  Modify(hw, reg::AddressHigh(rar), address_high::kPoolMask82598,
         (vmdq << address_high::kPoolShift82598) & address_high::kPoolMask82598);
  return kSuccess;
}

s32 ixgbe_clear_vfta_82598(ixgbe_hw* hw) {
  constexpr u32 kPoolBanks[] = {0xA200, 0xA400, 0xA600, 0xA800};
  ZeroTable(hw, reg::VFTA, hw->mac.vft_size);
  for (const u32 bank : kPoolBanks) ZeroTable(hw, bank, hw->mac.vft_size);
  return kSuccess;
}

s32 ixgbe_read_analog_reg8_82598(ixgbe_hw* hw, u32 analog_register, u8* value) {
  *value = ReadAnalog(hw, reg::kAnalogWindow82598, analog_register);
  return kSuccess;
}

s32 ixgbe_write_analog_reg8_82598(ixgbe_hw* hw, u32 analog_register, u8 value) {
  WriteAnalog(hw, reg::kAnalogWindow82598, analog_register, value);
  return kSuccess;
}

s32 ixgbe_read_i2c_eeprom_82598(ixgbe_hw* hw, u8 offset, u8* data) {
  if (hw->phy.type != PhyType::kNl) return kErrPhy;
  u16 state = 0;
  if (hw->phy.ops.write_reg(hw, nl::kSfpCommand, mmd::kPma, nl::kReadModuleEeprom | offset) == kSuccess) {
    NalPoll(100, Milliseconds{10}, [&] {
      state = ReadPhy(hw, mmd::kPma, nl::kSfpStatus).value_or(0) & nl::kSfpStatusMask;
      return state != nl::kSfpInProgress;
    });
  }
  const std::optional<u16> value =
      state == nl::kSfpDone ? ReadPhy(hw, mmd::kPma, nl::kSfpData) : std::nullopt;
  if (!value) {
    IXGBE_TRACE("%s: EEPROM read did not pass.\n");
    return kErrSfpNotPresent;
  }
  *data = *value >> 8;
  return kSuccess;
}

// The EEPROM can make the second port appear as function 0.
void ixgbe_set_lan_id_multi_port_pcie_82598(ixgbe_hw* hw) {
  constexpr u32 kPortControlWord = 5;
  constexpr u16 kPortControlMask = Bit(0) | Bit(1) | Bit(3);
  constexpr u16 kOnlyFunction0 = Bit(1);

  ixgbe_set_lan_id_multi_port_pcie(hw);
  const u16 section = ReadEepromWord(hw, word::kPcieSectionPointer).value_or(word::kBlank);
  if (IsAbsent(section)) return;
  const u16 control = ReadEepromWord(hw, section + kPortControlWord).value_or(0);
  if ((control & kPortControlMask) == kOnlyFunction0) hw->bus.func = 0;
}

}  // namespace

void ixgbe::PowerUpTransmitLanes82598(ixgbe_hw* hw) {
  using namespace analog82598;
  if (!(ReadAnalog(hw, reg::kAnalogWindow82598, kLoopback) & kTxPowerDown)) return;
  ModifyAnalog(hw, kLoopback, kTxPowerDown, 0);
  for (const u32 lanes : kLaneRegisters) ModifyAnalog(hw, lanes, kAllLanesDown, 0);
}

s32 ixgbe_init_ops_82598(ixgbe_hw* hw) {
  ixgbe_init_phy_ops_generic(hw);
  ixgbe_init_ops_generic(hw);
  hw->phy.ops.init = ixgbe_init_phy_ops_82598;
  hw->phy.ops.read_i2c_eeprom = ixgbe_read_i2c_eeprom_82598;

  auto& mac = hw->mac;
  mac.ops.reset_hw = hw->revision_id == 0 ? ixgbe_reset_hw_rev_0_82598 : ixgbe_reset_hw_82598;
  mac.ops.start_hw = ixgbe_start_hw_82598;
  mac.ops.get_media_type = ixgbe_get_media_type_82598;
  mac.ops.set_lan_id = ixgbe_set_lan_id_multi_port_pcie_82598;
  mac.ops.read_analog_reg8 = ixgbe_read_analog_reg8_82598;
  mac.ops.write_analog_reg8 = ixgbe_write_analog_reg8_82598;
  mac.ops.setup_link = ixgbe_setup_mac_link_82598;
  mac.ops.check_link = ixgbe_check_mac_link_82598;
  mac.ops.get_link_capabilities = ixgbe_get_link_capabilities_82598;
  mac.ops.set_vmdq = ixgbe_set_vmdq_82598;
  mac.ops.clear_vfta = ixgbe_clear_vfta_82598;

  mac.mcft_size = 128;
  mac.vft_size = 128;
  mac.num_rar_entries = 16;
  mac.max_tx_queues = 32;
  mac.max_rx_queues = 64;
  mac.max_msix_vectors = ixgbe_get_pcie_msix_count_82598(hw);
  return kSuccess;
}
