// What all PHYs share: the buses that reach them, identification, reset and the copper link set-up.
#pragma once

#include <span>

#include "intel/shared/e1000/hw.h"
#include "intel/shared/e1000/phy_registers.h"

// Fills the PHY table with operations that do nothing and succeed.
void e1000_init_phy_ops_generic(e1000_hw* hw);

// One transaction with the PHY at phy.addr; the caller holds the PHY. A failure is E1000_ERR_PHY and
// leaves `data` alone.
s32 e1000_read_phy_reg_mdic(e1000_hw* hw, u32 offset, u16* data);
s32 e1000_write_phy_reg_mdic(e1000_hw* hw, u32 offset, u16 data);
s32 e1000_read_phy_reg_i2c(e1000_hw* hw, u32 offset, u16* data);
s32 e1000_write_phy_reg_i2c(e1000_hw* hw, u32 offset, u16 data);

// Kumeran registers. The _generic pair takes the PHY and fails only when it cannot.
s32 e1000_read_kmrn_reg_generic(e1000_hw* hw, u32 offset, u16* data);
s32 e1000_write_kmrn_reg_generic(e1000_hw* hw, u32 offset, u16 data);
s32 e1000_read_kmrn_reg_locked(e1000_hw* hw, u32 offset, u16* data);
s32 e1000_write_kmrn_reg_locked(e1000_hw* hw, u32 offset, u16 data);

// Fills phy.id and phy.revision. A blank identifier is read again in slow MDIO mode, and is no
// failure in itself.
s32 e1000_get_phy_id(e1000_hw* hw);
e1000_phy_type e1000_get_phy_type_from_id(u32 phy_id);
// Looks for a known PHY at addresses 0 to 3 and sets phy.addr and phy.id; else E1000_ERR_PHY_TYPE.
s32 e1000_determine_phy_address(e1000_hw* hw);

// E1000_BLK_PHY_RESET when management firmware forbids a reset.
s32 e1000_check_reset_block_generic(e1000_hw* hw);
s32 e1000_phy_sw_reset_generic(e1000_hw* hw);
// A reset that is forbidden is skipped, and succeeds.
s32 e1000_phy_hw_reset_generic(e1000_hw* hw);
s32 e1000_phy_reset_dsp_generic(e1000_hw* hw);
s32 e1000_get_cfg_done_generic(e1000_hw* hw);

// Polls for link. No link is no failure; after a failure `success` means nothing.
s32 e1000_phy_has_link_generic(e1000_hw* hw, u32 iterations, u32 usec_interval, bool* success);
// Waits up to 4.5 s. Running out of time is no failure.
s32 e1000_wait_autoneg_generic(e1000_hw* hw);
// Advertises phy.autoneg_advertised and fc.current_mode.
s32 e1000_phy_setup_autoneg(e1000_hw* hw);
// Advertises, everything when nothing valid was asked for, and restarts the negotiation.
s32 e1000_copper_link_autoneg(e1000_hw* hw);
// The end of every copper set-up: negotiates or forces, and configures the MAC if link comes at once.
s32 e1000_setup_copper_link_generic(e1000_hw* hw);
// Forces the MAC to mac.forced_speed_duplex without flow control, and makes `phy_ctrl` match.
void e1000_phy_force_speed_duplex_setup(e1000_hw* hw, u16* phy_ctrl);
// Sets phy.speed_downgraded.
s32 e1000_check_downshift_generic(e1000_hw* hw);

namespace e1000 {

struct PhyWrite {
  u32 offset;
  u16 value;
};

// How the registers of a PHY or of the Kumeran link are reached.
struct RegisterPath {
  s32 (*read)(e1000_hw*, u32 offset, u16* data);
  s32 (*write)(e1000_hw*, u32 offset, u16 data);
};

// An MDIO read into `data`, or write from it, of the register that `offset` names within its page.
s32 AccessMdic(e1000_hw* hw, u32 offset, u16* data, bool read);

// Read, change, write.
s32 ChangeBits(e1000_hw* hw, RegisterPath path, u32 offset, u16 clear, u16 set);
s32 ChangePhyBits(e1000_hw* hw, u32 offset, u16 clear, u16 set);

// The value of a register whose bits latch: the second of two reads.
s32 ReadPhyTwice(e1000_hw* hw, u32 offset, u16* data);

// Stops at the first failure.
s32 WritePhyScript(e1000_hw* hw, std::span<const PhyWrite> script);

// Gives the PHY the longest times to answer on the Kumeran link, which 10 Mb/s needs.
s32 RelaxKumeranTiming(e1000_hw* hw, RegisterPath kumeran);

// The address, abilities and reset operations that a family's copper PHY starts with.
void SetCopperPhyDefaults(e1000_hw* hw, e1000_phy_type type, u32 reset_delay_us);

// One reading of phy.id and phy.revision.
s32 ReadPhyId(e1000_hw* hw);
// Identifies the PHY; any other than `id` is E1000_ERR_PHY.
s32 ExpectPhy(e1000_hw* hw, u32 id);

// Waits up to 100 ms for the firmware to configure a port after a PHY reset; else E1000_ERR_RESET.
s32 WaitForFirmwareConfiguration(e1000_hw* hw, u32 port);

// Negotiates or forces the link, and runs `on_link` if it comes up at once.
s32 StartCopperLink(e1000_hw* hw, s32 (*on_link)(e1000_hw*));

// Applies phy.mdix to a PHY register that has one bit for "automatic" and one for "crossed".
s32 ChooseCrossover(e1000_hw* hw, u32 offset, u16 automatic_bit, u16 force_bit);
// A forced link cannot find the crossover by itself. `trace` is the debug text for the new value.
s32 DisableCrossover(e1000_hw* hw, u32 offset, u16 crossover_bits, const char* trace);
// The whole forced set-up of a PHY that needs no reset for it.
s32 ForceLinkWithoutCrossover(e1000_hw* hw, u32 offset, u16 crossover_bits, const char* trace);

// Forces the MAC and the PHY's control register, to which `also_set` is added.
s32 ForcePhyControl(e1000_hw* hw, u16 also_set = 0);

inline s32 WaitTwoSecondsForLink(e1000_hw* hw, bool* link) {
  return e1000_phy_has_link_generic(hw, 20, 100'000, link);
}

// With phy.autoneg_wait_to_complete, waits twice two seconds for a forced link. `nudge`, when given,
// runs in between if there is no link yet.
s32 WaitForForcedLink(e1000_hw* hw, s32 (*nudge)(e1000_hw*) = nullptr);

// Stores a cable-length estimate, in metres.
void SetCableLength(e1000_hw* hw, u16 shortest, u16 longest);

}  // namespace e1000
