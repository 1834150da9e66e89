// Identification of SFP+ modules (SFF-8472), and the NL PHY's initialisation script.
#include "intel/shared/ixgbe/ixgbe_sfp.h"

#include "intel/shared/ixgbe/ixgbe_api.h"
#include "intel/shared/ixgbe/ixgbe_eeprom.h"
#include "intel/shared/ixgbe/ixgbe_osdep.h"
#include "intel/shared/ixgbe/ixgbe_phy.h"

using namespace ixgbe;

namespace {

namespace sff {
constexpr u8 kIdentifier = 0;
constexpr u8 kIsSfp = 3;
constexpr u8 kTenGigabitCodes = 3;
constexpr u8 kSr = Bit(4);
constexpr u8 kLr = Bit(5);
constexpr u8 kGigabitCodes = 6;
constexpr u8 kSx = Bit(0);
constexpr u8 kLx = Bit(1);
constexpr u8 kCableTechnology = 8;
constexpr u8 kPassiveCable = Bit(2);
constexpr u8 kVendorOui = 37;
}  // namespace sff

namespace script {
constexpr u32 kCommandShift = 12;
constexpr u16 kValueMask = 0xFFF;
constexpr u16 kDelay = 0x0;
constexpr u16 kData = 0x1;
constexpr u16 kControl = 0xF;
constexpr u16 kStart = 0x000;
constexpr u16 kEnd = 0xFFF;
}  // namespace script

constexpr u16 kAnyModuleAllowed = Bit(0);  // of the device capabilities
constexpr u16 kOpticalOnlyDeviceId = 0x10E1;

struct Module {
  bool passive_cable;
  bool sr;
  bool lr;
  bool multispeed;
};

// A byte that cannot be read claims nothing.
u8 ModuleByte(ixgbe_hw* hw, u8 offset) {
  u8 value = 0;
  return hw->phy.ops.read_i2c_eeprom(hw, offset, &value) == kSuccess ? value : 0;
}

Module ReadModule(ixgbe_hw* hw) {
  const u8 gigabit = ModuleByte(hw, sff::kGigabitCodes);
  const u8 ten_gigabit = ModuleByte(hw, sff::kTenGigabitCodes);
  const bool passive_cable = ModuleByte(hw, sff::kCableTechnology) & sff::kPassiveCable;
  const bool sr = ten_gigabit & sff::kSr;
  const bool lr = ten_gigabit & sff::kLr;
  return {passive_cable, sr, lr, (sr && (gigabit & sff::kSx)) || (lr && (gigabit & sff::kLx))};
}

SfpType SfpTypeOf(const ixgbe_hw* hw, const Module& module) {
  if (!module.passive_cable && !module.sr && !module.lr) return SfpType::kUnknown;
  if (hw->mac.type == MacType::k82598) {
    return module.passive_cable ? SfpType::kDirectAttach : module.sr ? SfpType::kSr : SfpType::kLr;
  }
  const bool port0 = hw->bus.lan_id == 0;
  if (module.passive_cable) return port0 ? SfpType::kDirectAttachPort0 : SfpType::kDirectAttachPort1;
  return port0 ? SfpType::kOpticalPort0 : SfpType::kOpticalPort1;
}

PhyType PhyTypeOfVendor(ixgbe_hw* hw, const Module& module) {
  u32 oui = 0;
  for (u8 i = 0; i < 3; ++i) oui = oui << 8 | ModuleByte(hw, sff::kVendorOui + i);
  switch (oui) {
    case 0x001B21:
      return PhyType::kSfpOui001B21;
    case 0x00176A:
      return PhyType::kSfpOui00176A;
    case 0x009065:
      return PhyType::kSfpOui009065;
    case 0x004076:
      return module.passive_cable ? PhyType::kCableOui004076 : hw->phy.type;
    default:
      return module.passive_cable ? PhyType::kOtherCable : PhyType::kOtherSfp;
  }
}

bool IsAllowed(ixgbe_hw* hw, const Module& module) {
  if (module.passive_cable || hw->mac.type == MacType::k82598) return true;
  u16 caps = 0;
  ixgbe_get_device_caps(hw, &caps);  // Capabilities that cannot be read allow nothing more.
  return (caps & kAnyModuleAllowed) || hw->phy.type == PhyType::kSfpOui001B21;
}

// Writes `count` words to consecutive PHY registers; the script names the first at `*offset`.
s32 RunDataCommand(ixgbe_hw* hw, u32* offset, u16 count) {
  IXGBE_TRACE("%s: DATA:  \n");
  const std::optional<u16> first_register = ReadEepromWord(hw, (*offset)++);
  if (!first_register) return kErrPhy;
  for (u16 i = 0; i < count; ++i) {
    const std::optional<u16> value = ReadEepromWord(hw, (*offset)++);
    if (!value) return kErrPhy;
    const u16 phy_register = *first_register + i;
    if (const s32 error = hw->phy.ops.write_reg(hw, phy_register, mmd::kPma, *value)) return error;
    IXGBE_TRACE("%s: Wrote %4.4x to %4.4x\n", *value, phy_register);
  }
  return kSuccess;
}

s32 RunNlScript(ixgbe_hw* hw, u32 offset) {
  while (const std::optional<u16> line = ReadEepromWord(hw, offset++)) {
    const u16 value = *line & script::kValueMask;
    switch (*line >> script::kCommandShift) {
      case script::kDelay:
        IXGBE_TRACE("%s: DELAY: %d MS\n", value);
        NalDelayMilliseconds(value);
        break;
      case script::kData:
        if (const s32 error = RunDataCommand(hw, &offset, value)) return error;
        break;
      case script::kControl:
        IXGBE_TRACE("%s: CONTROL: \n");
        if (value == script::kEnd) {
          IXGBE_TRACE("%s: EOL\n");
          return kSuccess;
        }
        if (value != script::kStart) {
          IXGBE_TRACE("%s: Bad control value\n");
          return kErrPhy;
        }
        IXGBE_TRACE("%s: SOL\n");
        break;
      default:
        IXGBE_TRACE("%s: Bad control type\n");
        return kErrPhy;
    }
  }
  return kErrPhy;
}

}  // namespace

s32 ixgbe_identify_sfp_module_generic(ixgbe_hw* hw) {
  auto& phy = hw->phy;
  if (ixgbe_get_media_type(hw) != Media::kFibre) {
    phy.sfp_type = SfpType::kNotPresent;
    return kErrSfpNotPresent;
  }

  const bool behind_nl_phy = phy.type == PhyType::kNl;
  u8 identifier = 0;
  const s32 read = phy.ops.read_i2c_eeprom(hw, sff::kIdentifier, &identifier);
  if (read == kErrI2c || read == kErrSfpNotPresent) {
    phy.sfp_type = SfpType::kNotPresent;
    if (!behind_nl_phy) {
      phy.id = 0;
      phy.type = PhyType::kUnknown;
    }
    return kErrSfpNotPresent;
  }

  hw->mac.ops.set_lan_id(hw);
  if (identifier != sff::kIsSfp) {
    phy.type = PhyType::kSfpUnsupported;
    return kErrSfpNotSupported;
  }

  const Module module = ReadModule(hw);
  const SfpType type = SfpTypeOf(hw, module);
  if (type != phy.sfp_type) phy.sfp_setup_needed = true;
  phy.sfp_type = type;
  phy.multispeed_fiber = module.multispeed;
  if (!behind_nl_phy) {
    phy.id = identifier;
    phy.type = PhyTypeOfVendor(hw, module);
  }
  if (IsAllowed(hw, module)) return kSuccess;
  IXGBE_TRACE("%s: SFP+ module not supported\n");
  phy.type = PhyType::kSfpUnsupported;
  return kErrSfpNotSupported;
}

s32 ixgbe_get_sfp_init_sequence_offsets(ixgbe_hw* hw, u16* list_offset, u16* data_offset) {
  const SfpType type = hw->phy.sfp_type;
  if (type == SfpType::kUnknown) return kErrSfpNotSupported;
  if (type == SfpType::kNotPresent) return kErrSfpNotPresent;
  if (hw->device_id == kOpticalOnlyDeviceId && type == SfpType::kDirectAttach) return kErrSfpNotSupported;

  const std::optional<u16> list = ReadEepromWord(hw, word::kSfpListPointer);
  if (!list) return kErrPhy;
  if (IsAbsent(*list)) return kErrNoSfpInitList;

  // Pairs of a module type and a pointer. The end of the EEPROM ends the walk as a failed read.
  for (u32 entry = *list + 1; const std::optional<u16> listed = ReadEepromWord(hw, entry); entry += 2) {
    if (*listed == word::kBlank) {
      IXGBE_TRACE("%s: No matching SFP+ module found\n");
      return kErrSfpNotSupported;
    }
    if (*listed != static_cast<u32>(type)) continue;
    const std::optional<u16> data = ReadEepromWord(hw, entry + 1);
    if (!data) break;
    if (IsAbsent(*data)) {
      IXGBE_TRACE("%s: SFP+ module not supported\n");
      return kErrSfpNotSupported;
    }
    *list_offset = entry + 1;
    *data_offset = *data;
    return kSuccess;
  }
  return kErrPhy;
}

s32 ixgbe_reset_phy_nl(ixgbe_hw* hw) {
  ModifyPhy(hw, mmd::kPhyXs, mmd::kControl, 0, mmd::kReset);
  if (!NalPoll(100, Milliseconds{10}, [&] { return PhyResetIsOver(hw); })) {
    IXGBE_TRACE("%s: PHY reset did not complete.\n");
    return kErrPhy;
  }
  u16 list_offset = 0;
  u16 data_offset = 0;
  if (const s32 error = ixgbe_get_sfp_init_sequence_offsets(hw, &list_offset, &data_offset)) return error;
  return RunNlScript(hw, data_offset + 1);  // A block's first word is not used.
}
