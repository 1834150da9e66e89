// What the management firmware, which shares the wire with the host, is doing and asks for.
#pragma once

#include "intel/shared/e1000/hw.h"

// The byte that makes the buffer's bytes add up to 0; 0 for a null buffer.
u8 e1000_calculate_checksum(const u8* buffer, u32 length);

// Whether the firmware is in the mode in which its host interface serves.
bool e1000_check_mng_mode_generic(e1000_hw* hw);

// Succeeds when the host interface is enabled and, within 10 ms, idle.
s32 e1000_mng_enable_host_if_generic(e1000_hw* hw);

// Whether transmitted frames must be filtered for the firmware. Also kept in mac.tx_pkt_filtering;
// loads mng_cookie when the host interface serves.
bool e1000_enable_tx_pkt_filtering_generic(e1000_hw* hw);

// Whether the firmware needs frames passed through to it, and so needs the link.
bool e1000_enable_mng_pass_thru(e1000_hw* hw);

namespace e1000 {

// For a controller that carries firmware: sets mac.asf_firmware_present and mac.arc_subsystem_valid.
void DetectFirmware(e1000_hw* hw);

}  // namespace e1000
