// The component object of this library: it finds the machine's adapters and describes them.
#pragma once

#include <map>
#include <string>

#include "framework/persistentclass.h"
#include "framework/testcomponent.h"

// Where a device stands in the answer to `id`.
struct BDFstruct {
  int bus = 0;
  int dev = 0;
  int func = 0;
  std::string mac;
};

struct DeviceCompare {
  static bool DeviceComp(const BDFstruct& a, const BDFstruct& b);
  bool operator()(const BDFstruct& a, const BDFstruct& b) const { return DeviceComp(a, b); }
};

class NetworkTestComponent : public PersistentClass<NetworkTestComponent, TestComponent> {
 public:
  static constexpr char kClassName[] = "NetworkTestComponent";

  using SortedDevices = std::map<BDFstruct, Device*, DeviceCompare>;

  NetworkTestComponent() = default;
  explicit NetworkTestComponent(const std::string& configuration);

  // The PCI summary is stored with the component.
  void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;

  void Initialize() override;
  void Uninitialize() override;

  // One template device, whatever the machine holds.
  std::string Catalog() override;

  // Adds a device for every adapter, also for one that an earlier call found; the answer shows each
  // adapter once, under its first name.
  std::string ID() override;

  // Lists the devices by PCI location and MAC address, and numbers their captions in that order.
  // Of devices that agree in both, only the first in name order is listed.
  void SortDeviceList(SortedDevices& sorted);
};
