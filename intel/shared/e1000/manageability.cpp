// Reads the management firmware's mode and its DHCP cookie.
#include "intel/shared/e1000/manageability.h"

#include <array>
#include <bit>
#include <numeric>
#include <utility>

#include "intel/shared/e1000/steps.h"

using namespace e1000;

namespace {

// Works out what the management firmware is doing from its mode, control registers and DHCP
// cookie. DetectFirmware sets the two flags in hw->mac that e1000_enable_mng_pass_thru relies on,
// so it must run first. The transmit filtering decision goes through the mode and host interface
// slots before it looks at the cookie.
constexpr u32 kCookieSignature = 0x544D4149;  // "IAMT"
constexpr u8 kCookieWantsFiltering = 0x01;

u32 FirmwareMode(e1000_hw* hw) { return E1000_READ_REG(hw, reg::FWSM) & fwsm::kModeMask; }

bool CookieWantsFiltering(e1000_hw* hw) {
  std::array<u32, sizeof hw->mng_cookie / sizeof(u32)> words;
  for (u32 i = 0; i < words.size(); ++i) words[i] = E1000_READ_REG(hw, reg::DHCP_COOKIE, i);
  e1000_host_mng_dhcp_cookie& cookie = hw->mng_cookie;
  cookie = std::bit_cast<e1000_host_mng_dhcp_cookie>(words);

  // The checksum is computed with its own field at zero. The exchange clears it in hw->mng_cookie
  // too, so the stored cookie keeps a checksum of 0.
  const u8 checksum = std::exchange(cookie.checksum, 0);
  const bool valid =
      cookie.signature == kCookieSignature &&
      checksum == e1000_calculate_checksum(reinterpret_cast<const u8*>(&cookie), sizeof cookie);
  // A cookie that fails its signature or checksum turns filtering on; only a valid one can turn it
  // off.
  return !valid || (cookie.status & kCookieWantsFiltering);
}

}  // namespace

u8 e1000_calculate_checksum(const u8* buffer, u32 length) {
  // Bytes 0x10 and 0x20 add up to 0x30 and give 0xD0, since 0x30 + 0xD0 = 0x100, whose low byte is
  // 0.
  return buffer ? -std::accumulate(buffer, buffer + length, 0u) : 0;
}

void e1000::DetectFirmware(e1000_hw* hw) {
  hw->mac.asf_firmware_present = true;
  hw->mac.arc_subsystem_valid = FirmwareMode(hw) != 0;
}

bool e1000_check_mng_mode_generic(e1000_hw* hw) { return FirmwareMode(hw) == fwsm::kModeHostInterface; }

s32 e1000_mng_enable_host_if_generic(e1000_hw* hw) {
  if (!AnySet(hw, reg::HICR, hicr::kEnabled)) {
    return E1000_EXPLAIN(E1000_ERR_HOST_INTERFACE_COMMAND, "%s: E1000_HOST_EN bit disabled.\n");
  }
  if (PollUntilClear(hw, reg::HICR, hicr::kCommandPending, 10, 1_ms)) return E1000_SUCCESS;
  return E1000_EXPLAIN(E1000_ERR_HOST_INTERFACE_COMMAND, "%s: Previous command timeout failed .\n");
}

bool e1000_enable_tx_pkt_filtering_generic(e1000_hw* hw) {
  // The order matters: the cookie is read only once the host interface is enabled and idle. If an
  // earlier test fails, mng_cookie keeps its old contents.
  hw->mac.tx_pkt_filtering = hw->mac.ops.check_mng_mode(hw) &&
                             hw->mac.ops.mng_enable_host_if(hw) == E1000_SUCCESS && CookieWantsFiltering(hw);
  return hw->mac.tx_pkt_filtering;
}

bool e1000_enable_mng_pass_thru(e1000_hw* hw) {
  if (!hw->mac.asf_firmware_present) return false;
  const u32 control = E1000_READ_REG(hw, reg::MANC);
  if (!(control & manc::kReceiveTco) || !(control & manc::kAddressFiltering)) return false;
  // With a valid subsystem, the firmware's mode decides, provided the management clock is not
  // gated. Without one, MANC decides: SMBus must be enabled and ASF must not be.
  if (hw->mac.arc_subsystem_valid) {
    return !AnySet(hw, reg::FACTPS, factps::kManagementClockGated) &&
           FirmwareMode(hw) == fwsm::kModePassThrough;
  }
  return (control & manc::kSmbusEnabled) && !(control & manc::kAsfEnabled);
}
