// The operating system's network drivers, as far as the machine shows them.
#pragma once

#include "sim/adapter_config.h"

namespace sim {

inline constexpr u16 kBroadcomVendor = 0x14E4;
inline constexpr u16 kNetXenVendor = 0x4040;
inline constexpr char kFirmwareVersion[] = "5.2.3";

// The name of the kernel module that drives the adapter's interface.
inline const char* NetworkDriverOf(const AdapterConfig& config) {
  if (config.vendor == kNetXenVendor) return "nx_nic";
  if (config.vendor != kBroadcomVendor) return "simnet";
  for (const u16 device : {0x163A, 0x1648, 0x165A, 0x165B, 0x1678, 0x1679, 0x16AA}) {
    if (config.device == device) return "tg3";
  }
  return "bnx2";
}

}  // namespace sim
