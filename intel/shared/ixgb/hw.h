// The state of one 8259x controller, and the operations that program it.
#pragma once

#include "intel/shared/ixgb/registers.h"
#include "intel/src/nal.h"

// Flow control is a set of these bits.
inline constexpr u32 ixgb_fc_none = 0;
inline constexpr u32 ixgb_fc_receive_pause = 1;
inline constexpr u32 ixgb_fc_transmit_pause = 2;
inline constexpr u32 ixgb_fc_both = 3;

inline constexpr u32 ixgb_lbm_none = 0;
inline constexpr u32 ixgb_lbm_mac = 1;
inline constexpr u32 ixgb_lbm_invalid = 0xFF;

enum class ixgb_controller : u32 { kUnknown, k8259x };
enum class ixgb_optics : u32 { kUnknown, kG6005, kG6104, kTxn17201, kTxn17401 };
enum class ixgb_bus_type : u32 { kUnknown, kPci, kPciX };

namespace ixgb {

// Device IDs, by the optics that the board carries.
inline constexpr u16 kDeviceTxn17401 = 0x1048;
inline constexpr u16 kDeviceUnknownOptics = 0x109E;
inline constexpr u16 kDeviceTxn17201OrG6005 = 0x1A48;
inline constexpr u16 kDeviceG6104 = 0x1B48;

namespace eeprom {
inline constexpr u16 kWords = 64;
inline constexpr u16 kSignatureWord = 10;
inline constexpr u16 kDeviceIdWord = 13;
inline constexpr u16 kFlashSizeWord = 15;
inline constexpr u16 kChecksumWord = 63;
// From the flash size word: each step doubles the size.
constexpr u32 FlashSizeCode(u16 word) { return (word >> 9) & 3; }
}  // namespace eeprom

}  // namespace ixgb

struct ixgb_hw {
  u64 RegisterBase;
  NAL_ADAPTER_STRUCTURE* Adapter;  // every register access goes through it
  u32 FcHighWater;
  u32 FcLowWater;
  u16 FcPauseTime;
  bool FcSendXon;
  u32 FcType;
  u32 BusSpeed;  // 1 and 2 on PCI, 2 to 5 on PCI-X, slowest first
  u32 BusWidth;  // 1 narrow, 2 wide
  ixgb_bus_type BusType;
  u32 PhyId;
  u32 PhyDevice;  // the MDIO device that the module's PHY access addresses
  ixgb_controller ControllerType;
  ixgb_optics PhyType;
  u8 MacAddress[6];
  bool LinkUp;
  bool AdapterStopped;
  u16 DeviceId;
  u16 EepromImage[ixgb::eeprom::kWords];  // valid while it holds the signature
};

// EEPROM. The index is below ixgb::eeprom::kWords. A write that never completes is not reported.
u16 ixgb_read_eeprom(ixgb_hw* hw, u16 index);
void ixgb_write_eeprom(ixgb_hw* hw, u16 index, u16 word);
// What the checksum word has to be, given the other words as the EEPROM holds them now.
u16 ixgb_calculate_eeprom_checksum(ixgb_hw* hw);
void ixgb_update_eeprom_checksum(ixgb_hw* hw);
// Loads the image; false when its checksum or its signature is wrong.
bool ixgb_get_eeprom_data(ixgb_hw* hw);
// The same, unless a valid image is loaded already.
bool ixgb_ensure_eeprom_image(ixgb_hw* hw);
// False, with the six bytes untouched, when the image is invalid.
bool ixgb_get_ee_mac_addr(ixgb_hw* hw, u8* address);
// 0 when the image is invalid.
u16 ixgb_get_ee_device_id(ixgb_hw* hw);

// MDIO. A cycle that never completes is not reported.
u16 ixgb_read_phy_reg(ixgb_hw* hw, u16 number, u32 phy_address, u32 device);
void ixgb_write_phy_reg(ixgb_hw* hw, u16 number, u32 phy_address, u32 device, u16 value);

// Returns device control 0 as the reset left it.
u32 ixgb_mac_reset(ixgb_hw* hw);
// Resets and sets up the controller, and clears AdapterStopped. False when the EEPROM image or the
// station address is invalid; the controller is then only reset.
bool ixgb_init_hw(ixgb_hw* hw);
void ixgb_init_rx_addrs(ixgb_hw* hw);
NAL_STATUS ixgb_rar_set(ixgb_hw* hw, const u8* address, u32 index);
// Whether six bytes can be a station's own address: neither multicast nor all zero.
bool mac_addr_valid(const u8* address);
void ixgb_clear_vfta(ixgb_hw* hw);
// Does nothing while AdapterStopped is set.
void ixgb_clear_hw_cntrs(ixgb_hw* hw);

// Applies FcType and the water marks. Always true.
bool ixgb_setup_fc(ixgb_hw* hw);
// Sets LinkUp, after resetting the link when it is down or its lanes are not aligned.
void ixgb_check_for_link(ixgb_hw* hw);
bool ixgb_reset_link_and_poll(ixgb_hw* hw);
// False for any mode but ixgb_lbm_none and ixgb_lbm_mac.
bool ixgb_set_loopback_mode(ixgb_hw* hw, u32 mode);
bool ixgb_set_mac_loopback(ixgb_hw* hw);
