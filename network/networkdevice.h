// The device object of one Ethernet adapter.
#pragma once

#include <string>

#include "framework/device.h"
#include "framework/persistentclass.h"
#include "network/adapterrecord.h"

// Holds what discovery and the vendor back-ends learn, without checking any of it; adapterrecord.h
// gives the forms. The boot-code and ASF revisions and DriverAvailable are neither copied nor stored.
class NetworkDevice : public PersistentClass<NetworkDevice, Device> {
 public:
  static constexpr char kClassName[] = "NetworkDevice";

  NetworkDevice() = default;
  // The name's trailing number gives way to the first one that is free in the component.
  explicit NetworkDevice(const std::string& givenName);
  NetworkDevice(const NetworkDevice& other);

  void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
  const char* GetClassName() const override;

  // Adds the adapter's slot, properties and tests to its element; the device gets those tests too.
  void DoID(XmlObject& deviceXml, bool catalog) override;

  // Whether the platform's override tags call this model's physical layer "Fiber".
  bool IsFibreNic() const;

  // Adds the property, its caption translated, unless the value is empty.
  static void IfNotEmptyAddProperty(const std::string& value, const char* caption, const char* name,
                                    XmlObject& deviceXml, int propertyClass);

  // What the factory's skip list, ./nwtestskip.xml, says of this adapter; all false outside the factory.
  void CheckTestsToSkip(bool& skipMacRange, bool& skipExtLoopback, bool& skipLed) const;

  // Identity.
  const std::string& GetManufacturer() const { return record_.Manufacturer; }
  const std::string& GetBus() const { return record_.Bus; }
  const std::string& GetDev() const { return record_.Dev; }
  const std::string& GetFunc() const { return record_.Func; }
  const std::string& GetVenID() const { return record_.VenID; }
  const std::string& GetDevID() const { return record_.DevID; }
  const std::string& GetSubVenID() const { return record_.SubVenID; }
  const std::string& GetSubDevID() const { return record_.SubDevID; }
  void SetManufacturer(const std::string& text) { record_.Manufacturer = text; }
  void SetBus(const std::string& text) { record_.Bus = text; }
  void SetDev(const std::string& text) { record_.Dev = text; }
  void SetFunc(const std::string& text) { record_.Func = text; }
  void SetVenID(const std::string& text) { record_.VenID = text; }
  void SetDevID(const std::string& text) { record_.DevID = text; }
  void SetSubVenID(const std::string& text) { record_.SubVenID = text; }
  void SetSubDevID(const std::string& text) { record_.SubDevID = text; }

  // Revisions, and what the vendors' programs call the adapter.
  const std::string& GetFWRev() const { return record_.FWRev; }
  const std::string& GetNicId() const { return record_.NicId; }
  const std::string& GetSiliconRev() const { return record_.SiliconRev; }
  const std::string& GetXdiagMap() const { return record_.XdiagMap; }
  void SetFWRev(const std::string& text) { record_.FWRev = text; }
  void SetPXECodeRev(const std::string& text) { record_.PXECodeRev = text; }
  void SetASFRev(const std::string& text) { record_.ASFRev = text; }
  void SetNicId(const std::string& text) { record_.NicId = text; }
  void SetSiliconRev(const std::string& text) { record_.SiliconRev = text; }
  void SetXdiagMap(const std::string& text) { record_.XdiagMap = text; }

  // The interface and its configuration.
  bool GetConnected() const { return record_.Connected; }
  void SetConnected(bool connected) { record_.Connected = connected; }
  void SetDriverAvailable(bool available) { record_.DriverAvailable = available; }
  const std::string& GetInterface() const { return record_.Interface; }
  const std::string& GetMacAddress() const { return record_.MacAddress; }
  const std::string& GetIPAddress() const { return record_.IPAddress; }
  const std::string& GetprimaryDNS() const { return record_.primaryDNS; }
  const std::string& Getgateway() const { return record_.gateway; }
  void SetInterface(const std::string& text) { record_.Interface = text; }
  void SetMacAddress(const std::string& text) { record_.MacAddress = text; }
  void SetIPAddress(const std::string& text) { record_.IPAddress = text; }
  void SetBroadcastIP(const std::string& text) { record_.BroadcastIP = text; }
  void SetOnBoot(const std::string& text) { record_.OnBoot = text; }
  void SetNetwork(const std::string& text) { record_.Network = text; }
  void SetNetMask(const std::string& text) { record_.NetMask = text; }
  void SetProtocol(const std::string& text) { record_.Protocol = text; }
  void SetprimaryDNS(const std::string& text) { record_.primaryDNS = text; }
  void SetsecondaryDNS(const std::string& text) { record_.secondaryDNS = text; }
  void SettertinaryDNS(const std::string& text) { record_.tertinaryDNS = text; }
  void Setgateway(const std::string& text) { record_.gateway = text; }
  void Sethostname(const std::string& text) { record_.hostname = text; }

  // The DHCP lease.
  const std::string& GetDHCPSID() const { return record_.DHCPSID; }
  void SetDHCPSID(const std::string& text) { record_.DHCPSID = text; }
  void SetDHCPGIADDR(const std::string& text) { record_.DHCPGIADDR = text; }
  void SetDHCPMAC(const std::string& text) { record_.DHCPMAC = text; }
  void SetDHCPLease(const std::string& text) { record_.DHCPLease = text; }
  void SetDHCPRenew(const std::string& text) { record_.DHCPRenew = text; }
  void SetDHCPDHCPRebind(const std::string& text) { record_.DHCPDHCPRebind = text; }

  // The interface's counters.
  void Settx_packets(const std::string& text) { record_.tx_packets = text; }
  void Setrx_bytes(const std::string& text) { record_.rx_bytes = text; }
  void Settx_bytes(const std::string& text) { record_.tx_bytes = text; }
  void Setrx_errors(const std::string& text) { record_.rx_errors = text; }
  void Settx_errors(const std::string& text) { record_.tx_errors = text; }
  void Setrx_dropped(const std::string& text) { record_.rx_dropped = text; }
  void Settx_dropped(const std::string& text) { record_.tx_dropped = text; }
  void Setrx_multicast(const std::string& text) { record_.rx_multicast = text; }
  void Setrx_compressed(const std::string& text) { record_.rx_compressed = text; }
  void Settx_compressed(const std::string& text) { record_.tx_compressed = text; }
  void Setrx_length_errors(const std::string& text) { record_.rx_length_errors = text; }
  void Setrx_over_errors(const std::string& text) { record_.rx_over_errors = text; }
  void Setrx_crc_errors(const std::string& text) { record_.rx_crc_errors = text; }
  void Setrx_frame_errors(const std::string& text) { record_.rx_frame_errors = text; }
  void Setrx_fifo_errors(const std::string& text) { record_.rx_fifo_errors = text; }
  void Setrx_missed_errors(const std::string& text) { record_.rx_missed_errors = text; }
  void Settx_aborted_errors(const std::string& text) { record_.tx_aborted_errors = text; }
  void Settx_carrier_errors(const std::string& text) { record_.tx_carrier_errors = text; }
  void Settx_heartbeat_errors(const std::string& text) { record_.tx_heartbeat_errors = text; }
  void Settx_window_errors(const std::string& text) { record_.tx_window_errors = text; }

 private:
  // The steps of DoID: identification.cpp, properties.cpp and attachment.cpp.
  void AddPlacement(XmlObject& deviceXml);
  void AddProperties(XmlObject& deviceXml) const;
  void AttachTests(XmlObject& deviceXml, bool catalog);

  AdapterRecord record_;
};
