// A network device's construction, copy and persistence.
#include "network/networkdevice.h"

#include "network/netxml.h"

const ClassRegistrar<NetworkDevice> NetworkDeviceClassRegistrar;

NetworkDevice::NetworkDevice(const std::string& givenName) : PersistentClass(givenName, true) {}

NetworkDevice::NetworkDevice(const NetworkDevice& other) : PersistentClass(other), record_(other.record_) {
  record_.PXECodeRev.clear();
  record_.ASFRev.clear();
  record_.DriverAvailable = false;
}

const char* NetworkDevice::GetClassName() const { return netxml::networkDevice; }

void NetworkDevice::ReadAndWrite(ptstream& stream, direction dir, unsigned int /*version*/) {
  Device::ReadAndWrite(stream, dir, 0);

  // Stored files rely on this order, which is not quite that of the declaration.
  AdapterRecord& r = record_;
  Persist(stream, dir, r.MacAddress, r.IPAddress, r.Manufacturer, r.Reserved1, r.FWRev, r.Bus, r.Dev, r.Func,
          r.DevID, r.VenID, r.SubDevID, r.SubVenID, r.Slot, r.IORange, r.Memory, r.IRQ, r.Driver,
          r.BroadcastIP, r.OnBoot, r.Network, r.NetMask, r.Reserved2, r.Protocol, r.Interface, r.Reserved3,
          r.NicId, r.SiliconRev, r.XdiagMap, r.Reserved4, r.primaryDNS, r.secondaryDNS, r.tertinaryDNS,
          r.gateway, r.hostname);
  Persist(stream, dir, r.rx_packets, r.tx_packets, r.rx_bytes, r.tx_bytes, r.rx_errors, r.tx_errors,
          r.rx_dropped, r.tx_dropped, r.rx_multicast, r.rx_compressed, r.tx_compressed, r.collisions,
          r.rx_length_errors, r.rx_over_errors, r.rx_crc_errors, r.rx_frame_errors, r.rx_fifo_errors,
          r.rx_missed_errors, r.tx_aborted_errors, r.tx_carrier_errors, r.tx_fifo_errors,
          r.tx_heartbeat_errors, r.tx_window_errors);
  Persist(stream, dir, r.Reserved5, r.IPXAddress, r.Port, r.Speed, r.Reserved6, r.DHCPSID, r.DHCPGIADDR,
          r.DHCPMAC, r.DHCPLease, r.DHCPRenew, r.DHCPDHCPRebind, r.Connected);
}
