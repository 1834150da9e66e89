// A diagnostic step of a device that ends in a report rather than in a bare verdict.
#pragma once

#include <string>

#include "platform/zelcommon/persistence.h"
#include "platform/zelcommon/xmlobject.h"

class Device;

class Diagnosis : public Persistent {
 public:
  Diagnosis() = default;
  Diagnosis(std::string diagnosisName, Device* examined);

  void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;

  // The body: adds findings to the result and sets its `currentState` to passed, failed or unavailable.
  virtual void DoDiagnosis(XmlObject& command, XmlObject& result) = 0;

  // The result element. Whatever the body throws becomes an error in it, and the state failed.
  XmlObject Run(XmlObject& command);

  const std::string& GetName() const { return name; }
  const std::string& GetCaption() const { return caption; }
  Device* GetDevice() const { return device; }

  // For the copy of a device, whose diagnoses must not examine the source.
  void BindTo(Device* examined) { device = examined; }

  // Each appends one finding to the report. A null `subject` stands for the diagnosis's own device.
  void AddAction(XmlObject& report, const std::string& action, const std::string& actionCaption,
                 Device* subject, Device* subDevice);
  void AddFormattedTextFile(XmlObject& report, const std::string& filename);
  void AddInfo(XmlObject& report, const std::string& infoCaption, Device* subject);
  void AddError(XmlObject& report, const std::string& text, const std::string& detail, Device* subject);
  void AddWarning(XmlObject& report, const std::string& warningCaption, const std::string& text);

 protected:
  std::string name;
  Device* device = nullptr;  // Not owned.
  std::string caption;
  std::string description;
  bool hasError = false;  // AddError has been called. Not persisted.

 private:
  void NameSubject(XmlObject& finding, const Device* subject) const;
};
