// The `run` command: tests on one device, with their questions put to the operator.
#include <algorithm>
#include <stdexcept>

#include "host/commands.h"
#include "platform/zelcommon/text.h"
#include "platform/zelcommon/xmldef.h"

namespace host {
namespace {

struct Request {
  std::vector<std::string> tests;
  Attributes parameters;
};

Request ReadRequest(const std::vector<std::string>& words) {
  Request request;
  for (const std::string& word : words) {
    const size_t equals = word.find('=');
    if (equals == std::string::npos) {
      request.tests.push_back(word);
    } else {
      request.parameters[word.substr(0, equals)] = word.substr(equals + 1);
    }
  }
  if (request.tests.empty()) throw std::runtime_error("no test was named");
  return request;
}

std::string NamesOf(const XmlObject& parent, const char* tag, std::string (*name)(const XmlObject&)) {
  std::string names;
  for (const XmlObject* child : parent.FindObjects(tag)) names += (names.empty() ? "" : ", ") + name(*child);
  return names.empty() ? "none" : names;
}

const XmlObject& RequireDevice(const XmlObject& identification, const std::string& name) {
  if (const XmlObject* device = FindDevice(identification, name)) return *device;
  throw std::runtime_error("no device is called " + name +
                           "; found: " + NamesOf(identification, xmldef::device, Title));
}

const XmlObject& RequireTest(const XmlObject& device, const std::string& name) {
  if (const XmlObject* test = FindNamed(device, xmldef::test, name)) return *test;
  if (const XmlObject* error = device.FindFirstMatch(xmldef::error)) {
    throw std::runtime_error(Title(device) + " has no test " + name +
                             "; identifying it failed: " + Explain(*error));
  }
  if (device.FindObjects(xmldef::test).empty())
    throw std::runtime_error(Title(device) + " has no tests: " + kNoTests);
  const auto testName = [](const XmlObject& test) { return test.GetAttributeValue(xmldef::name); };
  throw std::runtime_error(Title(device) + " has no test " + name +
                           "; it has: " + NamesOf(device, xmldef::test, testName));
}

// A misspelt parameter would silently leave the default in force. It is no error, because a test may
// read more than it lists.
void WarnOfUnlistedParameters(const std::vector<const XmlObject*>& tests, const Attributes& parameters) {
  for (const auto& parameter : parameters) {
    const auto lists = [&](const XmlObject* test) {
      return FindNamed(*test, xmldef::parameter, parameter.first);
    };
    if (std::none_of(tests.begin(), tests.end(), lists)) {
      Console::Tell("Warning: none of these tests lists a parameter " + parameter.first + "\n");
    }
  }
}

// The reply is an option's caption or its number; where there is no choice, Enter will do.
std::optional<int> MatchOption(const std::vector<std::string>& captions, const std::string& reply) {
  const int count = static_cast<int>(captions.size());
  if (reply.empty() && count <= 1) return 0;
  for (int i = 0; i < count; ++i) {
    if (compare_nocase(captions[i], reply) == 0) return i;
  }
  for (int i = 0; i < count; ++i) {
    if (reply == std::to_string(i)) return i;
  }
  return std::nullopt;
}

std::optional<int> Ask(Console& console, const XmlObject& prompt) {
  std::vector<std::string> captions;
  std::string menu;
  for (const XmlObject* option : prompt.FindObjects(xmldef::option)) {
    menu += "  [" + std::to_string(captions.size()) + "] ";
    menu += captions.emplace_back(option->GetAttributeValue(xmldef::caption));
  }

  Console::Tell(prompt.GetContent() + "\n");
  for (;;) {
    Console::Tell(menu + "\n> ");
    const std::optional<std::string> reply = console.ReadLine();
    if (!reply) {
      Console::Tell("(no answer)\n");
      return std::nullopt;
    }
    if (!console.InputIsTerminal()) Console::Tell(*reply + "\n");
    if (const auto choice = MatchOption(captions, StringParseUtility::Trim(*reply))) return choice;
  }
}

// An interrupt at a question cancels the test: the missing answer is not the adapter's fault.
TestResult RunWithOperator(Session& session, Console& console, const std::string& device,
                           const std::string& test, const Attributes& parameters) {
  bool canceled = false;
  session.OnEvent([&](const XmlObject& event) -> std::optional<int> {
    if (event.GetTag() != xmldef::diagPrompt) return std::nullopt;
    const std::optional<int> choice = Ask(console, event);
    if (!choice && Console::Interrupted()) {
      canceled = true;
      session.CancelTest(device, test);
    }
    return choice;
  });
  const TestResult result = session.RunTest(device, test, parameters);
  session.OnEvent(nullptr);

  // To the component an error in the last try outweighs a cancel, also one about the missing answer.
  return canceled ? TestResult{.state = xmldef::canceled, .time = result.time} : result;
}

// Always one line, though a vendor's tool may have put several into the detail.
std::string ResultLine(const std::string& test, const TestResult& result) {
  std::string line = strprintf("%-18s %-8s %s", test.c_str(), result.state.c_str(), result.time.c_str());
  if (!result.message.empty())
    line += "  " + Explain(result.message, StringParseUtility::Trim(result.detail));
  std::replace(line.begin(), line.end(), '\n', ' ');
  return line;
}

}  // namespace

ExitStatus Run(Session& session, Console& console, const std::string& deviceName,
               const std::vector<std::string>& words) {
  const Request request = ReadRequest(words);
  const XmlObject identification = session.Identify();
  const XmlObject& device = RequireDevice(identification, deviceName);
  std::vector<const XmlObject*> tests;
  tests.reserve(request.tests.size());
  for (const std::string& name : request.tests) tests.push_back(&RequireTest(device, name));
  WarnOfUnlistedParameters(tests, request.parameters);

  Console::DeferInterrupt();

  ExitStatus status = kSuccess;
  for (const XmlObject* test : tests) {
    if (Console::Interrupted()) return kNotPassed;
    const std::string name = test->GetAttributeValue(xmldef::name);
    Console::Tell("Running " + test->GetAttributeValue(xmldef::caption) + " on " + Title(device) + "...\n");
    const TestResult result =
        RunWithOperator(session, console, device.GetAttributeValue(xmldef::name), name, request.parameters);
    if (const std::string output = StringParseUtility::Trim(result.output); !output.empty())
      Console::Tell(output + "\n");
    console.Print(ResultLine(name, result));
    if (!result.Passed()) status = kNotPassed;
  }
  return status;
}

}  // namespace host
