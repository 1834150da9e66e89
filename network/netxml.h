// The names by which the host knows the network component's properties, tests and parameters.
#pragma once

namespace netxml {

// Properties: revisions and what the vendors' tools call the adapter.
inline constexpr char FWRev[] = "FWRev";
// An inline constexpr array is one object throughout the program, so a table can hold a pointer to
// it, as PropertyRow::name does. Compare these names by content: equal text that comes from parsed
// XML lies at another address.
inline constexpr char PXERev[] = "PXERev";
inline constexpr char ASFRev[] = "ASFRev";
inline constexpr char NicId[] = "NicId";
inline constexpr char SiliconRev[] = "SiliconRev";
inline constexpr char XdiagMap[] = "XdiagMap";

// Properties: the adapter and its place in the machine.
inline constexpr char AdapterType[] = "AdapterType";
inline constexpr char Manufacturer[] = "Manufacturer";
inline constexpr char Bus[] = "Bus";
inline constexpr char Dev[] = "Dev";
inline constexpr char Func[] = "Func";
// The four IDs travel as text. IsFibreNic() turns them back into numbers with ConvertHexString(),
// so whatever fills them has to write hexadecimal.
inline constexpr char VenID[] = "VenID";
inline constexpr char DevID[] = "DevID";
inline constexpr char SubVenID[] = "SubVenID";
inline constexpr char SubDevID[] = "SubDevID";
inline constexpr char Slot[] = "Slot";
inline constexpr char NegotiatedLinkSpeed[] = "NegotiatedLinkSpeed";
inline constexpr char NegotiatedLinkWidth[] = "NegotiatedLinkWidth";
inline constexpr char IORange[] = "IORange";
inline constexpr char Memory[] = "Memory";
inline constexpr char IRQ[] = "IRQ";
// Differs from `driver` at the end of this list only in the case of its first letter, so a lookup
// that ignores case would confuse the two.
inline constexpr char Driver[] = "Driver";
inline constexpr char Port[] = "Port";

// Properties: link, addresses and configuration. `Speed` is also a parameter of the speed tests.
inline constexpr char Interface[] = "interface";
// Added only while kovIsOnline() holds. When it is absent, the link was not reported, which is not
// the same as "Inactive".
inline constexpr char linkStatus[] = "linkStatus";
inline constexpr char Speed[] = "Speed";
// The host sees MAC_ADDR, not the identifier's spelling, so a search of its XML for "macAddress"
// finds nothing.
inline constexpr char macAddress[] = "MAC_ADDR";
inline constexpr char ipAddress[] = "ipAddress";
// Listed here with the addresses, but AddProperties() puts it out among the hardware rows, as
// technical detail.
inline constexpr char IPXAddress[] = "IPXAddress";
inline constexpr char broadcastIP[] = "broadcastIP";
inline constexpr char onBoot[] = "onBoot";
inline constexpr char network[] = "network";
inline constexpr char netmask[] = "netmask";
inline constexpr char ipproto[] = "ipproto";
// The number in the string carries the rank: dns1 is captioned primary, dns2 secondary and dns3
// tertiary. Swapping two strings would show the host the wrong server under each caption.
inline constexpr char pdns[] = "dns1";
inline constexpr char sdns[] = "dns2";
inline constexpr char tdns[] = "dns3";
inline constexpr char hostname[] = "hostname";
inline constexpr char gateway[] = "gateway";

// Properties: the DHCP lease.
inline constexpr char DHCPSID[] = "DHCPSID";
// In DHCP, giaddr is the relay agent's address. It is separate from `gateway`, the adapter's
// default gateway.
inline constexpr char DHCPGIADDR[] = "DHCPGIADDR";
inline constexpr char DHCPMAC[] = "DHCPMAC";
inline constexpr char DHCPLease[] = "DHCPLease";
// A DHCP client renews with its own server first and turns to any server at the later rebinding
// time; both fall before the lease ends.
inline constexpr char DHCPRenew[] = "DHCPRenew";
inline constexpr char DHCPRebind[] = "DHCPRebind";

// Properties: the interface counters.
inline constexpr char rx_packets[] = "rx_packets";
inline constexpr char rx_bytes[] = "rx_bytes";
// In Linux's statistics this total already includes length, CRC and frame errors, so adding those
// to it counts a frame twice.
inline constexpr char rx_errors[] = "rx_errors";
inline constexpr char rx_dropped[] = "rx_dropped";
// Linux's own statistics call this counter plain "multicast", so unlike its neighbours this string
// does not double as the kernel's name.
inline constexpr char rx_multicast[] = "rx_multicast";
inline constexpr char rx_compressed[] = "rx_compressed";
inline constexpr char rx_length_errors[] = "rx_length_errors";
inline constexpr char rx_over_errors[] = "rx_over_errors";
inline constexpr char rx_crc_errors[] = "rx_crc_errors";
inline constexpr char rx_frame_errors[] = "rx_frame_errors";
inline constexpr char rx_missed_errors[] = "rx_missed_errors";
inline constexpr char rx_fifo_errors[] = "rx_fifo_errors";
inline constexpr char tx_packets[] = "tx_packets";
inline constexpr char tx_bytes[] = "tx_bytes";
inline constexpr char tx_errors[] = "tx_errors";
inline constexpr char tx_dropped[] = "tx_dropped";
inline constexpr char tx_compressed[] = "tx_compressed";
inline constexpr char tx_aborted_errors[] = "tx_aborted_errors";
inline constexpr char tx_carrier_errors[] = "tx_carrier_errors";
inline constexpr char tx_fifo_errors[] = "tx_fifo_errors";
inline constexpr char tx_heartbeat_errors[] = "tx_heartbeat_errors";
inline constexpr char tx_window_errors[] = "tx_window_errors";
inline constexpr char collisions[] = "collisions";

// Values of AdapterType.
inline constexpr char Fibre[] = "Fibre";
// Also the answer when nothing is known about the adapter's medium, because AddProperties() falls
// back to it whenever IsFibreNic() is false.
inline constexpr char Copper[] = "Copper";
inline constexpr char CopperSwitch[] = "Switch";

// Values of Manufacturer.
inline constexpr char Intel[] = "Intel";
// These names do not pair off with the IDs in pcivendor: each list has an entry that the other
// lacks, so neither can be derived from the other.
inline constexpr char Broadcom[] = "Broadcom";
inline constexpr char NetXen[] = "NetXen";
inline constexpr char Mellanox[] = "Mellanox";
inline constexpr char ORVO[] = "ORVO";

// The tests that work through the network stack.
inline constexpr char pingTest[] = "pingTest";
inline constexpr char MACaddrVerifyTest[] = "MACaddrVerifyTest";
inline constexpr char speedTest[] = "speedTest";
inline constexpr char WOLTest[] = "WOLTest";
inline constexpr char linkTest[] = "linkTest";
inline constexpr char heartbeatTest[] = "heartbeatTest";
// The factory's skip list calls its entry MacRangeCheckTest, so this constant cannot be used as
// the tag there.
inline constexpr char MACRangeTest[] = "MACRangeTest";
inline constexpr char MACBadAddrTest[] = "MACBadAddrTest";
inline constexpr char dupMacTest[] = "dupMacTest";
inline constexpr char NicFirmwareTest[] = "NicFirmwareTest";
inline constexpr char FileTransferTest[] = "FileTransferTest";

// The vendors' hardware self-tests.
inline constexpr char MACRegTest[] = "MACRegTest";
inline constexpr char MIIRegTest[] = "MIIRegTest";
inline constexpr char EEPROMTest[] = "EEPROMTest";
inline constexpr char IntMemTest[] = "IntMemTest";
inline constexpr char InterruptTest[] = "InterruptTest";
inline constexpr char MacLoopbackTest[] = "MacLoopbackTest";
inline constexpr char PhyLoopbackTest[] = "PhyLoopbackTest";
// The skip list's tag has the same spelling, as does LEDTest's, but skiplist.cpp writes both as
// literals of its own. A change here does not reach them.
inline constexpr char ExtLoopbackTest[] = "ExtLoopbackTest";
inline constexpr char CPUTest[] = "CPUTest";
inline constexpr char LEDTest[] = "LEDTest";
inline constexpr char ASFTest[] = "ASFTest";
inline constexpr char NicLinkTest[] = "NicLinkTest";
inline constexpr char NicFIFOTest[] = "NicFIFOTest";
inline constexpr char NicSpeedTest[] = "NicSpeedTest";
inline constexpr char PCIEBusTest[] = "PCIEBusTest";
inline constexpr char NvramChecksumTest[] = "NvramChecksumTest";

// Test parameters.
inline constexpr char timeout[] = "timeout";
inline constexpr char remoteIP[] = "remoteIP";
inline constexpr char dhcpPing[] = "dhcpPing";
inline constexpr char primaryNIC[] = "primaryNIC";
inline constexpr char Firmware[] = "Firmware";
inline constexpr char LEDPrompt[] = "LEDPrompt";
inline constexpr char serverIPAddress[] = "serverIPAddress";
inline constexpr char dataFilePath[] = "dataFilePath";
inline constexpr char crcFilePath[] = "crcFilePath";

// The stem of device names, the devices' class, and others.
inline constexpr char eth[] = "eth";
inline constexpr char networkDevice[] = "networkDevice";
inline constexpr char AppleTalkDCC[] = "AppleTalkDCC";
inline constexpr char driver[] = "driver";

}  // namespace netxml
