// A conversation with the component, from Initialize to Uninitialize.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "host/answers.h"
#include "host/library.h"
#include "platform/zelcommon/xmlobject.h"

namespace host {

inline constexpr char kComponentName[] = "liblanprobe.so";

using Attributes = std::map<std::string, std::string>;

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

}  // namespace host
