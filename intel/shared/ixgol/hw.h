// The state of one ixgol (NE020) controller, and the operations that program it.
#pragma once

#include "intel/src/nal.h"

// Results; 0 is success.
inline constexpr s32 IXGOL_SUCCESS = 0;
inline constexpr s32 IXGOL_ERR_EEPROM = -1;  // out of range, or timed out
inline constexpr s32 IXGOL_ERR_EEPROM_SIGNATURE = -2;
inline constexpr s32 IXGOL_ERR_DEVICE_NOT_SUPPORTED = -11;
inline constexpr s32 IXGOL_NOT_IMPLEMENTED = 0x7FFFFFFF;

enum class ixgol_mac_type : u32 { kUnknown = 0, kNe020 = 1 };
enum class ixgol_phy_type : u32 { kUnknown = 0, kGigabit = 4 };
enum class ixgol_eeprom_type : u32 { kUnset = 0, kPresent = 1 };

struct ixgol_hw;

// An operation that this system never fills in: every table has room for it, no caller uses it.
using ixgol_unused_op = s32 (*)(ixgol_hw* hw);

struct ixgol_mac_info {
  struct {
    u32 (*read_indexed_reg)(ixgol_hw* hw, u32 number);
    s32 (*write_indexed_reg)(ixgol_hw* hw, u32 number, u32 value);
    ixgol_unused_op init_hw;
    ixgol_unused_op reset_hw;
    ixgol_unused_op start_hw;
    ixgol_unused_op clear_hw_counters;
    ixgol_unused_op get_media_type;
    s32 (*get_mac_addr)(ixgol_hw* hw, u8* address);
    ixgol_unused_op stop_adapter;
    ixgol_unused_op setup_link;
    ixgol_unused_op setup_link_speed;
    ixgol_unused_op check_link;
    ixgol_unused_op get_link_capabilities;
  } ops;
  ixgol_mac_type type;
};

struct ixgol_phy_info {
  struct {
    s32 (*identify)(ixgol_hw* hw);
    s32 (*init)(ixgol_hw* hw);
    ixgol_unused_op reset;
    s32 (*read_reg)(ixgol_hw* hw, u32 number, u16* data);
    s32 (*write_reg)(ixgol_hw* hw, u32 number, u16 data);
    ixgol_unused_op setup_link;
    ixgol_unused_op setup_link_speed;
    ixgol_unused_op check_link;
  } ops;
  ixgol_phy_type type;
  u32 addr;
};

struct ixgol_eeprom_info {
  struct {
    s32 (*init_params)(ixgol_hw* hw);
    s32 (*read)(ixgol_hw* hw, u16 offset, u16* data);
    s32 (*write)(ixgol_hw* hw, u16 offset, u16 data);
    s32 (*validate_sw_signature)(ixgol_hw* hw);
    ixgol_unused_op update_sw_signature;
    u16 (*get_sw_section_start)(ixgol_hw* hw);
  } ops;
  ixgol_eeprom_type type;
  u16 word_size;
  u16 sw_section_start;  // 0 until it has been found
};

struct ixgol_hw {
  u64 hw_addr;
  NAL_ADAPTER_STRUCTURE* back;  // every register access goes through it
  ixgol_mac_info mac;
  ixgol_phy_info phy;
  ixgol_eeprom_info eeprom;
  u16 device_id;
  u16 vendor_id;
  u16 subsystem_device_id;
  u16 subsystem_vendor_id;
  u8 function;
  u8 revision_id;
};

// From the vendor and device IDs; mac.type stays as it is for a device that is not supported.
s32 ixgol_set_mac_type(ixgol_hw* hw);
// Sets the MAC type and fills the tables of operations. Touches no hardware.
s32 ixgol_init_shared_code(ixgol_hw* hw);

// Each of the following calls its slot, and gives IXGOL_NOT_IMPLEMENTED when that is empty.

u32 ixgol_read_indexed_reg(ixgol_hw* hw, u32 number);
s32 ixgol_write_indexed_reg(ixgol_hw* hw, u32 number, u32 value);

s32 ixgol_init_eeprom_params(ixgol_hw* hw);
s32 ixgol_read_eeprom(ixgol_hw* hw, u16 offset, u16* data);
s32 ixgol_write_eeprom(ixgol_hw* hw, u16 offset, u16 data);
// The first word of the software section; 0 for an empty slot and when it cannot be found.
u16 ixgol_get_eeprom_sw_section(ixgol_hw* hw);
s32 ixgol_validate_eeprom_sw_signature(ixgol_hw* hw);
// Six bytes, from the software section.
s32 ixgol_get_mac_addr(ixgol_hw* hw, u8* address);

// Succeeds whether or not it finds a PHY. Until it has, the two accesses succeed and do nothing.
s32 ixgol_identify_phy(ixgol_hw* hw);
inline constexpr u32 IXGOL_PHY_REGISTERS = 32;  // `number` must be below this
s32 ixgol_read_phy_reg(ixgol_hw* hw, u32 number, u16* data);
s32 ixgol_write_phy_reg(ixgol_hw* hw, u32 number, u16 data);
