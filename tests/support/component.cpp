// The built library, loaded and driven as a host does it, with its events recorded.
#include "tests/support/component.h"

#include <stdexcept>

#include "platform/zelcommon/xmldef.h"

// A result without a message prints as its state alone, and its detail is left out with it.
std::ostream& host::operator<<(std::ostream& out, const TestResult& result) {
  out << result.state;
  if (!result.message.empty()) out << ": " << result.message << " (" << result.detail << ")";
  return out;
}

namespace support {

// The session is the last member, so it is built after the mutex, the events and the handler that
// Receive uses, and destroyed before them.
Component::Component(const Attributes& settings, const std::string& libraryPath)
    : session_(libraryPath, settings) {
  session_.OnEvent([this](const XmlObject& event) { return Receive(event); });
}

// The new answer replaces the stored one, so a reference that Device gave earlier must not be used
// after this. If the command throws, the stored one stays.
const XmlObject& Component::Identify() { return identification_.emplace(session_.Identify()); }

const XmlObject& Component::Device(const std::string& name) {
  const XmlObject& identification = identification_ ? *identification_ : Identify();
  if (const XmlObject* device = host::FindDevice(identification, name)) return *device;
  throw std::runtime_error("no device " + name + " in " + identification.GetXmlString());
}

std::vector<std::string> Component::TestNames(const std::string& device) {
  std::vector<std::string> names;
  for (const XmlObject* test : Device(device).FindObjects(xmldef::test)) {
    names.push_back(test->GetAttributeValue(xmldef::name));
  }
  return names;
}

TestResult Component::Run(const std::string& device, const std::string& test, const Attributes& parameters) {
  // The component would answer "failed", and a test that expects a failure would pass for no reason.
  const XmlObject& element = Device(device);
  if (!host::FindNamed(element, xmldef::test, test))
    throw std::runtime_error(device + " has no test " + test);
  // The caller may have given the interface's name, so the name attribute of the element found is
  // what goes to the session.
  return session_.RunTest(element.GetAttributeValue(xmldef::name), test, parameters);
}

void Component::AnswerPrompts(const std::vector<int>& choices) {
  const std::lock_guard lock(mutex_);
  // Choices left over from an earlier call are dropped, not added to.
  choices_.assign(choices.begin(), choices.end());
}

std::vector<XmlObject> Component::Events(const std::string& tag) const {
  const std::lock_guard lock(mutex_);
  std::vector<XmlObject> events = events_;
  std::erase_if(events, [&](const XmlObject& event) { return !tag.empty() && event.GetTag() != tag; });
  return events;
}

void Component::ClearEvents() {
  const std::lock_guard lock(mutex_);
  events_.clear();
}

std::optional<int> Component::Receive(const XmlObject& event) {
  std::unique_lock lock(mutex_);
  events_.push_back(event);
  lock.unlock();  // The handler may send commands, and those send events.
  // A choice from the handler leaves the queue alone: with 2 and 0 queued, a prompt that the
  // handler answers with 1 returns 1, and the next that it leaves open takes the 2.
  if (const auto choice = handler_ ? handler_(event) : std::nullopt) return choice;

  lock.lock();
  if (event.GetTag() != xmldef::diagPrompt || choices_.empty()) return std::nullopt;
  const int choice = choices_.front();
  choices_.pop_front();
  return choice;
}

}  // namespace support
