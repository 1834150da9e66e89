// Finding the root of an XML document in its text, and writing a child in after the root's last one.
//
// The scan knows only as much of XML as it takes to tell markup from text: comments, processing
// instructions, CDATA sections, a document type declaration, and tags whose quoted attribute values
// may hold '>'. It never decides what is valid; the parser does, on the result.
#include "network/stack/xmlappend.h"

#include <string_view>

#include "platform/zelcommon/errors.h"

namespace {

constexpr size_t npos = std::string_view::npos;
constexpr std::string_view kWhiteSpace = " \t\r\n";

bool IsWhiteSpace(char c) { return kWhiteSpace.find(c) != npos; }
bool IsBlank(std::string_view text) { return text.find_first_not_of(kWhiteSpace) == npos; }

// Where the root and its last child stand in the text; npos for what is not there.
struct RootLayout {
  bool notes = false;
  size_t startTagEnd = npos;  // just past the root's start tag
  bool selfClosing = false;   // the root is written as <tag/>
  size_t endTag = npos;       // where the root's end tag begins
  size_t lastChildStart = npos;
  size_t lastChildEnd = npos;  // just past the last element, comment or processing instruction in the root
};

// Just past the first `end` after `from`.
size_t PastNext(std::string_view text, size_t from, std::string_view end) {
  const size_t found = text.find(end, from);
  return found == npos ? npos : found + end.size();
}

// Just past the '>' that closes a tag, or a document type declaration when `subset` is set. Quoted
// values may hold a '>', and so may the declaration's internal subset, which stands in brackets.
size_t PastMarkup(std::string_view text, size_t from, bool subset) {
  int brackets = 0;
  for (char quote = 0; from < text.size(); ++from) {
    const char c = text[from];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (subset && c == '[') {
      ++brackets;
    } else if (subset && c == ']') {
      --brackets;
    } else if (c == '>' && brackets == 0) {
      return from + 1;
    }
  }
  return npos;
}

size_t PastTag(std::string_view text, size_t from) { return PastMarkup(text, from, false); }
size_t PastDocumentType(std::string_view text, size_t from) { return PastMarkup(text, from, true); }

std::optional<RootLayout> Scan(std::string_view text) {
  RootLayout layout;
  int depth = 0;
  bool rootClosed = false;
  size_t childStart = npos;  // of the element of the root that is open
  const auto childEnds = [&](size_t start, size_t end) {
    layout.lastChildStart = start;
    layout.lastChildEnd = end;
  };

  for (size_t at = text.find('<'); at != npos; at = text.find('<', at)) {
    const std::string_view rest = text.substr(at);
    size_t past;
    if (rest.starts_with("<!--")) {
      past = PastNext(text, at + 4, "-->");
      layout.notes = true;
      if (past != npos && depth == 1) childEnds(at, past);
    } else if (rest.starts_with("<?")) {
      past = PastNext(text, at + 2, "?>");
      if (rest.starts_with("<?xml") && rest.size() > 5 && IsWhiteSpace(rest[5])) layout.notes = true;
      if (past != npos && depth == 1) childEnds(at, past);
    } else if (rest.starts_with("<![CDATA[")) {
      past = PastNext(text, at + 9, "]]>");
    } else if (rest.starts_with("<!")) {
      past = PastDocumentType(text, at + 2);
    } else if (rest.starts_with("</")) {
      past = PastTag(text, at + 2);
      if (--depth < 0) return std::nullopt;
      if (depth == 1) childEnds(childStart, past);
      if (depth == 0) {
        layout.endTag = at;
        rootClosed = true;
      }
    } else {
      past = PastTag(text, at + 1);
      if (rootClosed || past == npos) return std::nullopt;
      const bool empty = text[past - 2] == '/';
      if (depth == 0) {
        layout.startTagEnd = past;
        layout.selfClosing = empty;
        rootClosed = empty;
      } else if (depth == 1) {
        childStart = at;
        if (empty) childEnds(at, past);
      }
      if (!empty) ++depth;
    }
    if (past == npos) return std::nullopt;
    at = past;
  }
  if (!rootClosed) return std::nullopt;
  return layout;
}

// What the parser makes of a text, written afresh; nothing when it is not well-formed.
std::optional<std::string> AsParsed(const std::string& text) {
  try {
    return XmlObject(text).GetXmlString();
  } catch (const ZelError&) {
    return std::nullopt;
  }
}

}  // namespace

bool HoldsNotes(const std::string& text) {
  const std::optional<RootLayout> layout = Scan(text);
  return layout && layout->notes;
}

std::optional<std::string> WithLastChildWrittenIn(const std::string& text, const XmlObject& root) {
  const std::optional<RootLayout> layout = Scan(text);
  if (!layout || root.Objects().empty()) return std::nullopt;
  const std::string child = root.Objects().back().GetXmlString();

  std::string result;
  if (layout->selfClosing) {
    const size_t slash = layout->startTagEnd - 2;
    result = text.substr(0, slash) + '>' + child + "</" + root.GetTag() + '>' + text.substr(slash + 2);
  } else if (layout->lastChildEnd == npos) {
    result = std::string(text).insert(layout->endTag, child);
  } else {
    // The white space before the last child is the layout of the list, unless the root holds text of
    // its own, which would grow by it.
    size_t indent = layout->lastChildStart;
    while (IsBlank(root.GetContent()) && indent > layout->startTagEnd && IsWhiteSpace(text[indent - 1]))
      --indent;
    const std::string lead = text.substr(indent, layout->lastChildStart - indent);
    result = std::string(text).insert(layout->lastChildEnd, lead + child);
  }

  const std::optional<std::string> parsed = AsParsed(result);
  if (!parsed || parsed != AsParsed(root.GetXmlString())) return std::nullopt;
  return result;
}
