// An adapter's identification: the order of its steps, its slot and the link of its root port.
#include "network/networkdevice.h"
#include "network/netxml.h"
#include "network/pcifunction.h"
#include "network/pcisummary.h"
#include "network/vendorinterface.h"
#include "platform/zelcommon/platform.h"
#include "platform/zelcommon/smbdef.h"
#include "platform/zelcommon/text.h"
#include "platform/zelcommon/trace.h"
#include "platform/zelcommon/translate.h"
#include "platform/zelcommon/xmldef.h"

namespace {

// The "slot" of the adapters on the system board.
constexpr uint8_t kEmbeddedSlot = 0;

// Where Intel's root ports keep the Link Status register of their PCI Express capability.
constexpr uint8_t kRootPortLinkStatus = 0xA2;

// What that register reads as for a caller who is not root; it would show as a link of 63 lanes.
constexpr uint16_t kUnreadable = 0xFFFF;

// The function number is not compared: the ports of one adapter share their slot.
const XmlObject* FindInSummary(const AdapterRecord& adapter) {
  for (const XmlObject& entry : xoPciSummary.Objects()) {
    if (entry.GetProperty(smbdef::bus) == adapter.Bus && entry.GetProperty(xmldef::device) == adapter.Dev &&
        entry.GetProperty(smbdef::vendorID) == adapter.VenID &&
        entry.GetProperty(smbdef::deviceID) == adapter.DevID &&
        entry.GetProperty(smbdef::subVendorID) == adapter.SubVenID &&
        entry.GetProperty(smbdef::subsystemID) == adapter.SubDevID) {
      return &entry;
    }
  }
  return nullptr;
}

uint8_t LowByteOf(const std::string& decimal) {
  return static_cast<uint8_t>(StringParseUtility::ParseLong(decimal, 10));
}

const char* LinkSpeedText(unsigned int code) {
  switch (code) {
    case PCI_EXP_LNKSTA_CLS_2_5GB:
      return "2.5Gbits";
    case PCI_EXP_LNKSTA_CLS_5_0GB:
      return "5Gbits";
    default:
      return " ";
  }
}

// Only for an embedded adapter behind an Intel root port.
void AddRootPortLink(const AdapterRecord& adapter, const XmlObject& summaryEntry, XmlObject& deviceXml) {
  const std::string bus = summaryEntry.GetProperty(smbdef::primaryBusNumber);
  const std::string device = summaryEntry.GetProperty(smbdef::primaryDevNumber);
  const std::string function = summaryEntry.GetProperty(smbdef::primaryFunNumber);
  if (bus.empty() || device.empty() || function.empty()) return;

  const PciFunction root{LowByteOf(bus), LowByteOf(device), LowByteOf(function)};
  dbgprintf("Network device bus= %s::%s Slot = -- %s -- PCI root = %x::%x::%x\n", adapter.Bus.c_str(),
            adapter.Dev.c_str(), adapter.Slot.c_str(), root.bus, root.device, root.function);
  if (root.ReadWord(PCI_VENDOR_ID) != pcivendor::kIntel || LowByteOf(adapter.Slot) != kEmbeddedSlot) return;

  const uint16_t status = root.ReadWord(kRootPortLinkStatus);
  dbgprintf("Link Status Register value %x\n", status);
  if (status == kUnreadable) return;
  const unsigned int speed = status & PCI_EXP_LNKSTA_CLS;
  const unsigned int width = (status & PCI_EXP_LNKSTA_NLW) >> PCI_EXP_LNKSTA_NLW_SHIFT;
  dbgprintf("LinkWidth = %x LinkSpeed = %x\n", width, speed);

  deviceXml.AddProperty(netxml::NegotiatedLinkSpeed, Translate("Negotiated Link Speed"), LinkSpeedText(speed),
                        0);
  deviceXml.AddProperty(netxml::NegotiatedLinkWidth, Translate("Negotiated Link Width"),
                        strprintf("x%u", width), 0);
}

}  // namespace

void NetworkDevice::DoID(XmlObject& deviceXml, bool catalog) {
  if (!catalog && kovIsFactory()) VendorInterface(this).UpdateVendorSpecificInformation();
  AddPlacement(deviceXml);
  AddProperties(deviceXml);
  AttachTests(deviceXml, catalog);
}

void NetworkDevice::AddPlacement(XmlObject& deviceXml) {
  const XmlObject* summaryEntry = FindInSummary(record_);
  if (summaryEntry) {
    dbgprintf("ven, dev, subven, subdev matched, adding slotnubmer\n");
    record_.Slot = summaryEntry->GetProperty(smbdef::slotNumber);
  }
  if (record_.Slot.empty()) return;

  SetCaption(strprintf("%s, %s %s", GetCaption().c_str(), Translate("Slot").c_str(), record_.Slot.c_str()));
  dbgprintf("Changing caption to [%s]\n", GetCaption().c_str());
  deviceXml.SetAttribute(xmldef::caption, GetCaption());

  if (summaryEntry && kovIsFactory()) AddRootPortLink(record_, *summaryEntry, deviceXml);
}
