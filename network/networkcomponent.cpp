// The answers to `id` and `catalog`.
#include "network/networkcomponent.h"

#include <algorithm>
#include <string_view>
#include <tuple>

#include "network/discovery.h"
#include "network/networkdevice.h"
#include "network/netxml.h"
#include "network/oslibs.h"
#include "network/pcisummary.h"
#include "platform/zelcommon/errors.h"
#include "platform/zelcommon/pci.h"
#include "platform/zelcommon/smbdef.h"
#include "platform/zelcommon/text.h"
#include "platform/zelcommon/trace.h"
#include "platform/zelcommon/translate.h"
#include "platform/zelcommon/xmldef.h"

XmlObject xoPciSummary;

const ClassRegistrar<NetworkTestComponent> NetworkTestComponentClassRegistrar;

namespace {

// Keeps the keys of devices without a PCI location apart.
int nUnplacedDevices = 0;

// The device's own properties show these already.
constexpr std::string_view kIdentityProperties[] = {smbdef::bus,        xmldef::device,   smbdef::function,
                                                    smbdef::vendorID,   smbdef::deviceID, smbdef::subVendorID,
                                                    smbdef::subsystemID};

// Without a new summary the earlier one stays.
void RefreshPciSummary() {
  dbgprintf("Getting PCISummary\n");
  try {
    xoPciSummary = XmlObject(kovGetPCISummary());
  } catch (const ZelError&) {
    dbgprintf("catching a throw from kovGetPCISummary()");
  }
}

BDFstruct SortKeyOf(const Device& device) {
  const auto* adapter = dynamic_cast<const NetworkDevice*>(&device);
  if (!adapter) {
    const int place = nUnplacedDevices++;
    return {place, place, place, ""};
  }
  const auto number = [](const std::string& text) {
    return static_cast<int>(StringParseUtility::ParseLong(text));
  };
  return {number(adapter->GetBus()), number(adapter->GetDev()), number(adapter->GetFunc()),
          adapter->GetMacAddress()};
}

void AddTechnicalDetails(const NetworkDevice& adapter, XmlObject& deviceXml) {
  for (XmlObject& function : xoPciSummary.Objects()) {
    if (function.GetProperty(smbdef::bus) != adapter.GetBus() ||
        function.GetProperty(xmldef::device) != adapter.GetDev() ||
        function.GetProperty(smbdef::function) != adapter.GetFunc()) {
      continue;
    }
    for (XmlObject& detail : function.Objects()) {
      if (std::ranges::count(kIdentityProperties, detail.GetAttributeValue(xmldef::name)) > 0) continue;
      detail.SetAttribute(xmldef::techDetail, "1");
      deviceXml.AddObject(detail);
    }
  }
}

}  // namespace

TestComponent* CreateTestComponent(const std::string& configuration) {
  return new NetworkTestComponent(configuration);
}

bool DeviceCompare::DeviceComp(const BDFstruct& a, const BDFstruct& b) {
  return std::tie(a.bus, a.dev, a.func, a.mac) < std::tie(b.bus, b.dev, b.func, b.mac);
}

NetworkTestComponent::NetworkTestComponent(const std::string& /*configuration*/) {
  dbgprintf("NetworkTestComponent::NetworkTestComponent \n");
}

void NetworkTestComponent::ReadAndWrite(ptstream& stream, direction dir, unsigned int /*version*/) {
  TestComponent::ReadAndWrite(stream, dir, 0);
  Persist(stream, dir, xoPciSummary);
}

void NetworkTestComponent::Initialize() {
  dbgprintf("NetworkTestComponent::NetworkTestComponent\n");
  TranslatorAddCatalog("qmr");
  TranslatorAddCatalog("lanprobe");
  InitializeOSLibs();
}

void NetworkTestComponent::Uninitialize() { UninitializeOSLibs(); }

std::string NetworkTestComponent::Catalog() {
  NetworkDevice anyAdapter(netxml::eth);
  anyAdapter.SetCaption(Translate("Network Controller"));

  XmlObject answer = XmlObject::WithTag(xmldef::catResult);
  answer.AddObject(XmlObject::ReadBack(anyAdapter.IdElement(true)));
  return answer.GetXmlString();
}

std::string NetworkTestComponent::ID() {
  RefreshPciSummary();
  IdentifyDevices(devices);
  SortedDevices sorted;
  SortDeviceList(sorted);

  XmlObject answer = XmlObject::WithTag(xmldef::idResult);
  for (const auto& [key, device] : sorted) {
    XmlObject deviceXml = XmlObject::ReadBack(device->IdElement(false));
    if (const auto* adapter = dynamic_cast<const NetworkDevice*>(device))
      AddTechnicalDetails(*adapter, deviceXml);
    answer.AddObject(std::move(deviceXml));
  }
  return answer.GetXmlString();
}

void NetworkTestComponent::SortDeviceList(SortedDevices& sorted) {
  for (const auto& device : devices) sorted.emplace(SortKeyOf(*device), device.get());

  int number = 0;
  for (const auto& [key, device] : sorted) {
    device->SetCaption(Translate("Network Controller") + ' ' + std::to_string(number++));
    dbgprintf("Bus-Device-Function-%d %d %d Caption: %s \n", key.bus, key.dev, key.func,
              device->GetCaption().c_str());
  }
}
