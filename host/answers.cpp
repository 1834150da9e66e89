// Results, errors and devices, as the component's answers hold them.
#include "host/answers.h"

#include <algorithm>
#include <iterator>

#include "platform/zelcommon/xmldef.h"

namespace host {
namespace {

// The component blames the host's command with this cross reference, but it gives its own failures the
// same one.
constexpr char kHostsCommand[] = "frontEnd/frontEnd";
// Compared with the whole message, so these must match the component's wording exactly.
constexpr const char* kComponentFailures[] = {"Velith Diagnostics internal error", "Component is busy"};

}  // namespace

bool TestResult::Passed() const { return state == xmldef::passed; }

// True only when the origin is the host's command and the message is neither of the component's
// own failures. With that origin, "Component is busy" gives false and any other text gives true.
// Without an error the origin is empty, which also gives false.
bool TestResult::RefusedTheRequest() const {
  const auto isMessage = [this](const char* failure) { return message == failure; };
  return origin == kHostsCommand &&
         std::none_of(std::begin(kComponentFailures), std::end(kComponentFailures), isMessage);
}

TestResult ReadResult(const XmlObject& answer) {
  // A command that the component could not carry out is answered with the bare error.
  const XmlObject* error = answer.GetTag() == xmldef::error ? &answer : answer.FindFirstMatch(xmldef::error);
  const XmlObject* output = answer.FindFirstMatch(xmldef::output);
  // An answer that carries no state counts as failed, so it cannot pass by omission.
  return {
      .state = answer.GetAttributeValue(xmldef::currentState, xmldef::failed),
      .message = error ? error->GetAttributeValue(xmldef::key) : "",
      .detail = error ? error->GetAttributeValue(xmldef::detail) : "",
      .origin = error ? error->GetAttributeValue(xmldef::errorCode) : "",
      .output = output ? output->GetContent() : "",
      .time = answer.GetAttributeValue(xmldef::testTime),
      .xml = answer,
  };
}

std::string Explain(const std::string& message, const std::string& detail) {
  // Without a detail the message stands alone, with no empty brackets after it.
  return detail.empty() ? message : message + " (" + detail + ")";
}

std::string Explain(const XmlObject& error) {
  return Explain(error.GetAttributeValue(xmldef::key), error.GetAttributeValue(xmldef::detail));
}

std::string Title(const XmlObject& device) {
  const std::string name = device.GetAttributeValue(xmldef::name);
  const std::string interface = InterfaceOf(device);
  // Name "Port 1" with interface "eth0" gives "Port 1 (interface eth0)"; "eth0" with "eth0" gives
  // just "eth0".
  return interface.empty() || interface == name ? name : name + " (interface " + interface + ")";
}

std::string InterfaceOf(const XmlObject& device) { return device.GetProperty("interface"); }

const XmlObject* FindDevice(const XmlObject& identification, const std::string& name) {
  for (const XmlObject* device : identification.FindObjects(xmldef::device)) {
    // A device without a driver has an empty interface, which an empty name would otherwise match.
    // All interfaces are tried before the first name is.
    if (!name.empty() && InterfaceOf(*device) == name) return device;
  }
  return FindNamed(identification, xmldef::device, name);
}

const XmlObject* FindNamed(const XmlObject& parent, const std::string& tag, const std::string& name) {
  for (const XmlObject* child : parent.FindObjects(tag)) {
    // Among children of the same name, the first one found wins.
    if (child->GetAttributeValue(xmldef::name) == name) return child;
  }
  return nullptr;
}

}  // namespace host
