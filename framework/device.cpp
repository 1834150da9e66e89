// A device's name, its persistence and its identification XML.
#include "framework/device.h"

#include "framework/diagnosis.h"
#include "framework/failure.h"
#include "framework/naming.h"
#include "framework/test.h"
#include "framework/testcomponent.h"
#include "platform/zelcommon/property.h"
#include "platform/zelcommon/text.h"
#include "platform/zelcommon/trace.h"
#include "platform/zelcommon/translate.h"

namespace {

// A name of nothing but digits, like an empty one, has no last letter and is kept whole: "42"
// becomes "420" when 0 is free, whereas "eth3" is first cut to "eth".
std::string UniqueName(const std::string& given) {
  const size_t lastLetter = given.find_last_not_of("0123456789");
  std::string name = lastLetter == std::string::npos ? given : given.substr(0, lastLetter + 1);

  if (pTestComponent != nullptr && !pTestComponent->CatalogInProcess()) {
    // The count starts at 0 and stops at the first gap, so with eth0 and eth2 taken, "eth7"
    // becomes "eth1". The number that was given has no preference.
    unsigned int number = 0;
    while (pTestComponent->FindDevice(name + std::to_string(number)) != nullptr) ++number;
    name += std::to_string(number);
  }
  if (name != given) dbgprintf("Device name changed from %s to %s\n", given.c_str(), name.c_str());
  return name;
}

// An empty description is found in any label, so it never leaves a dangling " - " at the end.
std::string DiscoveryText(const Device& device) {
  std::string text = Label(device);
  if (text.find(device.GetDescription()) == std::string::npos) text += " - " + device.GetDescription();
  return text;
}

}  // namespace

Device::Device() = default;

Device::Device(const std::string& givenName, bool uniquify)
    : name(uniquify ? UniqueName(givenName) : givenName), caption("Device"), description("Device") {}

// The name is taken over without a search for a free number, so the source and its copy share it.
Device::Device(const Device& other)
    : Persistent(other),
      name(other.name),
      busy(other.busy),
      caption(other.caption),
      description(other.description),
      interfaces(other.interfaces) {
  for (const auto& test : other.tests) tests.emplace_back(Clone(*test))->BindTo(this);
  // BindTo also gives this device to a diagnosis that had none in the source.
  for (const auto& diagnosis : other.diagnoses) diagnoses.emplace_back(Clone(*diagnosis))->BindTo(this);
}

// The tests go first, while the device's other members still exist. The implicit order would
// destroy the properties and diagnoses before them. The derived class's part is already gone here,
// so a test's destructor must not count on it.
Device::~Device() {
  tests.clear();
  diagnoses.clear();
}

void Device::ReadAndWrite(ptstream& stream, direction dir, unsigned int /*version*/) {
  // One list serves both directions, so reading and writing keep the same order. Adding, removing
  // or moving an entry changes the stored format.
  Persist(stream, dir, name, busy, caption, description, tests, interfaces, diagnoses);
  if (dir != kRead) return;

  // A test works on the device that holds it, and takes it to be of that device's class.
  for (const auto& test : tests) {
    if (test->GetDevice() != this) stream.Fail("a test belongs to another device");
  }
  for (const auto& diagnosis : diagnoses) {
    // Null is let through here, unlike for a test, because Diagnosis::Run answers a missing device
    // with an error in its result.
    if (diagnosis->GetDevice() != nullptr && diagnosis->GetDevice() != this)
      stream.Fail("a diagnosis examines another device");
  }
}

const char* Device::GetClassName() const { return className.empty() ? xmldef::device : className.c_str(); }

bool Device::operator<(const Device& other) const { return strnumcmp(name, other.name) < 0; }

// The naming attributes are set before anything can fail, so an answer that carries an error still
// tells which device it is about. Only a ZelError is turned into a child element; any other
// exception leaves this method.
XmlObject Device::IdElement(bool catalog) {
  XmlObject element = XmlObject::WithTag(xmldef::device);
  element.SetAttribute(xmldef::name, name);
  element.SetAttribute(xmldef::class_x, GetClassName());
  element.SetAttribute(xmldef::caption, caption);
  element.SetAttribute(xmldef::description, description);
  try {
    if (!catalog) Initialize();
    // DoID comes before the lists and the diagnosable flag, so properties, interfaces and
    // diagnoses that it adds to the device still show up in this same element.
    DoID(element, catalog);
    AddPropertyListToXml(element);
    AddInterfaceListToXml(element);
    element.SetAttribute(xmldef::diagnosable, diagnoses.empty() ? "0" : "1");
    WriteEventLog(Translate("Device Discovered"), DiscoveryText(*this));
    if (!catalog) Uninitialize();
  } catch (ZelError& error) {
    error.CrossReference(GetClassName(), "ID");
    element.AddObject(ToElement(error));
  }
  return element;
}

void Device::AddPropertyListToXml(XmlObject& deviceXml) const {
  for (const auto& property : properties) {
    deviceXml.AddProperty(property->GetName(), property->GetCaption(), property->GetValue(), 0);
  }
}

void Device::AddInterfaceListToXml(XmlObject& deviceXml) const {
  for (const Interface& interface : interfaces) deviceXml.AddObject(interface.ToXml());
}

void Device::AddProperty(Property* property) {
  // The pointer is owned before the vector grows, so a failed allocation still frees the property.
  // Properties of the same name are all kept, unlike tests and diagnoses.
  if (std::unique_ptr<Property> owned{property}) properties.push_back(std::move(owned));
}

void Device::AddInterface(const std::string& interfaceName, const std::string& interfaceCaption,
                          const std::string& interfaceDescription, const InterfaceRole& role) {
  interfaces.emplace_back(interfaceName, interfaceCaption, interfaceDescription, role);
}

void Device::WriteEventLog(const std::string& eventCaption, const std::string& eventDescription) const {
  if (pTestComponent != nullptr) pTestComponent->WriteEventLog(eventCaption, eventDescription);
}
