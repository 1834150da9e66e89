// Reading the head of an HTTP response.
#include "network/stack/httpresponse.h"

#include <charconv>

#include "platform/zelcommon/text.h"

namespace {

std::optional<uint64_t> DeclaredLength(std::string_view line) {
  constexpr std::string_view kName = "Content-Length:";
  if (compare_nocase(line.substr(0, kName.size()), kName) != 0) return std::nullopt;

  const std::string value = StringParseUtility::Trim(line.substr(kName.size()));
  uint64_t length = 0;
  if (std::from_chars(value.data(), value.data() + value.size(), length).ec != std::errc())
    return std::nullopt;
  return length;
}

}  // namespace

ResponseHead ParseResponseHead(std::string_view received) {
  received = received.substr(0, received.find('\0'));
  size_t lineEnd = received.find('\n');
  ResponseHead head = {.statusLine = std::string(received.substr(0, lineEnd))};

  while (lineEnd != std::string_view::npos && !head.bodyStart) {
    const size_t lineStart = lineEnd + 1;
    lineEnd = received.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) break;

    const std::string_view line = received.substr(lineStart, lineEnd - lineStart);
    if (line.empty() || line == "\r") head.bodyStart = lineEnd + 1;
    if (!head.contentLength) head.contentLength = DeclaredLength(line);
  }
  return head;
}
