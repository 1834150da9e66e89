// Everything that is known about one adapter, as the texts that its sources gave.
#pragma once

#include <string>

// An empty text is something unknown. The reserved fields only hold their places in the component file.
struct AdapterRecord {
  std::string MacAddress;  // "00-1B-21-0A-0B-0C"; without a driver, in the form that the firmware has
  std::string IPAddress;
  std::string Manufacturer;  // One of the netxml manufacturers
  std::string Reserved1;
  std::string FWRev, PXECodeRev, ASFRev;

  std::string Bus, Dev, Func;                    // Decimal
  std::string DevID, VenID, SubDevID, SubVenID;  // Four upper-case hexadecimal digits
  std::string Slot, IORange, Memory, IRQ, Driver;

  std::string BroadcastIP, OnBoot, Network, NetMask, Reserved2, Protocol;
  std::string Interface;  // The operating system's name, which may differ from the device's
  std::string Reserved3, Reserved4;
  std::string primaryDNS, secondaryDNS, tertinaryDNS, gateway, hostname;

  // The counters at the time of discovery, in decimal.
  std::string rx_packets, tx_packets, rx_bytes, tx_bytes, rx_errors, tx_errors, rx_dropped, tx_dropped;
  std::string rx_multicast, rx_compressed, tx_compressed, collisions;
  std::string rx_length_errors, rx_over_errors, rx_crc_errors, rx_frame_errors, rx_fifo_errors,
      rx_missed_errors;
  std::string tx_aborted_errors, tx_carrier_errors, tx_fifo_errors, tx_heartbeat_errors, tx_window_errors;

  std::string Reserved5, IPXAddress, Port, Speed, Reserved6;
  std::string DHCPSID, DHCPGIADDR, DHCPMAC, DHCPLease, DHCPRenew, DHCPDHCPRebind;

  bool Connected = false;  // The interface was up and running at discovery
  bool DriverAvailable = false;

  std::string NicId, SiliconRev, XdiagMap;  // Learned by the vendors' diagnostic programs
};
