// An XML element's attributes, searches, files and persistence.
#include "platform/zelcommon/xmlobject.h"

#include <optional>

#include "platform/zelcommon/errors.h"
#include "platform/zelcommon/files.h"
#include "platform/zelcommon/trace.h"
#include "platform/zelcommon/xmldef.h"

namespace {

bool Meets(const XmlObject& element, std::string_view condition) {
  if (condition.empty()) return true;
  const size_t equals = condition.find("='");
  if (!condition.starts_with('@') || equals == std::string_view::npos) return false;

  const std::string_view attribute = condition.substr(1, equals - 1);
  const std::string_view quotedValue = condition.substr(equals + 1);
  return element.HasAttribute(attribute) && quotedValue == "'" + element.GetAttributeValue(attribute) + "'";
}

void CollectMatches(const XmlObject& parent, std::string_view tag, std::string_view condition,
                    std::vector<const XmlObject*>& matches) {
  for (const XmlObject& child : parent.Objects()) {
    if (child.GetTag() == tag && Meets(child, condition)) matches.push_back(&child);
    CollectMatches(child, tag, condition, matches);
  }
}

}  // namespace

XmlObject XmlObject::WithTag(std::string_view tag) {
  XmlObject element;
  element.SetTag(tag);
  return element;
}

bool XmlObject::LoadFromFile(const std::string& path, Source source, std::string* why) {
  const std::optional<std::string> text =
      source == Source::kComponentFile ? ReadByLinkRule(path, why) : ReadWholeFile(path);
  if (!text) return false;
  try {
    XmlObject root(*text);
    if (root.tag_.empty()) return false;
    *this = std::move(root);
    return true;
  } catch (const ZelError& error) {
    dbgprintf("%s: %s\n", path.c_str(), error.GetDetail().c_str());
    return false;
  }
}

bool XmlObject::SaveToFile(const std::string& path, std::string* why) const {
  return RewriteByLinkRule(path, GetXmlString() + '\n', why);
}

const std::string* XmlObject::FindAttribute(std::string_view name) const {
  for (const auto& [attributeName, value] : attributes_) {
    if (attributeName == name) return &value;
  }
  return nullptr;
}

void XmlObject::SetAttribute(std::string_view name, std::string_view value) {
  for (auto& [attributeName, oldValue] : attributes_) {
    if (attributeName == name) {
      oldValue = value;
      return;
    }
  }
  // Most elements have a few attributes: room for them at once spares the first moves.
  if (attributes_.empty()) attributes_.reserve(4);
  attributes_.emplace_back(name, value);
}

std::string XmlObject::GetAttributeValue(std::string_view name, std::string_view whenAbsent) const {
  const std::string* value = FindAttribute(name);
  return value ? *value : std::string(whenAbsent);
}

std::vector<const XmlObject*> XmlObject::FindObjects(std::string_view tag) const {
  std::vector<const XmlObject*> found;
  for (const XmlObject& child : children_) {
    if (child.tag_ == tag) found.push_back(&child);
  }
  return found;
}

std::vector<const XmlObject*> XmlObject::FindMatchingObjects(std::string_view tag,
                                                             std::string_view condition) const {
  std::vector<const XmlObject*> matches;
  CollectMatches(*this, tag, condition, matches);
  return matches;
}

const XmlObject* XmlObject::FindFirstMatch(std::string_view tag, std::string_view condition) const {
  const std::vector<const XmlObject*> matches = FindMatchingObjects(tag, condition);
  return matches.empty() ? nullptr : matches.front();
}

void XmlObject::AddProperty(std::string_view name, std::string_view caption, std::string_view value,
                            int propertyClass) {
  XmlObject property = WithTag(xmldef::property);
  property.SetAttribute(xmldef::name, name);
  property.SetAttribute(xmldef::caption, caption);
  property.SetAttribute(xmldef::value, value);
  property.SetAttribute(xmldef::class_x, propertyClass);
  AddObject(std::move(property));
}

std::string XmlObject::GetProperty(std::string_view name) const {
  for (const XmlObject& child : children_) {
    const std::string* childName = child.FindAttribute(xmldef::name);
    if (childName && *childName == name && child.tag_ == xmldef::property) {
      return child.GetAttributeValue(xmldef::value);
    }
  }
  return "";
}

void XmlObject::ReadAndWrite(ptstream& stream, direction dir, unsigned int /*version*/) {
  // Reading a vector appends to it, and an element that is read must not keep its former children.
  if (dir == kRead) *this = XmlObject();

  std::vector<std::string> names, values;
  for (const auto& [name, value] : attributes_) {
    names.push_back(name);
    values.push_back(value);
  }
  Persist(stream, dir, tag_, names, values, content_, children_);
  if (dir != kRead) return;

  if (names.size() != values.size()) stream.Fail("an element's attribute names and values differ in number");
  for (size_t i = 0; i < names.size(); ++i) SetAttribute(names[i], values[i]);
}

void XmlObject::CopyFromPointer(const Persistent* source) {
  // Through a temporary, because the source may be one of this element's own children.
  if (const auto* element = dynamic_cast<const XmlObject*>(source)) *this = XmlObject(*element);
}

const char* XmlObject::GetRealClassName() const { return "XmlObject"; }

Persistent* XmlObject::CreateCopy() const { return new XmlObject(*this); }
