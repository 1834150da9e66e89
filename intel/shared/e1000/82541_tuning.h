// The signal tuning that the PHY of the 82541 and 82547 needs on gigabit links.
#pragma once

#include "intel/shared/e1000/hw.h"

// A channel whose reading is out of range is E1000_ERR_PHY, and leaves the last estimate standing.
s32 e1000_get_cable_length_igp_82541(e1000_hw* hw);

// When a gigabit link has come up, tunes the DSP for a long cable, or the feed-forward equaliser
// (FFE) for a short one that shows errors. When the link is down, undoes both.
s32 e1000_config_dsp_after_link_change_82541(e1000_hw* hw, bool link_up);
