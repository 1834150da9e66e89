// The MAC's side of the link: set-up, flow control and link checks for copper, fibre and SerDes.
//
// No link is never a failure here; callers read the link's state afterwards.
#pragma once

#include "intel/shared/e1000/hw.h"

// Settles the flow-control mode, runs the setup_physical_link slot and programs the pause frames.
// Does nothing while management firmware forbids a PHY reset.
s32 e1000_setup_link_generic(e1000_hw* hw);
void e1000_config_collision_dist_generic(e1000_hw* hw);

// Takes fc.requested_mode from the NVM; full flow control when that cannot be read.
s32 e1000_set_default_fc_generic(e1000_hw* hw);
s32 e1000_set_fc_watermarks_generic(e1000_hw* hw);
// Put fc.current_mode into the fibre advertisement, or force it in the MAC. An invalid mode is
// E1000_ERR_CONFIG, and nothing is written.
s32 e1000_commit_fc_settings_generic(e1000_hw* hw);
s32 e1000_force_mac_fc_generic(e1000_hw* hw);
// Resolves fc.current_mode from what both ends advertised, and applies it.
s32 e1000_config_fc_after_link_up_generic(e1000_hw* hw);

s32 e1000_setup_fiber_serdes_link_generic(e1000_hw* hw);
// Waits half a second for the negotiation, then lets the check_for_link slot force the link.
s32 e1000_poll_fiber_serdes_link_generic(e1000_hw* hw);

// Acts only while mac.get_link_status is set, and clears it once there is link. A link that was
// forced is E1000_ERR_CONFIG.
s32 e1000_check_for_copper_link_generic(e1000_hw* hw);
// These force the link on the second check that finds a silent partner, and negotiate again when
// the partner starts to. The second also keeps mac.serdes_has_link.
s32 e1000_check_for_fiber_link_generic(e1000_hw* hw);
s32 e1000_check_for_serdes_link_generic(e1000_hw* hw);

s32 e1000_get_speed_and_duplex_copper_generic(e1000_hw* hw, u16* speed, u16* duplex);
s32 e1000_get_speed_and_duplex_fiber_serdes_generic(e1000_hw* hw, u16* speed, u16* duplex);

namespace e1000 {

// E1000_ERR_CONFIG unless fc.current_mode is one of the four real modes.
s32 CheckFlowControlMode(const e1000_hw* hw);

// The second half of a link set-up, once fc.requested_mode is settled.
s32 SetUpLinkWithPauseFrames(e1000_hw* hw);
// Makes fc.requested_mode the current one and runs the setup_physical_link slot.
s32 SetUpPhysicalLink(e1000_hw* hw);

// Tells the MAC that the link is up, at whatever speed and duplex the PHY reports.
void FollowPhyLink(e1000_hw* hw);

// The steps of a copper link check that found link. The first fails when the link was forced.
s32 AcceptCopperLink(e1000_hw* hw);
s32 ConfigureMacForLink(e1000_hw* hw);

// Fibre, for optics whose signal-detect pin reads `level_with_signal` when there is light.
s32 SetUpFiberLink(e1000_hw* hw, bool level_with_signal);
s32 CheckFiberLink(e1000_hw* hw, bool level_with_signal);

// Fibre and SerDes: stop negotiating and force the link up, and the reverse.
s32 ForceFiberLink(e1000_hw* hw);
void RestartFiberNegotiation(e1000_hw* hw);

}  // namespace e1000
