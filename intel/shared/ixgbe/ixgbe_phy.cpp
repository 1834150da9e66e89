// MDIO access, PHY identification and the copper link.
#include "intel/shared/ixgbe/ixgbe_phy.h"

#include "intel/shared/ixgbe/ixgbe_i2c.h"
#include "intel/shared/ixgbe/ixgbe_osdep.h"
#include "intel/shared/ixgbe/ixgbe_semaphore.h"
#include "intel/shared/ixgbe/ixgbe_sfp.h"

using namespace ixgbe;

namespace {

namespace mdio {
constexpr u32 kAddresses = 32;
constexpr u32 kDeviceShift = 16;
constexpr u32 kPhyShift = 21;
constexpr u32 kAddressCycle = 0 << 26;
constexpr u32 kWriteCycle = 1 << 26;
constexpr u32 kReadCycle = 2 << 26;
constexpr u32 kBusy = Bit(30);
constexpr u32 kReadDataShift = 16;
}  // namespace mdio

namespace pma {
constexpr u32 kIdHigh = 2;
constexpr u32 kIdLow = 3;
constexpr u16 kRevisionMask = 0xF;
constexpr u32 kSpeedAbility = 4;
constexpr u32 kExtendedAbility = 11;
constexpr u16 kBaseTAbilities = Bit(2) | Bit(5);
}  // namespace pma

constexpr u16 kAutonegRestart = Bit(9);
constexpr u16 kAutonegLinkUp = Bit(2);
constexpr u16 kAutonegComplete = Bit(5);

constexpr struct {
  u32 id;
  PhyType type;
} kKnownPhys[] = {{0x00A19410, PhyType::kTn},
                  {0x03A1B420, PhyType::kId03A1B420},
                  {0x0043A400, PhyType::kId0043A400},
                  {0x03429050, PhyType::kNl}};

constexpr struct {
  u16 ability;
  u32 speed;
} kSpeedAbilities[] = {{Bit(0), kSpeed10G}, {Bit(4), kSpeed1G}, {Bit(5), kSpeed100M}};

// The bit of an autonegotiation register that offers a speed to the partner.
struct Advertisement {
  u32 speed;
  u32 reg;
  u16 bit;
};

constexpr Advertisement kAdvertise10G = {kSpeed10G, 0x20, Bit(12)};
constexpr Advertisement kAdvertise1G = {kSpeed1G, 0xC400, Bit(15)};
constexpr Advertisement kAdvertise1GOnTn = {kSpeed1G, 0x17, Bit(14)};
constexpr Advertisement kAdvertise100M = {kSpeed100M, 0x10, Bit(8)};

bool RunMdioCycle(ixgbe_hw* hw, u32 reg, u32 mmd_device, u32 cycle) {
  Write(hw, reg::kMdioCommand,
        reg | mmd_device << mdio::kDeviceShift | hw->phy.addr << mdio::kPhyShift | cycle | mdio::kBusy);
  return NalWaitAndPoll(100, Microseconds{10}, [&] { return !AnySet(hw, reg::kMdioCommand, mdio::kBusy); });
}

void RestartAutoneg(ixgbe_hw* hw, Advertisement gigabit) {
  u32 capable = 0;
  bool autoneg = false;
  ixgbe_get_copper_link_capabilities_generic(hw, &capable, &autoneg);  // A failure leaves no speeds.
  for (const Advertisement& offer : {kAdvertise10G, gigabit, kAdvertise100M}) {
    if (!(capable & offer.speed)) continue;
    ModifyPhy(hw, mmd::kAutoneg, offer.reg, offer.bit,
              hw->phy.autoneg_advertised & offer.speed ? offer.bit : 0);
  }
  ModifyPhy(hw, mmd::kAutoneg, mmd::kControl, 0, kAutonegRestart);
}

bool AutonegShows(ixgbe_hw* hw, u16 bits) {
  return (ReadPhy(hw, mmd::kAutoneg, mmd::kStatus).value_or(0) & bits) == bits;
}

}  // namespace

s32 ixgbe_init_phy_ops_generic(ixgbe_hw* hw) {
  ixgbe_phy_operations& ops = hw->phy.ops;
  ops.identify = ixgbe_identify_phy_generic;
  ops.identify_sfp = ixgbe_identify_sfp_module_generic;
  ops.reset = ixgbe_reset_phy_generic;
  ops.read_reg = ixgbe_read_phy_reg_generic;
  ops.write_reg = ixgbe_write_phy_reg_generic;
  ops.setup_link = ixgbe_setup_phy_link_generic;
  ops.setup_link_speed = ixgbe_setup_phy_link_speed_generic;
  ops.read_i2c_byte = ixgbe_read_i2c_byte_generic;
  ops.read_i2c_eeprom = ixgbe_read_i2c_eeprom_generic;
  ops.i2c_bus_clear = ixgbe_i2c_bus_clear;
  hw->phy.sfp_type = SfpType::kUnknown;
  return kSuccess;
}

s32 ixgbe_identify_phy_generic(ixgbe_hw* hw) {
  if (hw->phy.type != PhyType::kUnknown) return kSuccess;
  for (u32 addr = 0; addr < mdio::kAddresses; ++addr) {
    if (!ixgbe_validate_phy_addr(hw, addr)) continue;
    ixgbe_get_phy_id(hw);  // An id that cannot be read is one that the table does not have.
    hw->phy.type = ixgbe_get_phy_type_from_id(hw->phy.id);
    if (hw->phy.type == PhyType::kUnknown) {
      const bool copper = ReadPhy(hw, mmd::kPma, pma::kExtendedAbility).value_or(0) & pma::kBaseTAbilities;
      hw->phy.type = copper ? PhyType::kOtherCopper : PhyType::kOther;
    }
    return kSuccess;
  }
  hw->phy.addr = 0;
  return kErrNoPhy;
}

bool ixgbe_validate_phy_addr(ixgbe_hw* hw, u32 addr) {
  hw->phy.addr = addr;
  const u16 id = ReadPhy(hw, mmd::kPma, pma::kIdHigh).value_or(0);
  return id != 0 && id != 0xFFFF;
}

s32 ixgbe_get_phy_id(ixgbe_hw* hw) {
  u16 high = 0;
  u16 low = 0;
  if (const s32 error = hw->phy.ops.read_reg(hw, pma::kIdHigh, mmd::kPma, &high)) return error;
  const s32 result = hw->phy.ops.read_reg(hw, pma::kIdLow, mmd::kPma, &low);
  hw->phy.id = u32{high} << 16 | (low & ~pma::kRevisionMask);
  hw->phy.revision = low & pma::kRevisionMask;
  return result;
}

PhyType ixgbe_get_phy_type_from_id(u32 id) {
  PhyType type = PhyType::kUnknown;
  for (const auto& phy : kKnownPhys) {
    if (phy.id == id) type = phy.type;
  }
  IXGBE_TRACE("%s: phy type found is %d\n", static_cast<int>(type));
  return type;
}

s32 ixgbe_reset_phy_generic(ixgbe_hw* hw) {
  if (const s32 error = ixgbe_identify_phy_generic(hw)) return error;
  if (hw->phy.type == PhyType::kNone) return kSuccess;
  if (const s32 error = hw->phy.ops.write_reg(hw, mmd::kControl, mmd::kPhyXs, mmd::kReset)) return error;
  const bool over = NalWaitAndPoll(3000, Milliseconds{1}, [&] { return PhyResetIsOver(hw); });
  NalDelayMicroseconds(2);
  if (over) return kSuccess;
  IXGBE_TRACE("%s: PHY reset polling failed to complete.\n");
  return kErrResetIncomplete;
}

s32 ixgbe_read_phy_reg_generic(ixgbe_hw* hw, u32 reg, u32 mmd_device, u16* data) {
  const ResourceLock lock(hw, PhyResource(hw));
  if (!lock.granted()) return kErrSemaphore;
  if (!RunMdioCycle(hw, reg, mmd_device, mdio::kAddressCycle)) {
    IXGBE_TRACE("%s: PHY address command did not complete.\n");
    return kErrPhy;
  }
  if (!RunMdioCycle(hw, reg, mmd_device, mdio::kReadCycle)) {
    IXGBE_TRACE("%s: PHY read command didn't complete\n");
    return kErrPhy;
  }
  *data = Read(hw, reg::kMdioData) >> mdio::kReadDataShift;
  return kSuccess;
}

s32 ixgbe_write_phy_reg_generic(ixgbe_hw* hw, u32 reg, u32 mmd_device, u16 data) {
  const ResourceLock lock(hw, PhyResource(hw));
  if (!lock.granted()) return kErrSemaphore;
  Write(hw, reg::kMdioData, data);
  if (RunMdioCycle(hw, reg, mmd_device, mdio::kAddressCycle) &&
      RunMdioCycle(hw, reg, mmd_device, mdio::kWriteCycle)) {
    return kSuccess;
  }
  IXGBE_TRACE("%s: PHY address cmd didn't complete\n");
  return kErrPhy;
}

s32 ixgbe_get_copper_link_capabilities_generic(ixgbe_hw* hw, u32* speed, bool* autoneg) {
  *speed = 0;
  *autoneg = true;
  u16 abilities = 0;
  if (const s32 error = hw->phy.ops.read_reg(hw, pma::kSpeedAbility, mmd::kPma, &abilities)) return error;
  for (const auto& row : kSpeedAbilities) {
    if (abilities & row.ability) *speed |= row.speed;
  }
  return kSuccess;
}

s32 ixgbe_setup_phy_link_generic(ixgbe_hw* hw) {
  RestartAutoneg(hw, kAdvertise1G);
  if (NalWaitAndPoll(10, Microseconds{10}, [&] { return AutonegShows(hw, kAutonegComplete); }))
    return kSuccess;
  IXGBE_TRACE("%s: ixgbe_setup_phy_link_generic: time out");
  return kErrLinkSetup;
}

s32 ixgbe_setup_phy_link_tnx(ixgbe_hw* hw) {
  RestartAutoneg(hw, kAdvertise1GOnTn);
  if (NalWaitAndPoll(100, Milliseconds{100},
                     [&] { return AutonegShows(hw, kAutonegComplete | kAutonegLinkUp); })) {
    return kSuccess;
  }
  IXGBE_TRACE("%s: ixgbe_setup_phy_link_tnx: time out");
  return kErrLinkSetup;
}

s32 ixgbe_setup_phy_link_speed_generic(ixgbe_hw* hw, u32 speed, bool /*autoneg*/, bool /*wait*/) {
  hw->phy.autoneg_advertised = speed & kAllSpeeds;
  hw->phy.ops.setup_link(hw);
  return kSuccess;
}

namespace ixgbe {

std::optional<u16> ReadPhy(ixgbe_hw* hw, u32 mmd_device, u32 reg) {
  u16 value = 0;
  if (hw->phy.ops.read_reg(hw, reg, mmd_device, &value) != kSuccess) return std::nullopt;
  return value;
}

void ModifyPhy(ixgbe_hw* hw, u32 mmd_device, u32 reg, u16 clear, u16 set) {
  if (const std::optional<u16> value = ReadPhy(hw, mmd_device, reg)) {
    hw->phy.ops.write_reg(hw, reg, mmd_device, (*value & ~clear) | set);
  }
}

bool PhyResetIsOver(ixgbe_hw* hw) {
  return !(ReadPhy(hw, mmd::kPhyXs, mmd::kControl).value_or(mmd::kReset) & mmd::kReset);
}

}  // namespace ixgbe
