// The targets that call a parser directly: numeric expressions, HTTP responses, ICMP datagrams.
#include <arpa/inet.h>
#include <netinet/ip.h>

#include <algorithm>

#include "framework/numericparameter.h"
#include "network/stack/filehelper.h"
#include "network/stack/httpresponse.h"
#include "network/stack/icmp.h"
#include "platform/zelcommon/errors.h"
#include "sim/machine.h"
#include "tests/fuzz/targets/target.h"

namespace fuzz {
namespace {

// The input is the text of an integer parameter.
class Expression : public Target {
 public:
  bool Run(std::string_view input) override {
    constexpr int kLeast = -1000;
    constexpr int kMost = 1 << 30;
    NumericParameter<int> parameter;
    parameter.Set("count", "", "", 1, kLeast, kMost);
    try {
      parameter.SetValue(std::string(input));
    } catch (const FrontendError&) {
      // Only a FrontendError counts as a refusal; another kind of exception leaves Run, just as a
      // broken promise does.
      return false;
    }
    // Holds for accepted text only: 2000000000 fits an int but exceeds kMost, 1073741824, so
    // SetValue has to refuse it.
    Require(parameter.GetValue() >= kLeast && parameter.GetValue() <= kMost, "the value is within bounds");
    return true;
  }
};

// The input is the server's response to the request for a CRC file.
class HttpResponse : public Target {
 public:
  // machine_ is a member, so it exists before this body touches a file. The list in "computed" is
  // made once and serves every Run.
  HttpResponse() {
    sim::WriteFile("data", "abc");
    crc_ = FileHelper::ComputeFileCrc("data", "computed");
  }

  bool Run(std::string_view input) override {
    const ResponseHead head = ParseResponseHead(input);
    Require(input.starts_with(head.statusLine), "the status line is the first");
    if (!head.bodyStart) return false;

    const size_t headSize = *head.bodyStart;
    Require(headSize <= input.size(), "the body starts within what was received");
    // One byte less must leave the head unfinished: of the 19 bytes "HTTP/1.1 200 OK\r\n\r\n", the
    // first 18 give no bodyStart. A headSize of 0 would wrap the count round to the whole input,
    // which has a bodyStart, and so fail here too.
    Require(!ParseResponseHead(input.substr(0, headSize - 1)).bodyStart, "the head ends with its last byte");
    const ResponseHead alone = ParseResponseHead(input.substr(0, headSize));
    Require(alone.bodyStart == headSize && alone.contentLength == head.contentLength,
            "the body has no say in the head");

    sim::WriteFile("received", input.substr(headSize));
    const bool agrees = FileHelper::CompareCrcFiles("computed", "received") == 0;
    // Checked both ways: accepting a wrong list fails, and so does refusing the right one. A
    // missing or additional entry makes the vectors differ.
    Require(agrees == (FileHelper::ReadCrcFile("received") == std::vector{crc_}),
            "only the right list agrees");
    // A matching body under an error status is still no good response.
    return head.IsOk() && agrees;
  }

 private:
  sim::Machine machine_{sim::MachineOptions{}};
  uint64_t crc_ = 0;
};

// The input is what the raw socket delivers after an echo request to 10.77.0.1.
class IcmpDatagram : public Target {
 public:
  bool Run(std::string_view input) override {
    const std::span datagram(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    const EchoAnswer answer = ping_read_reply(datagram, request_, target_);
    if (answer.isReply) {
      Require(input.ends_with(BytesOf(request_).substr(kIcmpHeaderSize)), "a reply holds the request's data");
      // Compares the bytes as they travel, 0a 4d 00 01 from offset 12. On a shorter input substr
      // throws, which also ends the run.
      Require(input.substr(offsetof(iphdr, saddr)).starts_with(BytesOf(target_)), "a reply is the target's");
    }
    const std::string& report = answer.errorReport;
    // The newline is itself counted, so a total of 1 with '\n' last rules out others inside.
    const auto unprintable = std::ranges::count_if(report, [](char c) { return c < ' ' || c > '~'; });
    Require(report.empty() || (report.back() == '\n' && unprintable == 1), "a report is one plain line");
    return answer.isReply;
  }

 private:
  // The view points into the value, which must outlive it.
  template <typename T>
  static std::string_view BytesOf(const T& value) {
    return {reinterpret_cast<const char*>(&value), sizeof value};
  }

  const EchoRequest request_ = MakeEchoRequest(0x1234, 1, {});
  const in_addr target_{inet_addr("10.77.0.1")};
};

}  // namespace

// Of these three, only MakeHttpResponse builds a simulated machine.
std::unique_ptr<Target> MakeExpression() { return std::make_unique<Expression>(); }
std::unique_ptr<Target> MakeHttpResponse() { return std::make_unique<HttpResponse>(); }
std::unique_ptr<Target> MakeIcmpDatagram() { return std::make_unique<IcmpDatagram>(); }

}  // namespace fuzz
