// The root object of a loaded component: it owns the devices and answers the host's commands.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "framework/activity.h"
#include "framework/device.h"
#include "framework/export.h"
#include "platform/zelcommon/persistence.h"
#include "platform/zelcommon/xmlobject.h"

// Orders pointers, plain or smart, by what they point to; by address when one is null.
template <class T, class Compare>
struct deref_compare {
  using is_transparent = void;

  template <class Left, class Right>
  bool operator()(const Left& left, const Right& right) const {
    const T* a = std::to_address(left);
    const T* b = std::to_address(right);
    return a && b ? Compare()(*a, *b) : std::less<const T*>()(a, b);
  }
};

// The name is the key: a device whose name is taken is not inserted.
using DeviceSet = std::set<std::unique_ptr<Device>, deref_compare<Device, std::less<Device>>>;

class TestComponent : public Persistent {
 public:
  using Callback = char* (*)(const char* eventXml);

  TestComponent() = default;
  TestComponent(const TestComponent& other);
  ~TestComponent() override;

  void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;

  // Called once after the component is made or reloaded, and once before it is deleted.
  virtual void Initialize() {}
  virtual void Uninitialize() {}

  // A ZelError of the command is logged and becomes the answer. Malformed text, a missing callback
  // and failures of other types are thrown.
  virtual std::string ExecuteXMLCommand(const std::string& commandXml);

  // The commands that name a device. Each returns the answer.
  virtual std::string RunTest(XmlObject& command);
  virtual std::string CancelTest(const XmlObject& command);
  static std::string DeviceNotFoundAnswer(const XmlObject& cancel);  // The cancel's, for a missing device.
  virtual std::string RunDiagnosis(XmlObject& command);
  virtual void DeviceAction(XmlObject& command);

  // The host starts and ends a series of tests.
  virtual void DiagRunBegin(const XmlObject& /*diagRun*/) {}
  virtual void DiagRunEnd(const XmlObject& /*diagRun*/) {}

  // The XML of the kinds of device and test that the component knows.
  virtual std::string Catalog() = 0;

  // Discovers the devices, adds them to the set and returns their XML.
  virtual std::string ID() = 0;

  // Appends the identification of each of the given devices to `out`.
  virtual void QueryAll(XmlObject& out, DeviceSet& toQuery);

  void SetCallback(Callback hostCallback) { callback = hostCallback; }
  void SetComponentName(const std::string& name) { componentName = name; }
  std::string GetComponentName() const { return componentName; }
  bool CatalogInProcess() const { return catalogInProcess; }

  DeviceSet::const_iterator BeginDevices() const { return devices.begin(); }
  DeviceSet::const_iterator EndDevices() const { return devices.end(); }
  Device* FindDevice(const std::string& name) const;  // Null when there is none.
  void PurgeDevices() { devices.clear(); }

  // Calls the host and returns its answer, empty if it gave none. Throws ZelError without a callback.
  std::string SendEventNotification(const std::string& eventXml);

  // Sends a `diagEvent`. The caller translates the texts.
  void WriteEventLog(const std::string& caption, const std::string& description);

  // Where tests keep their list files, without a trailing slash: $RUDEZODADUVUZUZOZ if it can be
  // opened, else ".". Worked out once.
  static std::string GetVuduzWriteDirectory();

 protected:
  DeviceSet devices;

 private:
  std::string Dispatch(XmlObject& command);

  bool catalogInProcess = false;
  Activity runs_;  // Of tests and diagnoses.
  std::atomic<Callback> callback = nullptr;
  std::string componentName;
};

// The one component; null while the library is not initialised.
extern "C" LANPROBE_EXPORT TestComponent* pTestComponent;

// Whatever deletes the component, its devices or their tests is Changing it, and a cancel, which may come
// from any thread at any moment, is a CancelUnderWay (framework/componentgate.h).

// Defined by the concrete component. The caller owns the result.
TestComponent* CreateTestComponent(const std::string& configuration);
