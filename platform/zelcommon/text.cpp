// Formatting, comparing, splitting and parsing of text.
#include "platform/zelcommon/text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>

namespace {

// Text helpers that keep no state between calls, apart from StringTokenizer, which walks its own
// copy of the text by a position. The comparison by value eats both texts from the front, a digit
// run or a character at a time, and strnumcmp settles its ties by plain comparison.
constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Taking an unsigned char makes bytes above 127 sort after ASCII, whatever the sign of char.
int LowerCase(unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

int CompareSizes(std::string_view a, std::string_view b) {
  return (a.size() > b.size()) - (a.size() < b.size());
}

// Takes the leading digits off the text and returns them without their leading zeros.
std::string_view TakeNumber(std::string_view& text) {
  std::string_view number = text.substr(0, text.find_first_not_of(kDigits));
  text.remove_prefix(number.size());
  while (number.starts_with('0')) number.remove_prefix(1);
  // A run of zeros comes back empty, so "0" and "000" have equal value.
  return number;
}

// Numbers are compared as texts, so that they may be of any length.
int CompareByValue(std::string_view a, std::string_view b) {
  while (!a.empty() && !b.empty()) {
    if (IsDigit(a[0]) && IsDigit(b[0])) {
      const std::string_view numberA = TakeNumber(a), numberB = TakeNumber(b);
      // Without leading zeros the longer number is the larger: "10" has two digits against one in
      // "2".
      if (numberA.size() != numberB.size()) return CompareSizes(numberA, numberB);
      if (numberA != numberB) return numberA.compare(numberB);
    } else {
      if (a[0] != b[0]) return a.compare(b);
      a.remove_prefix(1);
      b.remove_prefix(1);
    }
  }
  return CompareSizes(a, b);
}

}  // namespace

std::string strprintf(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  char* text = nullptr;
  const int length = vasprintf(&text, format, arguments);
  va_end(arguments);
  // A failed vasprintf leaves no usable buffer, so this comes before the owner takes it.
  if (length < 0) throw std::bad_alloc();

  const std::unique_ptr<char, decltype(&std::free)> owner(text, std::free);
  return std::string(text, length);
}

int compare_nocase(std::string_view a, std::string_view b) {
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    if (const int difference = LowerCase(a[i]) - LowerCase(b[i])) return difference;
  }
  return CompareSizes(a, b);
}

int strnumcmp(std::string_view a, std::string_view b) {
  const int order = CompareByValue(a, b);
  // "a01" and "a1" tie by value; the plain comparison then puts "a01" first.
  return order != 0 ? order : a.compare(b);
}

char* stringdup(std::string_view text) {
  char* copy = new char[text.size() + 1];
  copy[text.copy(copy, text.size())] = '\0';
  return copy;
}

StringTokenizer::StringTokenizer(std::string text, std::string separators)
    : text_(std::move(text)), separators_(std::move(separators)) {}

std::string StringTokenizer::NextToken() {
  const size_t end = std::min(text_.find_first_of(separators_, position_), text_.size());
  std::string token = text_.substr(position_, end - position_);
  // When the text ends the token, `end` is size(), where a std::string yields '\0'.
  lastSeparator_ = text_[end];
  // The cap keeps position_ within the text, since substr throws beyond it. After "a" is taken
  // from "a,", position_ is 2, the size, and no token remains.
  position_ = std::min(end + 1, text_.size());
  return token;
}

namespace StringParseUtility {

long ParseLong(const std::string& text, int base) { return std::strtol(text.c_str(), nullptr, base); }

// Higher bits are dropped: "12345" gives 0x2345.
uint16_t ConvertHexString(const std::string& text) { return static_cast<uint16_t>(ParseLong(text, 16)); }

std::string Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(kWhiteSpace);
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(kWhiteSpace) + 1 - first));
}

}  // namespace StringParseUtility
