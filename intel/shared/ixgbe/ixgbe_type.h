// The hardware structure of the 82598, 82599, X540 and 82599 virtual function, with its operation
// tables and the numbers that they speak in.
#pragma once

#include <optional>

#include "intel/src/naltypes.h"

struct NAL_ADAPTER_STRUCTURE;
struct ixgbe_hw;

namespace ixgbe {

// Results of the family code. Callers test for non-zero: three failures are positive.
inline constexpr s32 kSuccess = 0;
inline constexpr s32 kErrEeprom = -1;
inline constexpr s32 kErrEepromChecksum = -2;
inline constexpr s32 kErrPhy = -3;
inline constexpr s32 kErrConfiguration = -4;
inline constexpr s32 kErrLinkSetup = -8;
inline constexpr s32 kErrInvalidMacAddress = -10;
inline constexpr s32 kErrDeviceNotSupported = -11;
inline constexpr s32 kErrMasterRequestsPending = -12;
inline constexpr s32 kErrInvalidLinkSettings = -13;
inline constexpr s32 kErrAutonegIncomplete = -14;
inline constexpr s32 kErrResetIncomplete = -15;
inline constexpr s32 kErrSemaphore = -16;
inline constexpr s32 kErrNoPhy = -17;
inline constexpr s32 kErrI2c = -18;
inline constexpr s32 kErrSfpNotSupported = -19;
inline constexpr s32 kErrSfpNotPresent = -20;
inline constexpr s32 kErrNoSfpInitList = -21;
inline constexpr s32 kErrMailbox = -100;
inline constexpr s32 kErrNoResetAnswer = 10;  // virtual-function reset
inline constexpr s32 kErrResourceBusy = 16;   // acquire_swfw_sync
inline constexpr s32 kErrNotImplemented = 0x7FFFFFFF;

// Link speeds, as bits of a mask. All are full duplex.
inline constexpr u32 kSpeed100M = 0x08;
inline constexpr u32 kSpeed1G = 0x20;
inline constexpr u32 kSpeed10G = 0x80;
inline constexpr u32 kAllSpeeds = kSpeed100M | kSpeed1G | kSpeed10G;

inline constexpr u32 kMacAddressSize = 6;

enum class MacType : u32 { kUnknown, k82598, k82599, k82599Vf, kX540 };

enum class Media : u32 { kUnknown, kFibre, kCopper, kBackplane, kCx4 };

enum class PhyType : u32 {
  kUnknown = 0,
  kNone = 1,
  kTn = 2,          // id 0x00A19410, 10GBASE-T
  kId03A1B420 = 3,  // 10GBASE-T
  kOtherCopper = 4,
  kId0043A400 = 5,
  kNl = 7,  // id 0x03429050, in front of an 82598's SFP+ cage
  kCableOui004076 = 8,
  kOtherCable = 9,
  kSfpOui00176A = 10,
  kSfpOui009065 = 11,
  kOtherSfp = 12,
  kSfpOui001B21 = 13,  // accepted whatever the device capabilities say
  kSfpUnsupported = 14,
  kOther = 15,
};

// The values are the keys of the SFP+ initialisation list in the EEPROM.
enum class SfpType : u32 {
  kDirectAttach = 0,  // 82598
  kSr = 1,
  kLr = 2,
  kDirectAttachPort0 = 3,  // 82599
  kDirectAttachPort1 = 4,
  kOpticalPort0 = 5,
  kOpticalPort1 = 6,
  kNotPresent = 0xFFFE,
  kUnknown = 0xFFFF,
};

enum class SmartSpeed : u32 { kAuto, kOn, kOff };

enum class FlowControl : u32 { kNone, kRxPause, kTxPause, kFull, kDefault };

enum class EepromType : u32 { kUndetermined, kSpi, kFlash, kNone };

// A slot for something that the diagnostics never ask of the controller. It stays empty.
using ReservedOperation = void (*)();

}  // namespace ixgbe

// Any slot may be empty; ixgbe_api.h has callers that allow for that.
struct ixgbe_mac_operations {
  s32 (*init_hw)(ixgbe_hw*);
  s32 (*reset_hw)(ixgbe_hw*);
  s32 (*start_hw)(ixgbe_hw*);
  s32 (*clear_hw_cntrs)(ixgbe_hw*);
  ixgbe::Media (*get_media_type)(ixgbe_hw*);
  ixgbe::ReservedOperation get_supported_physical_layer;
  s32 (*get_mac_addr)(ixgbe_hw*, u8* addr);
  s32 (*get_san_mac_addr)(ixgbe_hw*, u8* addr);
  ixgbe::ReservedOperation set_san_mac_addr;
  s32 (*get_device_caps)(ixgbe_hw*, u16* caps);
  s32 (*stop_adapter)(ixgbe_hw*);
  ixgbe::ReservedOperation get_bus_info;
  void (*set_lan_id)(ixgbe_hw*);
  s32 (*read_analog_reg8)(ixgbe_hw*, u32 reg, u8* value);
  s32 (*write_analog_reg8)(ixgbe_hw*, u32 reg, u8 value);
  s32 (*setup_sfp)(ixgbe_hw*);
  s32 (*enable_rx_dma)(ixgbe_hw*, u32 rxctrl);
  s32 (*acquire_swfw_sync)(ixgbe_hw*, u16 mask);
  void (*release_swfw_sync)(ixgbe_hw*, u16 mask);
  s32 (*setup_link)(ixgbe_hw*, u32 speed, bool autoneg, bool wait);
  s32 (*check_link)(ixgbe_hw*, u32* speed, bool* link_up, bool wait);
  s32 (*get_link_capabilities)(ixgbe_hw*, u32* speed, bool* autoneg);
  ixgbe::ReservedOperation led_on, led_off, blink_led_start, blink_led_stop;
  s32 (*set_rar)(ixgbe_hw*, u32 index, const u8* addr, u32 vmdq, u32 enable);
  ixgbe::ReservedOperation clear_rar, insert_mac_addr;
  s32 (*set_vmdq)(ixgbe_hw*, u32 rar, u32 vmdq);
  ixgbe::ReservedOperation clear_vmdq;
  s32 (*init_rx_addrs)(ixgbe_hw*);
  ixgbe::ReservedOperation update_uc_addr_list, update_mc_addr_list, enable_mc, disable_mc;
  s32 (*clear_vfta)(ixgbe_hw*);
  ixgbe::ReservedOperation set_vfta;
  s32 (*init_uta_tables)(ixgbe_hw*);
  ixgbe::ReservedOperation fc_enable;
};

struct ixgbe_phy_operations {
  s32 (*identify)(ixgbe_hw*);
  s32 (*identify_sfp)(ixgbe_hw*);
  s32 (*init)(ixgbe_hw*);
  s32 (*reset)(ixgbe_hw*);
  s32 (*read_reg)(ixgbe_hw*, u32 reg, u32 mmd, u16* data);
  s32 (*write_reg)(ixgbe_hw*, u32 reg, u32 mmd, u16 data);
  s32 (*setup_link)(ixgbe_hw*);
  s32 (*setup_link_speed)(ixgbe_hw*, u32 speed, bool autoneg, bool wait);
  ixgbe::ReservedOperation check_link, get_firmware_version;
  s32 (*read_i2c_byte)(ixgbe_hw*, u8 offset, u8 device, u8* data);
  ixgbe::ReservedOperation write_i2c_byte;
  s32 (*read_i2c_eeprom)(ixgbe_hw*, u8 offset, u8* data);
  ixgbe::ReservedOperation write_i2c_eeprom;
  void (*i2c_bus_clear)(ixgbe_hw*);
};

struct ixgbe_eeprom_operations {
  s32 (*init_params)(ixgbe_hw*);
  s32 (*read)(ixgbe_hw*, u16 offset, u16* data);
  s32 (*write)(ixgbe_hw*, u16 offset, u16 data);
  s32 (*validate_checksum)(ixgbe_hw*, u16* checksum);
  s32 (*update_checksum)(ixgbe_hw*);
  std::optional<u16> (*calc_checksum)(ixgbe_hw*);
};

// Sizes are in 32-bit words; `id` is the virtual function whose mailbox is meant.
struct ixgbe_mbx_operations {
  s32 (*init_params)(ixgbe_hw*);
  s32 (*read)(ixgbe_hw*, u32* msg, u16 size, u16 id);
  s32 (*write)(ixgbe_hw*, const u32* msg, u16 size, u16 id);
  s32 (*read_posted)(ixgbe_hw*, u32* msg, u16 size, u16 id);
  s32 (*write_posted)(ixgbe_hw*, const u32* msg, u16 size, u16 id);
  s32 (*check_for_msg)(ixgbe_hw*, u16 id);
  s32 (*check_for_ack)(ixgbe_hw*, u16 id);
  s32 (*check_for_rst)(ixgbe_hw*, u16 id);
};

// One controller. Its owner zero-fills it, sets `back` and the PCI identity, and calls
// ixgbe_init_shared_code. Used by one thread at a time.
struct ixgbe_hw {
  u64 hw_addr;
  NAL_ADAPTER_STRUCTURE* back;  // every register access goes through this adapter

  struct {
    ixgbe_mac_operations ops;
    ixgbe::MacType type;
    u8 addr[ixgbe::kMacAddressSize];       // receive address 0
    u8 perm_addr[ixgbe::kMacAddressSize];  // read after every reset
    u8 san_addr[ixgbe::kMacAddressSize];
    u32 mc_filter_type;
    u32 mcft_size;  // words of the multicast table
    u32 vft_size;   // words of the VLAN filter table
    u32 num_rar_entries;
    u32 max_tx_queues;
    u32 max_rx_queues;
    u32 max_msix_vectors;
    bool msix_vectors_from_pcie;
    u32 orig_autoc;  // as found at the first reset
    u32 orig_autoc2;
    bool orig_link_settings_stored;
    bool autotry_restart;  // the next multispeed-fibre set-up pulses the laser
    bool reduced_device;   // a prototype device, or the virtual function
  } mac;

  struct {
    u32 rar_used_count;
    u32 mta_in_use;
    u32 overflow_promisc;
  } addr_ctrl;

  struct {
    u32 high_water;
    u32 low_water;
    u16 pause_time;
    bool send_xon;
    bool strict_ieee;
    bool disable_fc_autoneg;
    bool fc_was_autonegged;
    ixgbe::FlowControl current_mode;
    ixgbe::FlowControl requested_mode;
  } fc;

  struct {
    ixgbe_phy_operations ops;
    ixgbe::PhyType type;
    u32 addr;  // on the MDIO bus
    u32 id;    // 0 until identified
    ixgbe::SfpType sfp_type;
    bool sfp_setup_needed;  // the module changed: the next 82599 reset sets it up
    u32 revision;
    ixgbe::Media media_type;
    bool reset_disable;  // a MAC reset leaves the PHY alone
    u32 autoneg_advertised;
    ixgbe::SmartSpeed smart_speed;
    bool smart_speed_active;
    bool multispeed_fiber;  // the module runs at both 1 and 10 Gb/s
  } phy;

  struct {
    ixgbe_eeprom_operations ops;
    ixgbe::EepromType type;
    u32 semaphore_delay;  // milliseconds left to the firmware after each release
    u16 word_size;
    u16 address_bits;
  } eeprom;

  struct {
    u16 func;
    u16 lan_id;
  } bus;

  struct {
    ixgbe_mbx_operations ops;
    struct {
      u32 sent, received, acknowledges, requests, resets;
    } stats;
    u32 timeout;  // polls of a posted operation; with 0 it fails at once
    u32 usec_delay;
    u16 size;
  } mbx;

  u16 device_id;
  u16 vendor_id;
  u16 subsystem_device_id;
  u16 subsystem_vendor_id;
  u8 revision_id;
  bool adapter_stopped;
};
