// Text to XmlObject, through expat.
#include <expat.h>

#include <climits>
#include <exception>
#include <memory>
#include <new>

#include "platform/zelcommon/errors.h"
#include "platform/zelcommon/text.h"
#include "platform/zelcommon/xmlobject.h"
#include "platform/zelcommon/xmltext.h"

namespace {

using xmltext::IsBlank;

class XmlReader {
 public:
  XmlReader() {
    if (!parser_) throw std::bad_alloc();
    XML_SetUserData(parser_.get(), this);
    XML_SetElementHandler(parser_.get(), Handler<&XmlReader::OnStart>, Handler<&XmlReader::OnEnd>);
    XML_SetCharacterDataHandler(parser_.get(), Handler<&XmlReader::OnText>);
    XML_SetEntityDeclHandler(parser_.get(),
                             [](void* reader, auto...) { Handler<&XmlReader::OnEntity>(reader); });
  }

  XmlObject Read(const std::string& text) {
    if (text.size() > INT_MAX) Refuse("text too long");
    const XML_Status status = XML_Parse(parser_.get(), text.data(), static_cast<int>(text.size()), XML_TRUE);
    if (failure_) std::rethrow_exception(failure_);
    if (status != XML_STATUS_OK) Refuse(XML_ErrorString(XML_GetErrorCode(parser_.get())));
    return std::move(root_);
  }

 private:
  struct OpenElement {
    XmlObject element;
    std::string text;
  };

  // An exception must not unwind expat's frames: it waits in failure_ until the parser has returned.
  template <auto kMember, class... Arguments>
  static void Handler(void* userData, Arguments... arguments) {
    auto& reader = *static_cast<XmlReader*>(userData);
    if (reader.failure_) return;
    try {
      (reader.*kMember)(arguments...);
    } catch (...) {
      reader.failure_ = std::current_exception();
      XML_StopParser(reader.parser_.get(), XML_FALSE);
    }
  }

  void OnStart(const XML_Char* tag, const XML_Char** attributes) {
    if (open_.size() == XmlObject::kMaxDepth) Refuse("elements nested too deeply");
    XmlObject element = XmlObject::WithTag(tag);
    for (; *attributes; attributes += 2) element.SetAttribute(attributes[0], attributes[1]);
    open_.push_back({std::move(element), ""});
  }

  void OnText(const XML_Char* text, int length) { open_.back().text.append(text, length); }

  void OnEnd(const XML_Char* /*tag*/) {
    auto [element, text] = std::move(open_.back());
    open_.pop_back();
    if (element.Objects().empty() || !IsBlank(text)) element.SetContent(text);
    if (open_.empty()) {
      root_ = std::move(element);
    } else {
      open_.back().element.AddObject(std::move(element));
    }
  }

  // Entities can make a small text huge, and nothing here needs them.
  void OnEntity() { Refuse("entity declarations are not supported"); }

  [[noreturn]] void Refuse(const char* reason) const {
    throw ZelError("Malformed XML",
                   strprintf("%s at line %lu, column %lu", reason, XML_GetCurrentLineNumber(parser_.get()),
                             XML_GetCurrentColumnNumber(parser_.get()) + 1));
  }

  std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser_{XML_ParserCreate(nullptr),
                                                                       XML_ParserFree};
  std::vector<OpenElement> open_;
  XmlObject root_;
  std::exception_ptr failure_;
};

}  // namespace

XmlObject::XmlObject(const std::string& text) {
  if (!IsBlank(text)) *this = XmlReader().Read(text);
}
