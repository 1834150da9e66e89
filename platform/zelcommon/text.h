// Formatting, comparing, splitting and parsing of text. Letters and digits are those of ASCII.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

[[gnu::format(printf, 1, 2)]] std::string strprintf(const char* format, ...);

// Below, at or above 0 as `a` sorts before, with or after `b` when case is ignored.
int compare_nocase(std::string_view a, std::string_view b);

// Likewise, with case, and with runs of digits compared as numbers: "eth2" sorts before "eth10".
// Only identical texts compare equal.
int strnumcmp(std::string_view a, std::string_view b);

// A terminated copy that the caller releases with delete[].
char* stringdup(std::string_view text);

// Splits a text at single separator characters. A separator at the start, or after another one,
// ends an empty token; one at the very end does not start a token.
class StringTokenizer {
 public:
  StringTokenizer(std::string text, std::string separators);

  bool HasMoreTokens() const { return position_ < text_.size(); }
  // The text up to the next separator, which is passed over too; empty when nothing is left.
  std::string NextToken();
  // The separator that ended the last token; '\0' when the text ended it.
  char GetLastSeparator() const { return lastSeparator_; }
  std::string LeftOverString() const { return text_.substr(position_); }

 private:
  std::string text_;
  std::string separators_;
  size_t position_ = 0;
  char lastSeparator_ = '\0';
};

namespace StringParseUtility {

// The number that the text starts with, as strtol reads it; 0 when it starts with none.
long ParseLong(const std::string& text, int base = 10);

// The low 16 bits of a hexadecimal number; 0 when the text starts with none.
uint16_t ConvertHexString(const std::string& text);

// The text without white space at either end.
std::string Trim(std::string_view text);

}  // namespace StringParseUtility
