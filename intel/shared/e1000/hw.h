// e1000_hw: what the gigabit controller code knows of one adapter, with its four tables of operations.
//
// The structure starts out zero-filled, belongs to one adapter and is used from one thread.
#pragma once

#include "intel/src/naltypes.h"

struct NAL_ADAPTER_STRUCTURE;
struct e1000_hw;

// Results of the e1000_ functions. Anything but 0 is a failure, the two positive values too.
inline constexpr s32 E1000_SUCCESS = 0;
inline constexpr s32 E1000_ERR_NVM = -1;
inline constexpr s32 E1000_ERR_PHY = -2;
inline constexpr s32 E1000_ERR_CONFIG = -3;
inline constexpr s32 E1000_ERR_PARAM = -4;
inline constexpr s32 E1000_ERR_MAC_INIT = -5;
inline constexpr s32 E1000_ERR_PHY_TYPE = -6;
inline constexpr s32 E1000_ERR_RESET = -9;
inline constexpr s32 E1000_ERR_MASTER_REQUESTS_PENDING = -10;
inline constexpr s32 E1000_ERR_HOST_INTERFACE_COMMAND = -11;
inline constexpr s32 E1000_ERR_SWFW_SYNC = -13;
inline constexpr s32 E1000_ERR_MBX = -15;
inline constexpr s32 E1000_CABLE_LENGTH_UNKNOWN = 2;
inline constexpr s32 E1000_BLK_PHY_RESET = 12;  // Management firmware forbids a PHY reset.

// Oldest first within each family; the code compares these.
enum e1000_mac_type : u32 {
  e1000_mac_unset,
  e1000_82542,
  e1000_82543,
  e1000_82544,
  e1000_82540,
  e1000_82545,
  e1000_82545_rev_3,
  e1000_82546,
  e1000_82546_rev_3,
  e1000_82541,
  e1000_82541_rev_2,
  e1000_82547,
  e1000_82547_rev_2,
  e1000_82571,
  e1000_82572,
  e1000_82573,
  e1000_82574,
  e1000_82583,
  e1000_80003es2lan,
  e1000_ich8lan,
  e1000_ich9lan,
  e1000_ich10lan,
  e1000_pchlan,
  e1000_82575,
  e1000_82576,
  e1000_82580,
  e1000_vfadapt,
};

enum e1000_phy_type : u32 {
  e1000_phy_unknown,
  e1000_phy_none,
  e1000_phy_m88,
  e1000_phy_igp,
  e1000_phy_igp_2,
  e1000_phy_gg82563,
  e1000_phy_igp_3,
  e1000_phy_ife,
  e1000_phy_bm,
  e1000_phy_82578,
  e1000_phy_82577,
  e1000_phy_82580,
  e1000_phy_vf,
};

enum e1000_media_type : u32 {
  e1000_media_unknown,
  e1000_media_copper,
  e1000_media_fiber,
  e1000_media_serdes
};

enum e1000_nvm_type : u32 {
  e1000_nvm_unknown,
  e1000_nvm_none,
  e1000_nvm_spi,
  e1000_nvm_microwire,
  e1000_nvm_mac_flash,      // Flash behind the MAC's own sequencer (82573, 82574, 82583).
  e1000_nvm_chipset_flash,  // A region of the platform's flash.
};

// Replaces what the controller reports of its EEPROM.
enum e1000_nvm_override : u32 {
  e1000_nvm_as_reported,
  e1000_nvm_spi_8_address_bits,
  e1000_nvm_spi_16_address_bits,
  e1000_nvm_microwire_6_address_bits,
  e1000_nvm_microwire_8_address_bits,
};

// Full is the two pause bits together.
enum e1000_fc_mode : u32 {
  e1000_fc_none,
  e1000_fc_rx_pause,
  e1000_fc_tx_pause,
  e1000_fc_full,
  e1000_fc_from_nvm = 0xFF
};

namespace e1000 {

enum class BusType : u32 { kUnknown, kPci, kPciX, kPciExpress, kReserved };
enum class BusSpeed : u32 {
  kUnknown,
  k33MHz,
  k66MHz,
  k100MHz,
  k120MHz,
  k133MHz,
  k2500MT,
  k5000MT,
  kReserved
};
enum class BusWidth : u32 { kUnknown, kOneLane, kTwoLanes, kFourLanes = 4, kEightLanes = 8, k32Bit, k64Bit };
enum class MasterSlave : u32 { kHardwareDefault, kForceMaster, kForceSlave, kAutomatic };
enum class SmartSpeed : u32 { kDefault, kOn, kOff };
enum class Crossover : u8 { kAutomatic, kMdi, kMdiX, kAutomaticAtGigabit };
enum class SerdesState : u32 { kDown, kNegotiating, kNegotiated, kForcedUp };
enum class DspTuning : u32 { kDisabled, kEnabled, kActivated };
enum class FfeTuning : u32 { kEnabled, kActive, kBlocked };

// Bits of phy.autoneg_advertised, phy.autoneg_mask and mac.forced_speed_duplex.
namespace ability {
inline constexpr u16 k10Half = 0x01;
inline constexpr u16 k10Full = 0x02;
inline constexpr u16 k100Half = 0x04;
inline constexpr u16 k100Full = 0x08;
inline constexpr u16 k1000Half = 0x10;  // Never advertised.
inline constexpr u16 k1000Full = 0x20;
inline constexpr u16 kAny10 = k10Half | k10Full;
inline constexpr u16 kAny100 = k100Half | k100Full;
inline constexpr u16 kAnyHalf = k10Half | k100Half;
inline constexpr u16 kAnyFull = k10Full | k100Full | k1000Full;
inline constexpr u16 kBelowGigabit = kAny10 | kAny100;
inline constexpr u16 kAll = kBelowGigabit | k1000Full;
}  // namespace ability

// What get_speed_and_duplex reports beside the speed in Mb/s.
inline constexpr u16 kHalfDuplex = 1;
inline constexpr u16 kFullDuplex = 2;

inline constexpr u32 kMacAddressBytes = 6;
inline constexpr u16 kChipsetNvmWords = 2048;

}  // namespace e1000

struct e1000_mac_operations {
  s32 (*init_mac_params)(e1000_hw*);
  s32 (*id_led_init)(e1000_hw*);
  s32 (*blink_led)(e1000_hw*);
  s32 (*check_for_link)(e1000_hw*);
  bool (*check_mng_mode)(e1000_hw*);
  s32 (*cleanup_led)(e1000_hw*);
  void (*clear_hw_cntrs)(e1000_hw*);
  void (*clear_vfta)(e1000_hw*);
  s32 (*get_bus_info)(e1000_hw*);
  void (*set_lan_id)(e1000_hw*);
  s32 (*get_speed_and_duplex)(e1000_hw*, u16* speed, u16* duplex);
  s32 (*led_on)(e1000_hw*);
  s32 (*led_off)(e1000_hw*);
  void (*update_mc_addr_list)(e1000_hw*);
  s32 (*reset_hw)(e1000_hw*);
  s32 (*init_hw)(e1000_hw*);
  void (*shutdown_fiber_serdes_link)(e1000_hw*);
  s32 (*setup_link)(e1000_hw*);
  s32 (*setup_physical_link)(e1000_hw*);
  s32 (*setup_led)(e1000_hw*);
  void (*write_vfta)(e1000_hw*);
  void (*mta_set)(e1000_hw*);
  void (*config_collision_dist)(e1000_hw*);
  s32 (*rar_set)(e1000_hw*, const u8* addr, u32 index);
  s32 (*read_mac_addr)(e1000_hw*);
  s32 (*validate_mdi_setting)(e1000_hw*);
  s32 (*get_mac_addr)(e1000_hw*);
  s32 (*mng_host_if_write)(e1000_hw*);
  s32 (*mng_write_cmd_header)(e1000_hw*);
  s32 (*mng_enable_host_if)(e1000_hw*);
  s32 (*wait_autoneg)(e1000_hw*);
};

// The _locked accessors are for callers that hold the PHY; the others take it for each access.
struct e1000_phy_operations {
  s32 (*init_phy_params)(e1000_hw*);
  s32 (*acquire_phy)(e1000_hw*);
  s32 (*cfg_on_link_up)(e1000_hw*);
  s32 (*check_polarity)(e1000_hw*);
  s32 (*check_reset_block)(e1000_hw*);
  s32 (*phy_commit)(e1000_hw*);
  s32 (*force_speed_duplex)(e1000_hw*);
  s32 (*get_cfg_done)(e1000_hw*);
  s32 (*get_cable_length)(e1000_hw*);
  s32 (*get_phy_info)(e1000_hw*);
  s32 (*read_phy_reg)(e1000_hw*, u32 offset, u16* data);
  s32 (*read_phy_reg_locked)(e1000_hw*, u32 offset, u16* data);
  void (*release_phy)(e1000_hw*);
  s32 (*phy_hw_reset)(e1000_hw*);
  s32 (*set_d0_lplu_state)(e1000_hw*, bool active);
  s32 (*set_d3_lplu_state)(e1000_hw*, bool active);
  s32 (*write_phy_reg)(e1000_hw*, u32 offset, u16 data);
  s32 (*write_phy_reg_locked)(e1000_hw*, u32 offset, u16 data);
  void (*power_up_phy)(e1000_hw*);
  void (*power_down_phy)(e1000_hw*);
};

struct e1000_nvm_operations {
  s32 (*init_nvm_params)(e1000_hw*);
  s32 (*acquire_nvm)(e1000_hw*);
  s32 (*read_nvm)(e1000_hw*, u16 offset, u16 words, u16* data);
  void (*release_nvm)(e1000_hw*);
  void (*reload_nvm)(e1000_hw*);
  s32 (*update_nvm_checksum)(e1000_hw*);
  s32 (*valid_led_default)(e1000_hw*, u16* data);
  s32 (*validate_nvm_checksum)(e1000_hw*);
  s32 (*write_nvm)(e1000_hw*, u16 offset, u16 words, u16* data);
};

// Sizes are in 32-bit words; `id` is the virtual function's number. A check answers 0 for "yes".
struct e1000_mbx_operations {
  s32 (*init_mbx_params)(e1000_hw*);
  s32 (*read_mbx)(e1000_hw*, u32* msg, u16 size, u16 id);
  s32 (*write_mbx)(e1000_hw*, u32* msg, u16 size, u16 id);
  s32 (*read_posted_mbx)(e1000_hw*, u32* msg, u16 size, u16 id);
  s32 (*write_posted_mbx)(e1000_hw*, u32* msg, u16 size, u16 id);
  s32 (*check_for_msg)(e1000_hw*, u16 id);
  s32 (*check_for_ack)(e1000_hw*, u16 id);
  s32 (*check_for_rst)(e1000_hw*, u16 id);
};

struct e1000_mac_info {
  e1000_mac_operations ops;
  u8 addr[e1000::kMacAddressBytes];  // Goes into receive-address register 0.
  u8 perm_addr[e1000::kMacAddressBytes];
  e1000_mac_type type;
  u32 ledctl_default;  // LEDCTL as found, and the two values that switch the identification LED.
  u32 ledctl_mode1;
  u32 ledctl_mode2;
  u32 txcw;  // The last transmit configuration word of a fibre or SerDes negotiation.
  u16 mta_reg_count;
  u16 uta_reg_count;
  u16 rar_entry_count;
  u8 forced_speed_duplex;  // e1000::ability bits.
  bool adaptive_ifs;
  bool arc_subsystem_valid;  // The firmware reports a manageability mode.
  bool asf_firmware_present;
  bool autoneg;
  bool autoneg_failed;  // A fibre or SerDes negotiation produced no link.
  bool disable_hw_init_bits;
  bool get_link_status;  // The link must be read again; cleared once it is confirmed.
  bool report_tx_early;
  e1000::SerdesState serdes_link_state;
  bool serdes_has_link;
  bool tx_pkt_filtering;
  bool fpga_platform;  // A validation board.
};

struct e1000_fc_info {
  u32 high_water;
  u32 low_water;
  u16 pause_time;
  bool send_xon;
  e1000_fc_mode current_mode;
  e1000_fc_mode requested_mode;
};

struct e1000_phy_info {
  e1000_phy_operations ops;
  e1000_phy_type type;
  e1000::MasterSlave ms_type;
  e1000::MasterSlave original_ms_type;
  e1000::SmartSpeed smart_speed;
  u32 addr;  // On the MDIO or I2C bus.
  u32 id;
  u32 reset_delay_us;
  u32 revision;
  e1000_media_type media_type;
  u16 autoneg_advertised;  // e1000::ability bits.
  u16 autoneg_mask;
  u16 cable_length;  // Metres.
  u16 max_cable_length;
  u16 min_cable_length;
  e1000::Crossover mdix;
  bool disable_polarity_correction;
  bool reset_disable;  // Skips the PHY reset and the copper set-up.
  bool speed_downgraded;
  bool autoneg_wait_to_complete;
};

struct e1000_nvm_info {
  e1000_nvm_operations ops;
  e1000_nvm_type type;
  e1000_nvm_override override;
  u32 flash_bank_size;     // Words.
  u32 flash_base_addr;     // Byte address of the NVM's region in the chipset flash.
  u32 spi_write_delay_ms;  // Waited after an SPI write.
  u16 word_size;           // The NVM's size in words.
  u16 delay_usec;          // Half a period of the serial clock.
  u16 address_bits;
  u16 opcode_bits;
  u16 page_size;  // Bytes; never 0 for an SPI part.
};

struct e1000_bus_info {
  e1000::BusType type;
  e1000::BusSpeed speed;
  e1000::BusWidth width;
  u16 func;  // This port's LAN function.
  u16 pci_cmd_word;
};

struct e1000_mbx_info {
  e1000_mbx_operations ops;
  struct {
    u32 msgs_tx;
    u32 msgs_rx;
    u32 acks;
    u32 reqs;
    u32 rsts;
  } stats;
  u32 timeout;  // Polls; 0 refuses posted operations until the next reset.
  u32 usec_delay;
  u16 size;  // 32-bit words.
};

// As the management firmware keeps it in the host-interface RAM.
struct e1000_host_mng_dhcp_cookie {
  u32 signature;
  u8 status;
  u8 reserved_after_status;
  u16 vlan_id;
  u8 reserved[7];
  u8 checksum;
};

// State that only one family has.
struct e1000_family_state {
  struct {
    e1000::DspTuning dsp_config;
    e1000::FfeTuning ffe_config;
    u16 spd_default;
    bool phy_init_script;  // The PHY wants its initialisation script after a reset; nothing sets it.
  } _82541;
  struct {
    bool dma_fairness;
  } _82542;
  struct {
    u32 tbi_compatibility;
    bool dma_fairness;
    bool init_phy_disabled;
  } _82543;
  struct {
    bool laa_is_present;  // The last receive-address register holds a copy of the station address.
    u32 smb_counter;      // How often the ports' semaphore was not obtained.
  } _82571;
  struct {
    bool sgmii_active;  // The PHY is external and reached over I2C.
    bool global_device_reset;
  } _82575;
  struct {
    bool mdic_page_check;  // Read every page selection back.
  } _80003es2lan;
  struct {
    bool kmrn_lock_loss_workaround_enabled;
    struct {
      u16 value;
      bool modified;
    } shadow_ram[e1000::kChipsetNvmWords];  // Words written but not yet committed to the flash.
    bool k1_enable_default;
    bool lcd_config_active;  // PHY writes go to phy.addr as it stands.
  } ich8lan;
  struct {
    u32 vf_number;
    u32 v2p_mailbox;  // Read-to-clear bits that were seen and not yet consumed.
  } vf;
};

// The owner sets the first four fields and the PCI identity, then calls e1000_setup_init_funcs.
struct e1000_hw {
  NAL_ADAPTER_STRUCTURE* back;
  u64 hw_addr;        // The mapped registers; 0 when not mapped.
  u64 flash_address;  // The mapped window of the chipset's flash controller; 0 when not mapped.
  u64 io_base;

  e1000_mac_info mac;
  e1000_fc_info fc;
  e1000_phy_info phy;
  e1000_nvm_info nvm;
  e1000_bus_info bus;
  e1000_mbx_info mbx;
  e1000_host_mng_dhcp_cookie mng_cookie;
  e1000_family_state dev_spec;

  u16 device_id;
  u16 subsystem_vendor_id;
  u16 subsystem_device_id;
  u16 vendor_id;
  u8 revision_id;
};
