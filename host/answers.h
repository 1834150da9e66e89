// Reading the component's answers.
#pragma once

#include <string>

#include "platform/zelcommon/xmlobject.h"

namespace host {

struct TestResult {
  std::string state;    // "passed", "failed", "canceled" or "blocked"
  std::string message;  // Of the error; empty without one.
  std::string detail;
  std::string origin;  // Where the error arose: its cross reference.
  std::string output;
  std::string time;
  XmlObject xml;  // The whole answer.

  bool Passed() const;
  // The component turned the request down, a parameter's value for instance: the adapter is not to blame.
  bool RefusedTheRequest() const;
};

// Of the answer to `runTest`.
TestResult ReadResult(const XmlObject& answer);

// "message (detail)".
std::string Explain(const std::string& message, const std::string& detail);
std::string Explain(const XmlObject& error);

// The device's name, with its interface's where that differs.
std::string Title(const XmlObject& device);

// The operating system's name for an identified device; empty for one without a driver.
std::string InterfaceOf(const XmlObject& device);

// The device with that interface, or else the device of that name; null when there is neither. The
// interface comes first, since the component may give the name of one interface to another's device.
const XmlObject* FindDevice(const XmlObject& identification, const std::string& name);

// The child with that tag and `name` attribute, or null.
const XmlObject* FindNamed(const XmlObject& parent, const std::string& tag, const std::string& name);

}  // namespace host
