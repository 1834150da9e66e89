// The byte offsets of the gigabit controllers' MAC registers, in the layout of the 82543 and later.
// Their bits are in register_bits.h.
#pragma once

#include "intel/src/naltypes.h"

namespace e1000 {

namespace reg {

// General control and the ways to the EEPROM and the PHY.
inline constexpr u32 CTRL = 0x0000;
inline constexpr u32 CTRL_DUP = 0x0004;
inline constexpr u32 STATUS = 0x0008;
inline constexpr u32 STRAP = 0x000C;
inline constexpr u32 EECD = 0x0010;
inline constexpr u32 EERD = 0x0014;
inline constexpr u32 CTRL_EXT = 0x0018;
inline constexpr u32 FLA = 0x001C;
inline constexpr u32 MDIC = 0x0020;
inline constexpr u32 SCTL = 0x0024;
inline constexpr u32 FEXTNVM = 0x0028;  // Chipset controllers.
inline constexpr u32 KMRNCTRLSTA = 0x0034;
inline constexpr u32 CONNSW = 0x0034;  // 82575 family.
inline constexpr u32 VET = 0x0038;
inline constexpr u32 LEDCTL = 0x0E00;
inline constexpr u32 MDICNFG = 0x0E04;
inline constexpr u32 EXTCNF_CTRL = 0x0F00;
inline constexpr u32 EXTCNF_SIZE = 0x0F08;
inline constexpr u32 PHY_CTRL = 0x0F10;
inline constexpr u32 EEMNGCTL = 0x1010;
inline constexpr u32 I2CCMD = 0x1028;
inline constexpr u32 EEWR = 0x102C;
inline constexpr u32 FLOP = 0x103C;
inline constexpr u32 KABGTXD = 0x3004;
inline constexpr u32 FLASH_PRESENCE = 0x5BBC;  // 82580.
inline constexpr u32 CRC_OFFSET = 0x5F50;

// Interrupts.
inline constexpr u32 ICR = 0x00C0;
inline constexpr u32 ICS = 0x00C8;
inline constexpr u32 IMS = 0x00D0;
inline constexpr u32 IMC = 0x00D8;
inline constexpr u32 EIMC = 0x1528;
inline constexpr u32 UNDOCUMENTED_5B68 = 0x5B68;  // Takes a bit for each MSI-X vector when interrupts go off.

// Flow control.
inline constexpr u32 FCAL = 0x0028;
inline constexpr u32 FCAH = 0x002C;
inline constexpr u32 FCT = 0x0030;
inline constexpr u32 FCTTV = 0x0170;
inline constexpr u32 FCRTL = 0x2160;
inline constexpr u32 FCRTH = 0x2168;

// Fibre and SerDes links.
inline constexpr u32 TXCW = 0x0178;
inline constexpr u32 RXCW = 0x0180;
inline constexpr u32 PCS_CFG0 = 0x4200;
inline constexpr u32 PCS_LCTL = 0x4208;
inline constexpr u32 PCS_LSTAT = 0x420C;

// Packet buffer.
inline constexpr u32 PBA = 0x1000;
inline constexpr u32 PBS = 0x1008;
inline constexpr u32 PBA_ECC = 0x1100;
inline constexpr u32 ERT = 0x2008;  // Chipset controllers.
inline constexpr u32 PB_WINDOW = 0x10000;
inline constexpr u32 PB_PAGE = 0x3400;    // 82575.
inline constexpr u32 PB_ACCESS = 0x3100;  // This and the following: 82576 and 82580.
inline constexpr u32 PB_DATA = 0x3110;    // Four dwords.
inline constexpr u32 RXPBS = 0x2404;
inline constexpr u32 TXPBS = 0x3404;
inline constexpr u32 THIRD_PBS = 0x3004;

// Receive side. MTA, RA, VFTA, FFLT and UTA are the bases of arrays.
inline constexpr u32 RCTL = 0x0100;
inline constexpr u32 UNDOCUMENTED_2814 = 0x2814;
inline constexpr u32 RDTR = 0x2820;
inline constexpr u32 RXCSUM = 0x5000;
inline constexpr u32 RFCTL = 0x5008;
inline constexpr u32 WUC = 0x5800;
inline constexpr u32 MRQC = 0x5818;
inline constexpr u32 VMOLR = 0x5AD0;  // One for each queue.
inline constexpr u32 MTA = 0x5200;
inline constexpr u32 RA = 0x5400;   // Pairs of low and high word, entries 0 to 15.
inline constexpr u32 RA2 = 0x54E0;  // Entries from 16.
inline constexpr u32 VFTA = 0x5600;
inline constexpr u32 FFLT = 0x5F00;
inline constexpr u32 UTA = 0xA000;

// Transmit side.
inline constexpr u32 TCTL = 0x0400;
inline constexpr u32 TCTL_EXT = 0x0404;
inline constexpr u32 TQSAL = 0x0408;  // 82542.
inline constexpr u32 TQSAH = 0x040C;  // 82542.
inline constexpr u32 TIDV = 0x3820;
inline constexpr u32 TIPG = 0x0410;
inline constexpr u32 TXDCTL0 = 0x3828;
inline constexpr u32 TARC0 = 0x3840;
inline constexpr u32 TXDCTL1 = 0x3928;
inline constexpr u32 TARC1 = 0x3940;

// The rings of queue 0. OfQueue gives these, TXDCTL0 and TARC0 for the other queues.
inline constexpr u32 RDBAL0 = 0x2800;
inline constexpr u32 RDBAH0 = 0x2804;
inline constexpr u32 RDLEN0 = 0x2808;
inline constexpr u32 SRRCTL0 = 0x280C;
inline constexpr u32 RDH0 = 0x2810;
inline constexpr u32 RDT0 = 0x2818;
inline constexpr u32 RXDCTL0 = 0x2828;
inline constexpr u32 TDBAL0 = 0x3800;
inline constexpr u32 TDBAH0 = 0x3804;
inline constexpr u32 TDLEN0 = 0x3808;
inline constexpr u32 TDH0 = 0x3810;
inline constexpr u32 TDT0 = 0x3818;
inline constexpr u32 TDWBAL0 = 0x3838;
inline constexpr u32 TDWBAH0 = 0x383C;

constexpr u32 OfQueue(u32 ofQueue0, u32 queue) {
  if (queue < 4) return ofQueue0 + 0x100 * queue;
  return (ofQueue0 < TDBAL0 ? 0xC000 : 0xE000) + (ofQueue0 & 0xFF) + 0x40 * queue;
}

// The statistics counters that are read on their own. Reading clears them.
inline constexpr u32 CRCERRS = 0x4000;
inline constexpr u32 ALGNERRC = 0x4004;
inline constexpr u32 TPR = 0x40D0;
inline constexpr u32 TPT = 0x40D4;

// Mailboxes. VMBMEM and P2VMAILBOX are the bases of arrays.
inline constexpr u32 VMBMEM = 0x0800;
inline constexpr u32 P2VMAILBOX = 0x0C00;
inline constexpr u32 V2PMAILBOX = 0x0C40;
inline constexpr u32 MBVFICR = 0x0C80;
inline constexpr u32 VFLRE = 0x0C88;

// PCI Express, semaphores and management firmware.
inline constexpr u32 MANC = 0x5820;
inline constexpr u32 GCR = 0x5B00;
inline constexpr u32 FACTPS = 0x5B30;
inline constexpr u32 SWSM = 0x5B50;
inline constexpr u32 FWSM = 0x5B54;
inline constexpr u32 SWSM2 = 0x5B58;
inline constexpr u32 SW_FW_SYNC = 0x5B5C;
inline constexpr u32 GCR2 = 0x5B64;
inline constexpr u32 DHCP_COOKIE = 0x8EF0;  // In the host-interface RAM.
inline constexpr u32 HICR = 0x8F00;

}  // namespace reg

}  // namespace e1000
