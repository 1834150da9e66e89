// Warnings and errors, and their XML.
#include "platform/zelcommon/errors.h"

#include <utility>

#include "platform/zelcommon/xmldef.h"
#include "platform/zelcommon/xmlobject.h"

namespace {

// Takes the base class, so warnings and errors share one layout; the element is returned
// unserialized so that an error can add its own attributes.
XmlObject ReportElement(const char* tag, const std::string& code, const ZelWarning& warning) {
  XmlObject element = XmlObject::WithTag(tag);
  element.SetAttribute(xmldef::errorCode, code);
  element.SetAttribute(xmldef::key, warning.GetCaption());
  element.SetContent(warning.what());
  return element;
}

}  // namespace

ZelWarning::ZelWarning(std::string caption, std::string text)
    : caption_(std::move(caption)), text_(std::move(text)) {}

// The pointer leads into this object's own text and must not be used after the object is gone.
const char* ZelWarning::what() const noexcept { return text_.c_str(); }

std::string ZelWarning::GetXml() const { return ReportElement(xmldef::warning, "", *this).GetXmlString(); }

ZelError::ZelError(const std::string& message, std::string detail, std::string extra)
    : ZelWarning(message, message), detail_(std::move(detail)), extra_(std::move(extra)) {}

// The slash is added even when a part is empty: "disk" and "read" give "disk/read", two empty
// strings give "/".
void ZelError::CrossReference(const std::string& origin, const std::string& step) {
  crossReference_ = origin + '/' + step;
}

std::string ZelError::GetXml() const {
  XmlObject element = ReportElement(xmldef::error, crossReference_, *this);
  // Set even when empty, unlike `extra` below.
  element.SetAttribute(xmldef::detail, detail_);
  if (!extra_.empty()) element.SetAttribute(xmldef::extra, extra_);
  return element.GetXmlString();
}

// Passes no `extra`, so its XML, still an error element, never carries that attribute.
FrontendError::FrontendError(const std::string& message, std::string detail)
    : ZelError(message, std::move(detail)) {}
