// The `list` command: the adapters, their properties and their tests.
#include <algorithm>
#include <utility>

#include "host/commands.h"
#include "platform/zelcommon/text.h"
#include "platform/zelcommon/xmldef.h"

namespace host {
namespace {

using Table = std::vector<std::pair<std::string, std::string>>;

void PrintTable(const Console& console, const char* indent, const Table& rows) {
  size_t width = 0;
  for (const auto& row : rows) width = std::max(width, row.first.size());
  for (const auto& [key, value] : rows)
    console.Print(strprintf("%s%-*s  %s", indent, static_cast<int>(width), key.c_str(), value.c_str()));
}

// The caption, and the parameters with their defaults. Every test has `retries`, so that is left out.
std::string DescribeTest(const XmlObject& test) {
  std::string text = test.GetAttributeValue(xmldef::caption);
  for (const XmlObject* parameter : test.FindObjects(xmldef::parameter)) {
    const std::string name = parameter->GetAttributeValue(xmldef::name);
    if (name != xmldef::retries)
      text += " [" + name + "=" + parameter->GetAttributeValue(xmldef::defaultValue) + "]";
  }
  return text;
}

void PrintDevice(const Console& console, const XmlObject& device) {
  console.Print(Title(device) + ": " + device.GetAttributeValue(xmldef::caption) + " - " +
                device.GetAttributeValue(xmldef::description));

  Table properties;
  for (const XmlObject* property : device.FindObjects(xmldef::property)) {
    properties.emplace_back(property->GetAttributeValue(xmldef::caption),
                            property->GetAttributeValue(xmldef::value));
  }
  PrintTable(console, "  ", properties);

  const XmlObject* error = device.FindFirstMatch(xmldef::error);
  if (error != nullptr) console.Print("  Error: " + Explain(*error));

  Table tests;
  for (const XmlObject* test : device.FindObjects(xmldef::test)) {
    tests.emplace_back(test->GetAttributeValue(xmldef::name), DescribeTest(*test));
  }
  if (!tests.empty()) {
    console.Print("  Tests:");
    PrintTable(console, "    ", tests);
  } else if (error == nullptr) {
    console.Print(std::string("  No tests: ") + kNoTests);
  }
}

}  // namespace

ExitStatus List(const Session& session, const Console& console) {
  const XmlObject identification = session.Identify();
  const auto devices = identification.FindObjects(xmldef::device);
  if (devices.empty()) console.Print("No Ethernet adapter was found.");
  for (const XmlObject* device : devices) {
    if (device != devices.front()) console.Print("");
    PrintDevice(console, *device);
  }
  return kSuccess;
}

}  // namespace host
