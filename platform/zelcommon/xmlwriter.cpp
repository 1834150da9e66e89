// XmlObject to text: one line of well-formed UTF-8, whatever bytes the element holds.
#include <algorithm>
#include <bit>

#include "platform/zelcommon/xmlobject.h"

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// The length of the UTF-8 sequence that starts the text; 0 when it is no character of XML's.
size_t CharacterLength(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return lead >= ' ' ? 1 : 0;

  const size_t length = std::countl_one(lead);
  if (length < 2 || length > 4 || length > text.size()) return 0;
  char32_t code = lead & (0x7F >> length);
  for (const unsigned char next : text.substr(1, length - 1)) {
    if ((next & 0xC0) != 0x80) return 0;
    code = code << 6 | (next & 0x3F);
  }

  constexpr char32_t kSmallestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  const bool excluded = code == 0xFFFE || code == 0xFFFF || code > 0x10FFFF;
  return code < kSmallestOfLength[length] || surrogate || excluded ? 0 : length;
}

const char* EscapeOf(char character) {
  switch (character) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return "&quot;";
    case '\t':
      return "&#9;";
    case '\n':
      return "&#10;";
    case '\r':
      return "&#13;";
    default:
      return nullptr;
  }
}

void AppendText(std::string& xml, std::string_view text) {
  while (!text.empty()) {
    const size_t length = CharacterLength(text);
    if (const char* escape = EscapeOf(text[0])) {
      xml += escape;
    } else {
      xml += length > 0 ? text.substr(0, length) : kReplacementCharacter;
    }
    text.remove_prefix(std::max<size_t>(length, 1));
  }
}

bool MayStartName(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':'; }
bool MayContinueName(char c) { return MayStartName(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

std::string WellFormedName(std::string name) {
  std::replace_if(
      name.begin(), name.end(), [](char c) { return !MayContinueName(c); }, '_');
  return MayStartName(name[0]) ? name : '_' + name;
}

}  // namespace

std::string XmlObject::GetXmlString() const {
  std::string xml;
  AppendTo(xml);
  return xml;
}

void XmlObject::AppendTo(std::string& xml) const {
  if (tag_.empty()) {
    for (const XmlObject& child : children_) child.AppendTo(xml);
    return;
  }

  const std::string tag = WellFormedName(tag_);
  xml.append("<").append(tag);
  for (const auto& [name, value] : attributes_) {
    // Left out rather than mended: the mended name might be that of another attribute.
    if (WellFormedName(name) != name) continue;
    xml.append(" ").append(name).append("=\"");
    AppendText(xml, value);
    xml += '"';
  }
  if (content_.empty() && children_.empty()) {
    xml += "/>";
    return;
  }
  xml += '>';
  AppendText(xml, content_);
  for (const XmlObject& child : children_) child.AppendTo(xml);
  xml.append("</").append(tag).append(">");
}
