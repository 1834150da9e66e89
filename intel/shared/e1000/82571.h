// What the files of the 82571 family (82571, 82572, 82573, 82574, 82583) share.
#pragma once

#include "intel/shared/e1000/hw.h"

s32 e1000_init_nvm_params_82571(e1000_hw* hw);

// Moves mac.serdes_link_state by one step, so a link takes several checks to come up, and keeps
// mac.serdes_has_link. Fails only when flow control cannot be set for a forced link.
s32 e1000_check_for_serdes_link_82571(e1000_hw* hw);

// Guards both the PHY and the NVM. Goes on without the ports' half of the semaphore, which old boot
// agents leave set, but not without the firmware's. On success the caller must put it back.
s32 e1000_get_hw_semaphore_82571(e1000_hw* hw);
void e1000_put_hw_semaphore_82571(e1000_hw* hw);

// The 82571 alone: whether the last receive-address register keeps a copy of the station address,
// which a reset of the other port can take out of the first.
bool e1000_get_laa_state_82571(e1000_hw* hw);
void e1000_set_laa_state_82571(e1000_hw* hw, bool state);

namespace e1000 {

// The single-port half of the family: 82573, 82574 and 82583.
inline bool Is82573OrLater(const e1000_hw* hw) { return hw->mac.type >= e1000_82573; }

}  // namespace e1000
