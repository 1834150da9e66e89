// The characters and names that an XML text can carry, as the writer and the reader of XmlObject
// see them. Not for the library's users.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <string_view>

namespace xmltext {

// The length of the UTF-8 sequence that starts the text, which must not be empty; 0 when it is no
// character of XML's.
inline size_t CharacterLength(std::string_view text) {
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

// The characters that are written as a reference rather than as themselves; null for the others.
inline const char* EscapeOf(char character) {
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

// Printable ASCII that is written as it stands.
inline constexpr auto kPlain = [] {
  std::array<bool, 256> plain{};
  for (int c = ' '; c <= '~'; ++c) plain[c] = c != '&' && c != '<' && c != '>' && c != '"';
  return plain;
}();

// The length of the plain run that starts the text.
inline size_t PlainLength(std::string_view text) {
  size_t length = 0;
  while (length < text.size() && kPlain[static_cast<unsigned char>(text[length])]) ++length;
  return length;
}

inline bool MayStartName(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}
inline bool MayContinueName(char c) {
  return MayStartName(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Whether the name is written as it stands: an ASCII name of XML's.
inline bool IsWellFormedName(std::string_view name) {
  if (name.empty() || !MayStartName(name[0])) return false;
  for (const char c : name) {
    if (!MayContinueName(c)) return false;
  }
  return true;
}

inline bool IsBlank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace xmltext
