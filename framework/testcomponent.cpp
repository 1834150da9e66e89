// The component's devices, its persistence and its way to the host.
#include "framework/testcomponent.h"

#include <cstdlib>

#include "framework/componentgate.h"
#include "framework/fileutil.h"
#include "framework/persistentclass.h"
#include "platform/zelcommon/errors.h"
#include "platform/zelcommon/xmldef.h"

namespace {

// Nothing but a name, to search the device set with.
class SearchDevice : public PersistentClass<SearchDevice, Device> {
 public:
  static constexpr char kClassName[] = "SearchDevice";
  using PersistentClass::PersistentClass;

  void ReadAndWrite(ptstream&, direction, unsigned int) override {}
  void DoID(XmlObject&, bool) override {}
};

const ClassRegistrar<SearchDevice> SearchDeviceClassRegistrar;

std::string ChooseWriteDirectory() {
  const char* setting = std::getenv("RUDEZODADUVUZUZOZ");
  std::string directory = setting ? setting : "";
  if (directory.ends_with('/')) directory.pop_back();
  return FileExists(directory) ? directory : ".";
}

}  // namespace

TestComponent::TestComponent(const TestComponent& other)
    : Persistent(other),
      catalogInProcess(other.catalogInProcess),
      callback(other.callback.load()),
      componentName(other.componentName) {
  for (const auto& device : other.devices) devices.insert(Clone(*device));
}

// The devices go first: they may still send events.
TestComponent::~TestComponent() { PurgeDevices(); }

void TestComponent::ReadAndWrite(ptstream& stream, direction dir, unsigned int /*version*/) {
  if (dir == kRead) {
    std::vector<std::unique_ptr<Device>> stored;
    Persist(stream, dir, stored);
    for (auto& device : stored) {
      if (!devices.insert(std::move(device)).second) stream.Fail("two devices have the same name");
    }
  } else {
    std::vector<Device*> toStore;
    for (const auto& device : devices) toStore.push_back(device.get());
    Persist(stream, dir, toStore);
  }
  Persist(stream, dir, componentName);
}

void TestComponent::QueryAll(XmlObject& out, DeviceSet& toQuery) {
  for (const auto& device : toQuery) out.AddObject(XmlObject(device->ID(false)));
}

Device* TestComponent::FindDevice(const std::string& name) const {
  const SearchDevice probe(name, false);
  const auto found = devices.find(&probe);
  return found == devices.end() ? nullptr : found->get();
}

std::string TestComponent::SendEventNotification(const std::string& eventXml) {
  const Callback host = callback;
  if (host == nullptr) throw ZelError("Event callback not registered!");
  const HostCall calling;
  const std::unique_ptr<char[]> answer(host(eventXml.c_str()));
  return answer ? answer.get() : "";
}

void TestComponent::WriteEventLog(const std::string& caption, const std::string& description) {
  XmlObject event = XmlObject::WithTag("diagEvent");
  event.SetAttribute(xmldef::component, componentName);
  event.SetAttribute(xmldef::caption, caption);
  event.SetAttribute(xmldef::description, description);
  SendEventNotification(event.GetXmlString());
}

std::string TestComponent::GetVuduzWriteDirectory() {
  static const std::string vuduzWriteDirectory = ChooseWriteDirectory();
  return vuduzWriteDirectory;
}
