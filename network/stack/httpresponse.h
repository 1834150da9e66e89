// The head of an HTTP response. No input or output.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct ResponseHead {
  std::string statusLine;                 // Up to the line feed, so with its carriage return.
  std::optional<uint64_t> contentLength;  // Of the first such header that starts with a number.
  std::optional<size_t> bodyStart;        // Nothing while the empty line has not come.

  bool IsOk() const { return statusLine.find(" OK") != std::string::npos; }
};

// Takes any bytes as the start of a response. Lines end in a line feed, with or without a carriage return.
// A zero byte ends the text, so a head that holds one is never complete.
ResponseHead ParseResponseHead(std::string_view received);
