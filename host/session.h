// A conversation with the component, from Initialize to Uninitialize.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "host/library.h"
#include "platform/zelcommon/xmlobject.h"

namespace host {

inline constexpr char kComponentName[] = "liblanprobe.so";

using Attributes = std::map<std::string, std::string>;

struct TestResult {
  std::string state;    // "passed", "failed", "canceled" or "blocked"
  std::string message;  // Of the error; empty without one.
  std::string detail;
  std::string output;
  std::string time;
  XmlObject xml;  // The whole answer.

  bool Passed() const;
};

// One at a time in a process: the callback has no room for a context.
class Session {
 public:
  // Gets each event. For a prompt it returns the index of the chosen option, if there is an answer.
  using EventHandler = std::function<std::optional<int>(const XmlObject& event)>;

  // The settings are the attributes of the configuration, for Initialize and Uninitialize alike.
  // Throws std::runtime_error when the library cannot be loaded or initialised.
  explicit Session(const std::string& libraryPath, const Attributes& settings = {});
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session();

  void OnEvent(EventHandler handler) { handler_ = std::move(handler); }

  std::string Execute(const std::string& commandXml) const;

  // The answer to `id`, with a child for each device. Throws std::runtime_error for an error answer.
  XmlObject Identify() const;

  // The device is given by the component's name for it.
  TestResult RunTest(const std::string& device, const std::string& test,
                     const Attributes& parameters = {}) const;

  // From the event handler or another thread, while the test runs.
  void CancelTest(const std::string& device, const std::string& test) const;

  const Library& Functions() const { return library_; }

 private:
  static char* Callback(const char* eventXml);

  Library library_;
  std::string configuration_;
  EventHandler handler_;
};

// The operating system's name for an identified device; empty for one without a driver.
std::string InterfaceOf(const XmlObject& device);

// The device with that interface, or else the device of that name; null when there is neither. The
// interface comes first, since the component may give the name of one interface to another's device.
const XmlObject* FindDevice(const XmlObject& identification, const std::string& name);

// The child with that tag and `name` attribute, or null.
const XmlObject* FindNamed(const XmlObject& parent, const std::string& tag, const std::string& name);

}  // namespace host
