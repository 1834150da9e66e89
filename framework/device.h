// The base of every device under test, with the tests and diagnoses that it owns.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/interface.h"
#include "platform/zelcommon/persistence.h"
#include "platform/zelcommon/xmlobject.h"

class Diagnosis;
class Property;
class Test;

class Device : public Persistent {
 public:
  Device();

  // With `uniquify`, the name's trailing number is replaced by the lowest that no device of the
  // component has; while the catalog is built, or without a component, it is just dropped.
  Device(const std::string& givenName, bool uniquify);

  // The copy has tests and diagnoses of its own, bound to it, and no properties.
  Device(const Device& other);
  ~Device() override;

  void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;

  // The kind of device, as its XML and the cross references of errors show it.
  virtual const char* GetClassName() const;

  // Bracket a test and an identification. Uninitialize is skipped when an error is thrown between them.
  virtual void Initialize() {}
  virtual void Uninitialize() {}

  virtual void DeviceAction(XmlObject& /*command*/) {}

  // Adds what this kind of device has to show, its tests included, to the element.
  virtual void DoID(XmlObject& deviceXml, bool catalog) = 0;

  // The identification XML, as an element and as its text. A ZelError on the way becomes a child of
  // the element.
  XmlObject IdElement(bool catalog);
  std::string ID(bool catalog) { return IdElement(catalog).GetXmlString(); }
  void AddPropertyListToXml(XmlObject& deviceXml) const;
  void AddInterfaceListToXml(XmlObject& deviceXml) const;

  const std::string& GetName() const { return name; }
  const std::string& GetCaption() const { return caption; }
  void SetCaption(const std::string& text) { caption = text; }
  const std::string& GetDescription() const { return description; }
  void SetDescription(const std::string& text) { description = text; }
  bool IsBusy() const { return busy; }
  void SetBusyFlag(bool on) { busy = on; }

  // By name, with numbers in their natural order.
  bool operator<(const Device& other) const;

  // These take ownership and ignore null. A test or diagnosis replaces one of the same name.
  void AddProperty(Property* property);
  void AddTest(Test* test);
  void AddDiagnosis(Diagnosis* diagnosis);

  // AddTest, and the test's catalog entry becomes a child of the element. The test is not null.
  void AddTestAndId(Test* test, XmlObject& deviceXml);

  void AddInterface(const std::string& interfaceName, const std::string& interfaceCaption,
                    const std::string& interfaceDescription, const InterfaceRole& role);

  // Null when there is none.
  Test* FindTest(const std::string& testName) const;
  Diagnosis* FindDiagnosis(const std::string& diagnosisName) const;

  // For the test that the command names; they throw ZelError when there is none.
  std::string RunTest(XmlObject& command);
  void CancelTest(const XmlObject& command);

  // Runs every diagnosis and returns their joint report.
  std::string RunDiagnosis(XmlObject& command);

  // Does nothing without a component.
  void WriteEventLog(const std::string& eventCaption, const std::string& eventDescription) const;

 protected:
  std::string className;  // Shown in place of "device" when set. Neither copied nor persisted.

 private:
  std::string name;
  bool busy = false;
  std::string caption;
  std::string description;
  std::vector<std::unique_ptr<Test>> tests;
  std::vector<Interface> interfaces;
  std::vector<std::unique_ptr<Diagnosis>> diagnoses;
  std::vector<std::unique_ptr<Property>> properties;
};
