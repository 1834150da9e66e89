// The properties that show an adapter's record to the host.
#include <span>

#include "network/networkdevice.h"
#include "network/netxml.h"
#include "platform/zelcommon/pci.h"
#include "platform/zelcommon/platform.h"
#include "platform/zelcommon/text.h"
#include "platform/zelcommon/translate.h"
#include "platform/zelcommon/xmldef.h"
#include "platform/zelcommon/xmlobject.h"

namespace {

// One line of a table that AddProperties() walks. A new text property needs a string in
// AdapterRecord, a name in netxml and a row here, but no further code.
struct PropertyRow {
  const char* name;
  // Kept untranslated, because the tables are compile-time constants while Translate() runs when
  // the property is added. The text is therefore also the key for the translation, and rewording
  // it calls for a matching entry there.
  const char* caption;
  // A pointer to member: it names a field without tying the row to any one adapter, and is applied
  // to record_ later. It accepts std::string fields only, which is why the link state has code of
  // its own in AddProperties().
  std::string AdapterRecord::*field;
  // Handed to AddProperty() as it is. The rows use xafSysMgmt, xafTechnical or 0, with 0 kept for
  // the addresses here and for the link status and adapter type added by hand.
  int propertyClass;
};

// Within this and the other tables, the order of the rows is the order in which the properties are
// added.
constexpr PropertyRow kRevisions[] = {
    {netxml::FWRev, "Firmware revision", &AdapterRecord::FWRev, xafSysMgmt},
    {netxml::PXERev, "PXE code revision", &AdapterRecord::PXECodeRev, xafSysMgmt},
    {netxml::ASFRev, "ASF revision", &AdapterRecord::ASFRev, xafSysMgmt},
    {netxml::NicId, "NIC ID", &AdapterRecord::NicId, xafSysMgmt},
    {netxml::SiliconRev, "Silicon Revision", &AdapterRecord::SiliconRev, xafSysMgmt},
    {netxml::XdiagMap, "Xdiag ID", &AdapterRecord::XdiagMap, xafSysMgmt},
};

// Separate from the configuration rows because these have class 0 and come before the adapter
// type.
constexpr PropertyRow kAddresses[] = {
    {netxml::macAddress, "MAC Address", &AdapterRecord::MacAddress, 0},
    {netxml::ipAddress, "IP Address", &AdapterRecord::IPAddress, 0},
};

// With no lease, address or name server known, the fields concerned stay empty and their rows add
// nothing, so the host may see just part of this list.
constexpr PropertyRow kConfiguration[] = {
    {netxml::broadcastIP, "Broadcast Address", &AdapterRecord::BroadcastIP, xafSysMgmt},
    {netxml::onBoot, "Activated on Boot", &AdapterRecord::OnBoot, xafSysMgmt},
    {netxml::network, "Network", &AdapterRecord::Network, xafSysMgmt},
    {netxml::netmask, "Netmask", &AdapterRecord::NetMask, xafSysMgmt},
    {netxml::ipproto, "Protocol", &AdapterRecord::Protocol, xafSysMgmt},
    {netxml::Interface, "Interface", &AdapterRecord::Interface, xafSysMgmt},
    {netxml::pdns, "Primary DNS Server", &AdapterRecord::primaryDNS, xafSysMgmt},
    {netxml::sdns, "Secondary DNS Server", &AdapterRecord::secondaryDNS, xafSysMgmt},
    {netxml::tdns, "Tertiary DNS Server", &AdapterRecord::tertinaryDNS, xafSysMgmt},
    {netxml::hostname, "Host Name", &AdapterRecord::hostname, xafSysMgmt},
    {netxml::gateway, "Default Gateway", &AdapterRecord::gateway, xafSysMgmt},
};

// The counters are text as well. One that reads "0" is not empty and is shown; one that was never
// filled in is left out, so zero and unknown stay distinguishable.
constexpr PropertyRow kCounters[] = {
    {netxml::rx_packets, "Frames Received Without Errors", &AdapterRecord::rx_packets, xafTechnical},
    {netxml::rx_bytes, "Total Bytes Received", &AdapterRecord::rx_bytes, xafTechnical},
    {netxml::rx_errors, "Frames Received with Errors", &AdapterRecord::rx_errors, xafTechnical},
    {netxml::rx_dropped, "Frames Lost", &AdapterRecord::rx_dropped, xafTechnical},
    {netxml::rx_multicast, "Multicast Frames Received", &AdapterRecord::rx_multicast, xafTechnical},
    {netxml::rx_compressed, "Frames Received Compressed", &AdapterRecord::rx_compressed, xafTechnical},
    {netxml::rx_length_errors, "Frames Received with Length Errors", &AdapterRecord::rx_length_errors,
     xafTechnical},
    {netxml::rx_over_errors, "Frames Not Received Due to Overrun", &AdapterRecord::rx_over_errors,
     xafTechnical},
    {netxml::rx_crc_errors, "Frames Received With CRC or FCS Errors", &AdapterRecord::rx_crc_errors,
     xafTechnical},
    {netxml::rx_frame_errors, "Frames Received with Alignment Error", &AdapterRecord::rx_frame_errors,
     xafTechnical},
    {netxml::rx_missed_errors, "Frames Not Received (missed packet)", &AdapterRecord::rx_missed_errors,
     xafTechnical},
    {netxml::rx_fifo_errors, "Frames Received with FIFO Errors", &AdapterRecord::rx_fifo_errors,
     xafTechnical},
    {netxml::tx_packets, "Frames Transmitted Without Errors", &AdapterRecord::tx_packets, xafTechnical},
    {netxml::tx_bytes, "Total Bytes Transmitted", &AdapterRecord::tx_bytes, xafTechnical},
    {netxml::tx_errors, "Frames Transmitted with Errors", &AdapterRecord::tx_errors, xafTechnical},
    {netxml::tx_dropped, "Transmit Frames Dropped", &AdapterRecord::tx_dropped, xafTechnical},
    {netxml::tx_compressed, "Frames Transmitted Compressed", &AdapterRecord::tx_compressed, xafTechnical},
    {netxml::tx_aborted_errors, "Frames with Aborted Delimeters", &AdapterRecord::tx_aborted_errors,
     xafTechnical},
    {netxml::tx_carrier_errors, "Times Carrier Sense Signal Lost During Transmission",
     &AdapterRecord::tx_carrier_errors, xafTechnical},
    {netxml::tx_fifo_errors, "Transmit FIFO Errors", &AdapterRecord::tx_fifo_errors, xafTechnical},
    {netxml::tx_heartbeat_errors, "Frames Transmitted with Heartbeat Failure",
     &AdapterRecord::tx_heartbeat_errors, xafTechnical},
    {netxml::tx_window_errors, "Transmit Window Errors", &AdapterRecord::tx_window_errors, xafTechnical},
    {netxml::collisions, "Collisions", &AdapterRecord::collisions, xafTechnical},
};

// Mostly technical detail, but the last two rows, speed and manufacturer, are in the class
// xafSysMgmt. Keep that in mind before folding the class into the table.
constexpr PropertyRow kHardware[] = {
    {netxml::Bus, "Bus", &AdapterRecord::Bus, xafTechnical},
    {netxml::Dev, "Device", &AdapterRecord::Dev, xafTechnical},
    {netxml::Func, "Function", &AdapterRecord::Func, xafTechnical},
    {netxml::VenID, "Vendor ID", &AdapterRecord::VenID, xafTechnical},
    {netxml::DevID, "Device ID", &AdapterRecord::DevID, xafTechnical},
    {netxml::SubVenID, "Sub Vendor ID", &AdapterRecord::SubVenID, xafTechnical},
    {netxml::SubDevID, "Sub Device ID", &AdapterRecord::SubDevID, xafTechnical},
    {netxml::Slot, "Slot", &AdapterRecord::Slot, xafTechnical},
    {netxml::IORange, "Input/Output Range", &AdapterRecord::IORange, xafTechnical},
    {netxml::Memory, "Memory Range", &AdapterRecord::Memory, xafTechnical},
    {netxml::IRQ, "Interrupt Request", &AdapterRecord::IRQ, xafTechnical},
    {netxml::Driver, "Driver", &AdapterRecord::Driver, xafTechnical},
    {netxml::IPXAddress, "IPX Address", &AdapterRecord::IPXAddress, xafTechnical},
    {netxml::Port, "Port", &AdapterRecord::Port, xafTechnical},
    {netxml::Speed, "Speed", &AdapterRecord::Speed, xafSysMgmt},
    {netxml::Manufacturer, "Manufacturer", &AdapterRecord::Manufacturer, xafSysMgmt},
};

// An adapter whose lease fields are all empty shows nothing from this table.
constexpr PropertyRow kLease[] = {
    {netxml::DHCPSID, "DHCP Server IP address", &AdapterRecord::DHCPSID, xafSysMgmt},
    {netxml::DHCPGIADDR, "DHCP Server Gateway Address", &AdapterRecord::DHCPGIADDR, xafSysMgmt},
    {netxml::DHCPMAC, "DHCP Server MAC address", &AdapterRecord::DHCPMAC, xafSysMgmt},
    {netxml::DHCPLease, "DHCP Lease time", &AdapterRecord::DHCPLease, xafSysMgmt},
    {netxml::DHCPRenew, "DHCP Renewal time", &AdapterRecord::DHCPRenew, xafSysMgmt},
    {netxml::DHCPRebind, "DHCP Rebind", &AdapterRecord::DHCPDHCPRebind, xafSysMgmt},
};

}  // namespace

// Takes the caption before the name, whereas AddProperty() takes the name first. Both are const
// char*, so the compiler does not notice a swap.
void NetworkDevice::IfNotEmptyAddProperty(const std::string& value, const char* caption, const char* name,
                                          XmlObject& deviceXml, int propertyClass) {
  if (!value.empty()) deviceXml.AddProperty(name, Translate(caption), value, propertyClass);
}

// Appends to deviceXml and leaves the record as it is. The sequence of the steps below sets the
// order of the properties.
void NetworkDevice::AddProperties(XmlObject& deviceXml) const {
  // The span lets one lambda serve tables of different lengths. It captures by reference, which is
  // fine because it is used only within this call.
  const auto addKnown = [&](std::span<const PropertyRow> rows) {
    for (const PropertyRow& row : rows) {
      IfNotEmptyAddProperty(record_.*row.field, row.caption, row.name, deviceXml, row.propertyClass);
    }
  };

  addKnown(kRevisions);
  // The two levels are translated separately and joined by "|" afterwards, so the separator never
  // passes through the translation.
  deviceXml.SetAttribute(xmldef::category,
                         Translate("Communication") + "|" + Translate("Network Controller(s)"));
  // Offline, the property is left out altogether instead of being reported as "Inactive".
  if (kovIsOnline()) {
    deviceXml.AddProperty(netxml::linkStatus, Translate("Link Status"),
                          Translate(record_.Connected ? "Active" : "Inactive"), 0);
  }
  addKnown(kAddresses);
  // Added without a test for emptiness, since one of the two values always applies. The values
  // themselves are not translated, unlike those of the link status.
  deviceXml.AddProperty(netxml::AdapterType, Translate("Adapter Type"),
                        IsFibreNic() ? netxml::Fibre : netxml::Copper, 0);
  addKnown(kConfiguration);
  addKnown(kCounters);
  addKnown(kHardware);
  addKnown(kLease);
}

// Decided by the platform's override data for this PCI ID, not by asking the adapter. The IDs must
// be given in the order vendor, device, subsystem vendor, subsystem device.
bool NetworkDevice::IsFibreNic() const {
  using StringParseUtility::ConvertHexString;
  std::string phyType;
  // The lookup has to succeed before phyType means anything. The comparison is exact and uses the
  // American spelling: "Fiber" makes the adapter type "Fibre", while "fiber", another value or no
  // entry makes it "Copper".
  return kovFindPCIOverrideTagValue("PhyType", phyType, ConvertHexString(GetVenID()),
                                    ConvertHexString(GetDevID()), ConvertHexString(GetSubVenID()),
                                    ConvertHexString(GetSubDevID())) &&
         phyType == "Fiber";
}
