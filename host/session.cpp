// A conversation with the component, from Initialize to Uninitialize.
#include "host/session.h"

#include <stdexcept>

#include "platform/zelcommon/text.h"
#include "platform/zelcommon/xmldef.h"

namespace host {
namespace {

Session* current = nullptr;

XmlObject Element(const char* tag, const Attributes& attributes) {
  XmlObject element = XmlObject::WithTag(tag);
  element.SetAttribute(xmldef::component, kComponentName);
  for (const auto& [name, value] : attributes) element.SetAttribute(name, value);
  return element;
}

TestResult ReadResult(const XmlObject& answer) {
  // A command that the component could not carry out is answered with the bare error.
  const XmlObject* error = answer.GetTag() == xmldef::error ? &answer : answer.FindFirstMatch(xmldef::error);
  const XmlObject* output = answer.FindFirstMatch(xmldef::output);
  return {
      .state = answer.GetAttributeValue(xmldef::currentState, xmldef::failed),
      .message = error ? error->GetAttributeValue(xmldef::key) : "",
      .detail = error ? error->GetAttributeValue(xmldef::detail) : "",
      .output = output ? output->GetContent() : "",
      .time = answer.GetAttributeValue(xmldef::testTime),
      .xml = answer,
  };
}

}  // namespace

bool TestResult::Passed() const { return state == xmldef::passed; }

Session::Session(const std::string& libraryPath, const Attributes& settings)
    : library_(libraryPath), configuration_(Element("configuration", settings).GetXmlString()) {
  if (current != nullptr) throw std::logic_error("another session is still open");
  library_.Initialize(configuration_.c_str());
  if (!library_.IsInitialized()) throw std::runtime_error("the component could not be initialised");
  current = this;
  library_.SetCallback(Callback);
  library_.FreeLastSetCallbackResult();
}

Session::~Session() {
  library_.Uninitialize(configuration_.c_str());
  library_.Uninitialize(nullptr);  // The component stays when it could not be saved.
  current = nullptr;
}

char* Session::Callback(const char* eventXml) {
  if (!current->handler_) return nullptr;
  const std::optional<int> choice = current->handler_(XmlObject(eventXml));
  if (!choice) return nullptr;
  XmlObject answer = XmlObject::WithTag("answer");
  answer.SetAttribute(xmldef::value, *choice);
  return stringdup(answer.GetXmlString());
}

std::string Session::Execute(const std::string& commandXml) const {
  const char* held = library_.ExecuteXMLCommand(commandXml.c_str());
  if (held == nullptr) throw std::runtime_error("the component gave no answer");
  std::string answer = held;
  library_.FreeLastExecuteXMLCommandResult();
  return answer;
}

XmlObject Session::Identify() const {
  XmlObject answer(Execute(Element(xmldef::id, {}).GetXmlString()));
  if (answer.GetTag() == xmldef::error) {
    throw std::runtime_error("discovery failed: " + answer.GetAttributeValue(xmldef::key) + " " +
                             answer.GetAttributeValue(xmldef::detail));
  }
  return answer;
}

TestResult Session::RunTest(const std::string& device, const std::string& test,
                            const Attributes& parameters) const {
  XmlObject command = Element(xmldef::runTest, parameters);
  command.SetAttribute(xmldef::device, device);
  command.SetAttribute(xmldef::test, test);
  return ReadResult(XmlObject(Execute(command.GetXmlString())));
}

void Session::CancelTest(const std::string& device, const std::string& test) const {
  Execute(Element(xmldef::cancelTest, {{xmldef::device, device}, {xmldef::test, test}}).GetXmlString());
}

std::string InterfaceOf(const XmlObject& device) { return device.GetProperty("interface"); }

const XmlObject* FindDevice(const XmlObject& identification, const std::string& name) {
  for (const XmlObject* device : identification.FindObjects(xmldef::device)) {
    if (!name.empty() && InterfaceOf(*device) == name) return device;
  }
  return FindNamed(identification, xmldef::device, name);
}

const XmlObject* FindNamed(const XmlObject& parent, const std::string& tag, const std::string& name) {
  for (const XmlObject* child : parent.FindObjects(tag)) {
    if (child->GetAttributeValue(xmldef::name) == name) return child;
  }
  return nullptr;
}

}  // namespace host
