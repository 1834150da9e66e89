// A conversation with the component, from Initialize to Uninitialize.
#include "host/session.h"

#include <stdexcept>

#include "platform/zelcommon/text.h"
#include "platform/zelcommon/xmldef.h"

namespace host {
namespace {

// Turns calls on a session into XML command texts for the loaded library, and its XML answers back
// into objects. Identify, RunTest and CancelTest each build an element and send it through
// Execute, which copies the answer before releasing the library's own. The library's callback
// brings only the event's text, so it finds its session through this pointer, which is set once
// Initialize has succeeded and cleared by the destructor.
Session* current = nullptr;

XmlObject Element(const char* tag, const Attributes& attributes) {
  XmlObject element = XmlObject::WithTag(tag);
  element.SetAttribute(xmldef::component, kComponentName);
  for (const auto& [name, value] : attributes) element.SetAttribute(name, value);
  return element;
}

}  // namespace

Session::Session(const std::string& libraryPath, const Attributes& settings)
    : library_(libraryPath), configuration_(Element("configuration", settings).GetXmlString()) {
  if (current != nullptr) throw std::logic_error("another session is still open");
  library_.Initialize(configuration_.c_str());
  if (!library_.IsInitialized()) throw std::runtime_error("the component could not be initialised");
  // Set before the callback is registered, because Callback follows this pointer without a check
  // for null.
  current = this;
  library_.SetCallback(Callback);
  library_.FreeLastSetCallbackResult();
}

Session::~Session() {
  // If saving to the configured file fails, this call keeps the component. A null configuration
  // names no file, so the second call can drop it unsaved.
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
  // The library releases the returned text with delete[], so it gets a copy; the string made here
  // is gone on return.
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
  if (answer.GetTag() == xmldef::error) throw std::runtime_error("discovery failed: " + Explain(answer));
  return answer;
}

TestResult Session::RunTest(const std::string& device, const std::string& test,
                            const Attributes& parameters) const {
  XmlObject command = Element(xmldef::runTest, parameters);
  command.SetAttribute(xmldef::device, device);
  command.SetAttribute(xmldef::test, test);
  return ReadResult(XmlObject(Execute(command.GetXmlString())));
}

// May be called by the event handler while RunTest is still inside Execute, so two Execute calls
// can be nested.
void Session::CancelTest(const std::string& device, const std::string& test) const {
  Execute(Element(xmldef::cancelTest, {{xmldef::device, device}, {xmldef::test, test}}).GetXmlString());
}

}  // namespace host
