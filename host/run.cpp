// The `run` command: tests on one device, with their questions put to the operator.
#include <algorithm>
#include <exception>
#include <iterator>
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

// What the component reads from every `runTest` command, whatever the test: the name that a failure marker
// takes, the number of retries, the loop and record numbers that the result gives back, and the Super LED
// mode. A test need not list them.
constexpr const char* kEveryTestTakes[] = {xmldef::component, xmldef::retries, xmldef::loop,
                                           xmldef::recordNum, xmldef::superLedTest};

// A misspelt parameter would silently leave the default in force. It is no error, because a test may
// read more than it lists.
void WarnOfUnlistedParameters(const std::vector<const XmlObject*>& tests, const Attributes& parameters) {
  for (const auto& parameter : parameters) {
    const auto lists = [&](const XmlObject* test) {
      return FindNamed(*test, xmldef::parameter, parameter.first);
    };
    const auto everyTestTakes = [&](const char* name) { return parameter.first == name; };
    if (std::none_of(std::begin(kEveryTestTakes), std::end(kEveryTestTakes), everyTestTakes) &&
        std::none_of(tests.begin(), tests.end(), lists)) {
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

// An interrupt at a question cancels the test: the missing answer is not the adapter's fault. So does input
// that cannot be used, which `unusable` then holds; nothing is thrown through the component.
TestResult RunWithOperator(Session& session, Console& console, const std::string& device,
                           const std::string& test, const Attributes& parameters,
                           std::exception_ptr& unusable) {
  bool canceled = false;
  session.OnEvent([&](const XmlObject& event) -> std::optional<int> {
    if (event.GetTag() != xmldef::diagPrompt) return std::nullopt;
    std::optional<int> choice;
    try {
      choice = Ask(console, event);
    } catch (const InputError&) {
      unusable = std::current_exception();
    }
    if (!choice && (Console::Interrupted() || unusable)) {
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

// What the component says of a number that it refuses, and of one outside the parameter's bounds.
constexpr char kRefusedNumber[] = "Parameter outside acceptable range";
std::string OutOfBounds(const XmlObject& parameter, const std::string& value) {
  return "You entered " + value + ", please enter a value between " +
         parameter.GetAttributeValue(xmldef::min) + " and " + parameter.GetAttributeValue(xmldef::max);
}

// Which of the request's parameters the component refused, as name=value; empty when none can be told or
// the request went wrong otherwise (a test that is not found). Only numbers are refused, and the answer
// never names the parameter. A number outside its bounds is quoted with the bounds in the detail; retries
// out of range, checked before anything else, come without a detail; for a malformed expression any other
// number that the test lists may be the one.
std::string RefusedParameters(const XmlObject& test, const Attributes& parameters, const TestResult& result) {
  const bool retriesOnly = result.detail.empty();
  if (!retriesOnly && result.message != kRefusedNumber) return "";
  std::string suspects;
  for (const XmlObject* parameter : test.FindObjects(xmldef::parameter)) {
    const std::string name = parameter->GetAttributeValue(xmldef::name);
    const auto given = parameters.find(name);
    if (given == parameters.end() || parameter->GetAttributeValue(xmldef::type) != xmldef::int_x) continue;
    const std::string setting = name + "=" + given->second;
    if (result.detail == OutOfBounds(*parameter, given->second)) return setting;
    if (retriesOnly == (name == xmldef::retries)) suspects += (suspects.empty() ? "" : " or ") + setting;
  }
  return suspects;
}

// Always one line, though a vendor's tool may have put several into the detail.
std::string ResultLine(const std::string& test, const TestResult& result, const std::string& refused = "") {
  std::string line = strprintf("%-18s %-8s %s", test.c_str(), result.state.c_str(), result.time.c_str());
  std::string why =
      result.message.empty() ? "" : Explain(result.message, StringParseUtility::Trim(result.detail));
  if (result.RefusedTheRequest())
    why = (refused.empty() ? "Wrong request: " : "Wrong parameter " + refused + ": ") + why;
  if (!why.empty()) line += "  " + why;
  std::replace(line.begin(), line.end(), '\n', ' ');
  return line;
}

// For the tests that an interrupt kept from running, so that the output names every test asked for.
std::string SkippedLine(const std::string& test) { return strprintf("%-18s %s", test.c_str(), "skipped"); }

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

  // A wrong request outweighs a failure: the run was not the one asked for.
  ExitStatus status = kSuccess;
  bool skipped = false;
  for (const XmlObject* test : tests) {
    const std::string name = test->GetAttributeValue(xmldef::name);
    if (Console::Interrupted()) {
      console.Print(SkippedLine(name));
      skipped = true;
      continue;
    }
    Console::Tell("Running " + test->GetAttributeValue(xmldef::caption) + " on " + Title(device) + "...\n");
    std::exception_ptr unusableInput;
    const TestResult result = RunWithOperator(session, console, device.GetAttributeValue(xmldef::name), name,
                                              request.parameters, unusableInput);
    if (const std::string output = StringParseUtility::Trim(result.output); !output.empty())
      Console::Tell(output + "\n");
    if (result.RefusedTheRequest()) {
      console.Print(ResultLine(name, result, RefusedParameters(*test, request.parameters, result)));
      status = kCannotRun;
    } else {
      console.Print(ResultLine(name, result));
      if (!result.Passed()) status = std::max(status, kNotPassed);
    }
    if (unusableInput) std::rethrow_exception(unusableInput);
  }
  return skipped ? std::max(status, kNotPassed) : status;
}

}  // namespace host
