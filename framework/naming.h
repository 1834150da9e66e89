// How devices, tests and the like are named to the host.
#pragma once

#include <string>

#include "platform/zelcommon/xmldef.h"
#include "platform/zelcommon/xmlobject.h"

// What events call a thing: its caption, or its name when it has none.
inline std::string Label(const std::string& caption, const std::string& name) {
  return caption.empty() ? name : caption;
}

template <class Named>
std::string Label(const Named& named) {
  return Label(named.GetCaption(), named.GetName());
}

// An element that starts with the three attributes that describe a thing.
inline XmlObject DescribedElement(const char* tag, const std::string& name, const std::string& caption,
                                  const std::string& description) {
  XmlObject element = XmlObject::WithTag(tag);
  element.SetAttribute(xmldef::name, name);
  element.SetAttribute(xmldef::caption, caption);
  element.SetAttribute(xmldef::description, description);
  return element;
}
