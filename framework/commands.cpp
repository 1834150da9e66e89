// The command dispatcher, and the handlers of the commands that name a device.
#include <initializer_list>

#include "framework/componentgate.h"
#include "framework/failure.h"
#include "framework/scopeexit.h"
#include "framework/test.h"
#include "framework/testcomponent.h"
#include "framework/version.h"
#include "include/lanprobe.h"
#include "platform/zelcommon/text.h"
#include "platform/zelcommon/translate.h"
#include "platform/zelcommon/xmldef.h"

namespace {

std::string DeviceName(const XmlObject& command) { return command.GetAttributeValue(xmldef::device); }

ZelError DeviceNotFound(const XmlObject& command) {
  return ZelError("Device not found", DeviceName(command));
}

Device& RequireDevice(const TestComponent& component, const XmlObject& command) {
  Device* device = component.FindDevice(DeviceName(command));
  if (device == nullptr) throw BlameFrontEnd(DeviceNotFound(command));
  return *device;
}

void EchoAttributes(const XmlObject& command, std::initializer_list<const char*> names, XmlObject& answer) {
  for (const char* name : names) answer.SetAttribute(name, command.GetAttributeValue(name));
}

// The result of a test that was never reached.
XmlObject ErrorResult(const XmlObject& command, const ZelError& error) {
  XmlObject result = XmlObject::WithTag(xmldef::testResult);
  EchoAttributes(command, {xmldef::device, xmldef::test, xmldef::component}, result);
  result.AddObject(ToElement(error));
  return result;
}

void LeaveFailureMarker(const XmlObject& command) {
  CreateTestComponentFailureLogFile(command.GetAttributeValue(xmldef::component));
}

}  // namespace

std::string TestComponent::ExecuteXMLCommand(const std::string& commandXml) {
  XmlObject command(commandXml);
  try {
    return Dispatch(command);
  } catch (const ZelError& error) {
    const XmlObject element = ToElement(error);
    WriteEventLog(Translate("Error"), element.GetAttributeValue(xmldef::errorCode) + " - " +
                                          element.GetAttributeValue(xmldef::key) + ";" +
                                          element.GetContent());
    LeaveFailureMarker(command);
    return element.GetXmlString();
  }
}

std::string TestComponent::Dispatch(XmlObject& command) {
  const auto is = [&](const char* tag) { return compare_nocase(command.GetTag(), tag) == 0; };

  if (is(xmldef::catalog)) {
    catalogInProcess = true;
    const ScopeExit endCatalog([this] { catalogInProcess = false; });
    WriteEventLog(Translate("Building Catalog"), "");
    return Catalog();
  }
  if (is(xmldef::id)) {
    // Identification replaces each device's tests and diagnoses, the running one too.
    if (runs_.UnderWay()) throw ComponentBusy("id has to wait until the run has ended");
    WriteEventLog(Translate("Device Discovery Started"), "");
    const Changing refill(ComponentChange::kDevices);  // A cancel looks its test up in what ID refills.
    return ID();
  }
  if (is(xmldef::runTest)) {
    const auto run = runs_.Enter();
    std::string answer = RunTest(command);
    if (answer.find("failed") != std::string::npos) LeaveFailureMarker(command);
    return answer;
  }
  if (is(xmldef::cancelTest)) return CancelTest(command);
  if (is("runDiagnosis")) {
    const auto run = runs_.Enter();
    return RunDiagnosis(command);
  }
  if (is("getDiagVersion")) return kDiagVersionXml;

  if (is("deviceAction")) {
    DeviceAction(command);
  } else if (is("diagRunBegin")) {
    if (const XmlObject* run = command.FindFirstMatch("diagRun")) DiagRunBegin(*run);
  } else if (is("diagRunEnd")) {
    if (const XmlObject* run = command.FindFirstMatch("diagRun")) DiagRunEnd(*run);
  } else {
    throw ZelError("Invalid Command", command.GetTag());
  }
  return "";
}

std::string TestComponent::RunTest(XmlObject& command) {
  try {
    return RequireDevice(*this, command).RunTest(command);
  } catch (const ZelError& error) {
    XmlObject result = ErrorResult(command, error);
    result.SetAttribute(xmldef::currentState, xmldef::failed);
    return result.GetXmlString();
  }
}

std::string TestComponent::CancelTest(const XmlObject& command) {
  Device* device = FindDevice(DeviceName(command));
  if (device == nullptr) return DeviceNotFoundAnswer(command);
  device->CancelTest(command);

  XmlObject answer = XmlObject::WithTag(xmldef::diagOutput);
  if (const Test* test = device->FindTest(command.GetAttributeValue(xmldef::test))) {
    answer.SetAttribute(xmldef::loop, test->GetLoop());
    answer.SetAttribute(xmldef::recordNum, test->GetRecordNum());
  }
  answer.SetAttribute(xmldef::type, xmldef::cancelTest);
  answer.SetAttribute(xmldef::status, Translate("Success"));
  return answer.GetXmlString();
}

std::string TestComponent::DeviceNotFoundAnswer(const XmlObject& cancel) {
  return ErrorResult(cancel, DeviceNotFound(cancel)).GetXmlString();
}

std::string TestComponent::RunDiagnosis(XmlObject& command) {
  try {
    return RequireDevice(*this, command).RunDiagnosis(command);
  } catch (const ZelError& error) {
    XmlObject result = XmlObject::WithTag(xmldef::diagOutput);
    result.SetAttribute(xmldef::type, "diagnosisResult");
    EchoAttributes(command, {xmldef::component, xmldef::device}, result);
    result.SetAttribute(xmldef::currentState, xmldef::failed);
    result.AddObject(ToElement(error));
    return result.GetXmlString();
  }
}

void TestComponent::DeviceAction(XmlObject& command) {
  if (Device* device = FindDevice(DeviceName(command))) device->DeviceAction(command);
}
