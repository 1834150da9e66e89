// The built library, loaded and driven as a host does it, with its events recorded.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/session.h"
#include "tests/support/paths.h"

namespace host {

// "failed: message (detail)", for the messages of assertions.
std::ostream& operator<<(std::ostream& out, const TestResult& result);

}  // namespace host

namespace support {

using host::Attributes;
using host::TestResult;

// Loads and initialises the library; uninitialises and unloads it when destroyed. One at a time.
// Mistakes, such as a device that does not exist, are thrown as std::runtime_error.
//
//   sim::Machine machine({"8086:105e,fault=no-link"});
//   support::Component component;
//   EXPECT_EQ(component.Run("eth0", "linkTest").message, "Did not detect an active link");
class Component {
 public:
  // With the setting "persistentFilename", the component is reloaded from that file and saved to it.
  explicit Component(const Attributes& settings = {}, const std::string& libraryPath = LibraryPath());

  std::string Execute(const std::string& commandXml) const { return session_.Execute(commandXml); }

  // Sends `id`, each time.
  const XmlObject& Identify();

  // By interface or device name, from the last identification; the first use sends `id`.
  const XmlObject& Device(const std::string& name);
  std::vector<std::string> TestNames(const std::string& device);
  TestResult Run(const std::string& device, const std::string& test, const Attributes& parameters = {});

  // Option indices for the next prompts, in order. A prompt that finds none left gets no answer.
  void AnswerPrompts(const std::vector<int>& choices);

  // Sees each event after it is recorded. What it returns for a prompt comes before AnswerPrompts.
  void OnEvent(host::Session::EventHandler handler) { handler_ = std::move(handler); }

  // The events so far, oldest first: all of them, or those with the tag.
  std::vector<XmlObject> Events(const std::string& tag = "") const;
  void ClearEvents();

  // For what needs no `id` first, such as a test of a reloaded device, and for the bare functions.
  host::Session& Session() { return session_; }

 private:
  std::optional<int> Receive(const XmlObject& event);

  mutable std::mutex mutex_;
  std::vector<XmlObject> events_;
  std::deque<int> choices_;
  host::Session::EventHandler handler_;
  std::optional<XmlObject> identification_;
  host::Session session_;
};

}  // namespace support
