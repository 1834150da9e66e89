// XmlObject to text: one line of well-formed UTF-8, whatever bytes the element holds.
#include <algorithm>

#include "platform/zelcommon/xmlobject.h"
#include "platform/zelcommon/xmltext.h"

namespace {

using namespace xmltext;

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

void AppendText(std::string& xml, std::string_view text) {
  while (!text.empty()) {
    // Most text is plain ASCII, which goes in one piece.
    const size_t plain = PlainLength(text);
    if (plain > 0) {
      xml.append(text.substr(0, plain));
      text.remove_prefix(plain);
      continue;
    }
    const size_t length = CharacterLength(text);
    if (const char* escape = EscapeOf(text[0])) {
      xml += escape;
    } else {
      xml += length > 0 ? text.substr(0, length) : kReplacementCharacter;
    }
    text.remove_prefix(std::max<size_t>(length, 1));
  }
}

// Whether the writer puts every byte of the text as it stands or as a reference that reads back.
bool IsWrittenFaithfully(std::string_view text) {
  while (!text.empty()) {
    const size_t plain = PlainLength(text);
    if (plain > 0) {
      text.remove_prefix(plain);
      continue;
    }
    const size_t length = EscapeOf(text[0]) != nullptr ? 1 : CharacterLength(text);
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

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

  const std::string mended = IsWellFormedName(tag_) ? std::string() : WellFormedName(tag_);
  const std::string_view tag = mended.empty() ? std::string_view(tag_) : mended;
  xml.append("<").append(tag);
  for (const auto& [name, value] : attributes_) {
    // Left out rather than mended: the mended name might be that of another attribute.
    if (!IsWellFormedName(name)) continue;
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

// The text reads back as the element when the writer mends nothing, the reader refuses nothing, and
// no blank text beside children is dropped as indentation.
bool XmlObject::ReadsBackUnchanged(size_t depth) const {
  if (depth > kMaxDepth || !IsWellFormedName(tag_) || !IsWrittenFaithfully(content_)) return false;
  if (!children_.empty() && !content_.empty() && IsBlank(content_)) return false;
  for (const auto& [name, value] : attributes_) {
    if (!IsWellFormedName(name) || !IsWrittenFaithfully(value)) return false;
  }
  return std::all_of(children_.begin(), children_.end(),
                     [depth](const XmlObject& child) { return child.ReadsBackUnchanged(depth + 1); });
}

namespace {

void AppendFlattened(std::vector<XmlObject>&& children, std::vector<XmlObject>& flat) {
  for (XmlObject& child : children) {
    if (child.GetTag().empty()) {
      AppendFlattened(std::move(child.Objects()), flat);
    } else {
      flat.push_back(std::move(child));
    }
  }
}

// Puts the children of each descendant with an empty tag in its place, as its text does.
void Flatten(XmlObject& element) {
  std::vector<XmlObject>& children = element.Objects();
  if (std::any_of(children.begin(), children.end(),
                  [](const XmlObject& child) { return child.GetTag().empty(); })) {
    std::vector<XmlObject> flat;
    AppendFlattened(std::move(children), flat);
    children = std::move(flat);
  }
  for (XmlObject& child : children) Flatten(child);
}

}  // namespace

XmlObject XmlObject::ReadBack(XmlObject element) {
  if (!element.tag_.empty()) {
    Flatten(element);
    if (element.ReadsBackUnchanged(1)) return element;
  }
  return XmlObject(element.GetXmlString());
}
