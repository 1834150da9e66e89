// The `list` command: the adapters, their properties and their tests.
#include <algorithm>
#include <string_view>
#include <utility>

#include "host/commands.h"
#include "platform/zelcommon/xmldef.h"

namespace host {
namespace {

using Table = std::vector<std::pair<std::string, std::string>>;

// The whole list is written at once: a write for each of its thousands of lines would cost more than
// the rest of the listing.
class Listing {
 public:
  void Line(std::string_view text) { text_.append(text).push_back('\n'); }
  void Rows(std::string_view indent, const Table& rows);
  void PrintTo(const Console& console) {
    if (text_.empty()) return;
    text_.pop_back();  // Print ends the line.
    console.Print(text_);
  }

 private:
  std::string text_;
};

// The keys padded with spaces to the widest of them.
void Listing::Rows(std::string_view indent, const Table& rows) {
  size_t width = 0;
  for (const auto& row : rows) width = std::max(width, row.first.size());
  for (const auto& [key, value] : rows) {
    text_.append(indent).append(key).append(width - key.size(), ' ').append("  ");
    Line(value);
  }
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

void PrintDevice(Listing& listing, const XmlObject& device) {
  listing.Line(Title(device) + ": " + device.GetAttributeValue(xmldef::caption) + " - " +
               device.GetAttributeValue(xmldef::description));

  Table properties;
  for (const XmlObject* property : device.FindObjects(xmldef::property)) {
    properties.emplace_back(property->GetAttributeValue(xmldef::caption),
                            property->GetAttributeValue(xmldef::value));
  }
  listing.Rows("  ", properties);

  const XmlObject* error = device.FindFirstMatch(xmldef::error);
  if (error != nullptr) listing.Line("  Error: " + Explain(*error));

  Table tests;
  for (const XmlObject* test : device.FindObjects(xmldef::test)) {
    tests.emplace_back(test->GetAttributeValue(xmldef::name), DescribeTest(*test));
  }
  if (!tests.empty()) {
    listing.Line("  Tests:");
    listing.Rows("    ", tests);
  } else if (error == nullptr) {
    listing.Line(std::string("  No tests: ") + kNoTests);
  }
}

}  // namespace

ExitStatus List(const Session& session, const Console& console) {
  const XmlObject identification = session.Identify();
  const auto devices = identification.FindObjects(xmldef::device);
  Listing listing;
  if (devices.empty()) listing.Line("No Ethernet adapter was found.");
  for (const XmlObject* device : devices) {
    if (device != devices.front()) listing.Line("");
    PrintDevice(listing, *device);
  }
  listing.PrintTo(console);
  return kSuccess;
}

}  // namespace host
