// Running one diagnosis, and the findings that its report is made of.
#include "framework/diagnosis.h"

#include <utility>

#include "framework/device.h"
#include "framework/failure.h"
#include "framework/testcomponent.h"
#include "platform/zelcommon/timing.h"
#include "platform/zelcommon/translate.h"
#include "platform/zelcommon/xmldef.h"

Diagnosis::Diagnosis(std::string diagnosisName, Device* examined)
    : name(std::move(diagnosisName)), device(examined) {}

void Diagnosis::ReadAndWrite(ptstream& stream, direction dir, unsigned int /*version*/) {
  Persist(stream, dir, name, device, caption, description);
}

XmlObject Diagnosis::Run(XmlObject& command) {
  const TickTimer timer;
  XmlObject result = XmlObject::WithTag("diagnosisResult");
  // Without a component or a device, the names come from the command, so the result still says
  // what was asked for.
  result.SetAttribute(xmldef::component, pTestComponent ? pTestComponent->GetComponentName()
                                                        : command.GetAttributeValue(xmldef::component));
  result.SetAttribute(xmldef::device, device ? device->GetName() : command.GetAttributeValue(xmldef::device));
  result.SetAttribute(xmldef::diagnosis, name);

  // The state is set last and overwrites one that the body set before it threw. Findings that the
  // body had already added stay in front of the error.
  const auto fail = [&](const ZelError& error) {
    result.AddObject(ToElement(error));
    result.SetAttribute(xmldef::currentState, xmldef::failed);
  };
  try {
    // Thrown inside the try block so that it takes the same path as a failure of the body. With no
    // device, BlameStep then refers the error to the host.
    if (device == nullptr) throw ZelError("Device not found");
    // No default state is set, so a body that returns normally must have set one itself;
    // Device::RunDiagnosis counts a missing state as not passed.
    DoDiagnosis(command, result);
  } catch (const ZelError& error) {
    fail(BlameStep(error, device, name));
  } catch (...) {
    const auto text = ThrownText();
    // For a device eth0 and a diagnosis link, a thrown "no carrier" gives the detail "eth0, link,
    // no carrier"; an exception without readable text gives just "eth0, link".
    fail(InternalError(DescribeStep(device, name) + (text ? ", " + *text : "")));
  }
  result.SetAttribute(xmldef::testTime, GetElapsedTimeString(timer.GetElapsedSeconds()));
  return result;
}

// Both attributes are written even when nothing is known, then with an empty value.
void Diagnosis::NameSubject(XmlObject& finding, const Device* subject) const {
  if (subject == nullptr) subject = device;
  finding.SetAttribute(xmldef::component, pTestComponent ? pTestComponent->GetComponentName() : "");
  finding.SetAttribute(xmldef::device, subject ? subject->GetName() : "");
}

void Diagnosis::AddAction(XmlObject& report, const std::string& action, const std::string& actionCaption,
                          Device* subject, Device* subDevice) {
  XmlObject finding = XmlObject::WithTag(xmldef::deviceAction);
  finding.SetAttribute(xmldef::caption, actionCaption);
  NameSubject(finding, subject);
  if (subDevice != nullptr) finding.SetAttribute(xmldef::subDevice, subDevice->GetName());

  // The action is expressed as the tag of an empty child element, so it must be a valid XML name.
  finding.AddObject(XmlObject::WithTag(action));
  report.AddObject(finding);
}

// Only the name goes into the report: the file is not opened or checked here, and no component or
// device is named.
void Diagnosis::AddFormattedTextFile(XmlObject& report, const std::string& filename) {
  XmlObject finding = XmlObject::WithTag(xmldef::formattedTextFile);
  finding.SetAttribute(xmldef::filename, filename);
  report.AddObject(finding);
}

void Diagnosis::AddInfo(XmlObject& report, const std::string& infoCaption, Device* subject) {
  XmlObject finding = XmlObject::WithTag(xmldef::info);
  NameSubject(finding, subject);
  finding.SetAttribute(xmldef::caption, infoCaption);
  report.AddObject(finding);
}

// This leaves the report's currentState alone, so the body must still set it. The detail is
// translated here, while the text is passed on as given.
void Diagnosis::AddError(XmlObject& report, const std::string& text, const std::string& detail,
                         Device* subject) {
  hasError = true;
  report.AddObject(ToElement(BlameStep(ZelError(text, Translate(detail)), subject ? subject : device, name)));
}

// A warning is not tied to a device or step and does not set hasError.
void Diagnosis::AddWarning(XmlObject& report, const std::string& warningCaption, const std::string& text) {
  report.AddObject(ToElement(ZelWarning(Translate(warningCaption), Translate(text))));
}
