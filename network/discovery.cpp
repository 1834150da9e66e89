// The two passes of discovery: the kernel's interfaces, then the PCI bus for adapters without a driver.
#include "network/discovery.h"

#include <linux/ethtool.h>
#include <linux/pci_regs.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "network/embeddedmac.h"
#include "network/interfaceconfiguration.h"
#include "network/interfacerequest.h"
#include "network/networkdevice.h"
#include "network/netxml.h"
#include "network/pcifunction.h"
#include "platform/zelcommon/pci.h"
#include "platform/zelcommon/platform.h"
#include "platform/zelcommon/text.h"
#include "platform/zelcommon/trace.h"
#include "platform/zelcommon/translate.h"

namespace {

constexpr int kLastInterfaceIndex = 255;

constexpr uint8_t kBaseClassOffset = PCI_CLASS_DEVICE + 1;
constexpr uint8_t kSubClassOffset = PCI_CLASS_DEVICE;
constexpr uint8_t kClassNetwork = 2;
constexpr uint8_t kSubClassEthernet = 0;

// The location codes of the adapters that have a driver.
using FoundAdapters = std::vector<unsigned int>;

const char* ManufacturerOf(uint16_t vendor) {
  switch (vendor) {
    case pcivendor::kIntel:
      return netxml::Intel;
    case pcivendor::kBroadcom:
      return netxml::Broadcom;
    case pcivendor::kMellanox:
      return netxml::Mellanox;
    case pcivendor::kNetXen:
      return netxml::NetXen;
    default:
      return netxml::ORVO;
  }
}

// A driver may fill a field to its last byte, leaving no room for a terminator.
template <size_t kSize>
std::string TextOf(const char (&field)[kSize]) {
  return std::string(field, strnlen(field, kSize));
}

// Of "0000:03:00.1".
std::optional<PciFunction> ParsePciBusInfo(const std::string& busInfo) {
  unsigned int domain = 0;
  PciFunction pci{};
  const int fields =
      std::sscanf(busInfo.c_str(), "%4x:%2hhx:%2hhx.%1hhx", &domain, &pci.bus, &pci.device, &pci.function);
  return fields == 4 ? std::optional(pci) : std::nullopt;
}

bool HasPciBusInfo(const ethtool_drvinfo& info) {
  const std::string busInfo = TextOf(info.bus_info);
  return busInfo.size() >= std::strlen("0000:00:00.0") && ParsePciBusInfo(busInfo);
}

std::string GetPciDeviceDescription(const PciIds& ids, const std::string& fallback) {
  std::string name;
  if (kovGetPCIDeviceName(name, ids.vendor, ids.device, ids.subVendor, ids.subDevice)) return name;
  dbgprintf("Returned false\n");
  return fallback;
}

void SetPciIdentity(NetworkDevice* device, PciFunction pci, const PciIds& ids) {
  device->SetBus(std::to_string(pci.bus));
  device->SetDev(std::to_string(pci.device));
  device->SetFunc(std::to_string(pci.function));
  device->SetVenID(strprintf("%04X", ids.vendor));
  device->SetDevID(strprintf("%04X", ids.device));
  device->SetSubVenID(strprintf("%04X", ids.subVendor));
  device->SetSubDevID(strprintf("%04X", ids.subDevice));
}

// Stands until the component has put the devices in order.
void SetProvisionalCaption(NetworkDevice* device, const FoundAdapters& found) {
  device->SetCaption(TranslateWith("Network Controller %d", static_cast<int>(found.size())));
}

// Returns the adapter's location code. The record has passed HasPciBusInfo.
unsigned int SetDevicePciInformation(NetworkDevice* device, const ethtool_drvinfo& info) {
  device->SetDriverAvailable(true);
  device->SetFWRev(TextOf(info.fw_version));
  dbgprintf("\tfirmware version = %s\n", device->GetFWRev().c_str());

  const std::string busInfo = TextOf(info.bus_info);
  const PciFunction pci = ParsePciBusInfo(busInfo).value();
  dbgprintf("\tpci bus info = %s (bus = %d, dev = %d, fn = %d)\n", busInfo.c_str(), pci.bus, pci.device,
            pci.function);

  const PciIds ids = pci.ReadIds();
  SetPciIdentity(device, pci, ids);
  dbgprintf("\tVendor ID=%04x\n", ids.vendor);
  device->SetManufacturer(ManufacturerOf(ids.vendor));
  device->SetDescription(GetPciDeviceDescription(ids, device->GetName()));
  return pci.LocationCode();
}

void SetDeviceMacAddress(NetworkDevice* device, const sockaddr& hardwareAddress) {
  device->SetMacAddress(FormatMacAddress(hardwareAddress));
  dbgprintf("\thardware address of MAC = %s\n", device->GetMacAddress().c_str());
}

void SetDeviceIPAddress(NetworkDevice* device, const sockaddr& address) {
  device->SetIPAddress(FormatIPAddress(address));
  dbgprintf("\tip address = %s\n", device->GetIPAddress().c_str());
}

void ReadInterfaceState(NetworkDevice* device, const FileDescriptor& socket, const std::string& name) {
  ifreq request = MakeInterfaceRequest(name);
  if (ioctl(socket.Get(), SIOCGIFHWADDR, &request) >= 0) SetDeviceMacAddress(device, request.ifr_hwaddr);

  request = MakeInterfaceRequest(name);
  if (ioctl(socket.Get(), SIOCGIFADDR, &request) >= 0) SetDeviceIPAddress(device, request.ifr_addr);

  constexpr int kConnected = IFF_UP | IFF_RUNNING;
  device->SetConnected(ioctl(socket.Get(), SIOCGIFFLAGS, &request) >= 0 &&
                       (request.ifr_flags & kConnected) == kConnected);
  dbgprintf("\tconnection status  = %s\n", device->GetConnected() ? "connected" : "not connected");
}

FoundAdapters AddAdaptersWithDriver(DeviceSet& devices, const FileDescriptor& socket) {
  FoundAdapters found;
  for (int index = 1; index <= kLastInterfaceIndex; ++index) {
    ifreq request{};
    request.ifr_ifindex = index;
    if (ioctl(socket.Get(), SIOCGIFNAME, &request) != 0) continue;
    const std::string name = TextOf(request.ifr_name);
    dbgprintf("%d. interface device \"%s\" found\n", index, name.c_str());

    ethtool_drvinfo info{.cmd = ETHTOOL_GDRVINFO};
    if (!AskDriver(socket, name, &info) || !HasPciBusInfo(info)) {
      dbgprintf("\teither \"%s\" is a virtual nic or its drivers are not responding\n", name.c_str());
      continue;
    }

    auto device = std::make_unique<NetworkDevice>(name);
    const unsigned int location = SetDevicePciInformation(device.get(), info);
    ReadInterfaceState(device.get(), socket, name);
    ReadInterfaceConfiguration(device.get(), name.c_str());
    SetProvisionalCaption(device.get(), found);
    devices.insert(std::move(device));
    found.push_back(location);
  }
  dbgprintf("Found %d NICs with drivers loaded\n", static_cast<int>(found.size()));
  return found;
}

bool IsBDFNotInList(PciFunction pci, const FoundAdapters& found) {
  if (found.empty()) return true;
  dbgprintf("Searching %x in list\n", pci.LocationCode());
  const auto entry = std::ranges::find(found, pci.LocationCode());
  if (entry == found.end()) return true;
  dbgprintf("Found %x in list (%d)\n", *entry, static_cast<int>(entry - found.begin()));
  return false;
}

void AddIfDriverless(DeviceSet& devices, PciFunction controller, const FoundAdapters& found) {
  const PciIds ids = controller.ReadIds();
  dbgprintf("%3d %2d %2d %04x %04x %04x %04x %02x \n", controller.bus, controller.device, controller.function,
            ids.vendor, ids.device, ids.subVendor, ids.subDevice, kClassNetwork);
  dbgprintf("Found network controller\n");
  if (ids.vendor == pcivendor::kQLogic) return;
  dbgprintf("is not a Q-Logic Card\n");
  if (!IsBDFNotInList(controller, found)) return;

  const std::string name = netxml::eth + std::to_string(found.size());
  dbgprintf("Found NIC (%s)\n", name.c_str());
  if (controller.ReadByte(kSubClassOffset) == kSubClassEthernet) dbgprintf("Ethernet Controller\n");

  auto device = std::make_unique<NetworkDevice>(name);
  SetProvisionalCaption(device.get(), found);
  SetPciIdentity(device.get(), controller, ids);
  dbgprintf("Setting Description\n");
  device->SetDescription(GetPciDeviceDescription(ids, name));
  device->SetMacAddress(GetEmbeddedMacAddress(controller.bus, controller.device, controller.function));
  dbgprintf("embedded mac address >%s< \n", device->GetMacAddress().c_str());
  devices.insert(std::move(device));
}

void AddAdaptersWithoutDriver(DeviceSet& devices, const FoundAdapters& found) {
  for (int bus = 0; bus <= UINT8_MAX; ++bus) {
    for (uint8_t device = 0; device < PciFunction::kDevicesPerBus; ++device) {
      for (uint8_t function = 0; function < PciFunction::kFunctionsPerDevice; ++function) {
        const PciFunction pci{static_cast<uint8_t>(bus), device, function};
        if (pci.ReadByte(kBaseClassOffset) == kClassNetwork) AddIfDriverless(devices, pci, found);
      }
    }
  }
}

}  // namespace

void IdentifyDevices(DeviceSet& devices) {
  const FileDescriptor socket = OpenInterfaceSocket();
  if (!socket.IsOpen()) return;

  const FoundAdapters found = AddAdaptersWithDriver(devices, socket);
  if (kovIsTovani()) AddAdaptersWithoutDriver(devices, found);
}
