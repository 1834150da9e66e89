// Building and reading ICMP messages.
#include "network/stack/icmp.h"

#include <netinet/ip.h>
#include <netinet/ip_icmp.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <optional>

#include "network/interfacerequest.h"
#include "network/stack/sockets.h"
#include "platform/zelcommon/text.h"

namespace {

using Bytes = std::span<const uint8_t>;

// An IPv4 datagram, or the start of one that an error quotes.
struct IcmpDatagram {
  iphdr ip;
  icmphdr icmp;
  Bytes message;  // From the ICMP header on.
};

// Nothing unless both headers are there.
std::optional<IcmpDatagram> SplitDatagram(Bytes bytes) {
  IcmpDatagram datagram{};
  if (bytes.size() < sizeof datagram.ip) return std::nullopt;
  std::memcpy(&datagram.ip, bytes.data(), sizeof datagram.ip);

  const size_t headerSize = datagram.ip.ihl * sizeof(uint32_t);
  if (headerSize < sizeof datagram.ip || bytes.size() < headerSize + kIcmpHeaderSize) return std::nullopt;
  datagram.message = bytes.subspan(headerSize);
  std::memcpy(&datagram.icmp, datagram.message.data(), kIcmpHeaderSize);
  return datagram;
}

std::string ping_format_addr(in_addr_t address) { return FormatIPAddress(*Endpoint({address}).Get()); }

struct ErrorText {
  uint8_t type, code;
  const char* text;
};

constexpr ErrorText kErrorTexts[] = {
    {ICMP_DEST_UNREACH, ICMP_NET_UNREACH, "Destination Net Unreachable"},
    {ICMP_DEST_UNREACH, ICMP_HOST_UNREACH, "Destination Host Unreachable"},
    {ICMP_DEST_UNREACH, ICMP_PROT_UNREACH, "Destination Protocol Unreachable"},
    {ICMP_DEST_UNREACH, ICMP_PORT_UNREACH, "Destination Port Unreachable"},
    {ICMP_DEST_UNREACH, ICMP_SR_FAILED, "Source Route Failed"},
    {ICMP_DEST_UNREACH, ICMP_PKT_FILTERED, "Packet filtered"},
    {ICMP_REDIRECT, ICMP_REDIR_NET, "Redirect Network"},
    {ICMP_REDIRECT, ICMP_REDIR_HOST, "Redirect Host"},
    {ICMP_REDIRECT, ICMP_REDIR_NETTOS, "Redirect Type of Service and Network"},
    {ICMP_REDIRECT, ICMP_REDIR_HOSTTOS, "Redirect Type of Service and Host"},
    {ICMP_TIME_EXCEEDED, ICMP_EXC_TTL, "Time to live exceeded"},
    {ICMP_TIME_EXCEEDED, ICMP_EXC_FRAGTIME, "Frag reassembly time exceeded"},
};

std::string CodeText(const icmphdr& error, const char* typeName) {
  for (const ErrorText& row : kErrorTexts) {
    if (row.type == error.type && row.code == error.code) return row.text;
  }
  return strprintf("%s, Bad Code: %d", typeName, error.code);
}

// Empty for a type that is no error.
std::string ping_print_icmp(const icmphdr& error) {
  const uint32_t field = ntohl(error.un.gateway);
  switch (error.type) {
    case ICMP_DEST_UNREACH:
      return error.code == ICMP_FRAG_NEEDED ? strprintf("Frag needed and DF set (mtu = %u)", field)
                                            : CodeText(error, "Dest Unreachable");
    case ICMP_SOURCE_QUENCH:
      return "Source Quench";
    case ICMP_REDIRECT:
      return CodeText(error, "Redirect") + "(New nexthop: " + ping_format_addr(error.un.gateway) + ")";
    case ICMP_TIME_EXCEEDED:
      return CodeText(error, "Time exceeded");
    case ICMP_PARAMETERPROB:
      return strprintf("Parameter problem: pointer = %u", field >> 24);
    default:
      return "";
  }
}

std::string ErrorReport(const IcmpDatagram& error, uint16_t ident) {
  const std::optional<IcmpDatagram> quoted = SplitDatagram(error.message.subspan(kIcmpHeaderSize));
  const bool aboutOwnEcho = quoted && quoted->icmp.type == ICMP_ECHO && quoted->ip.saddr == error.ip.daddr &&
                            quoted->icmp.un.echo.id == ident;
  const std::string text = ping_print_icmp(error.icmp);
  if (!aboutOwnEcho || text.empty()) return "";
  return strprintf("From %s: %s%s\n", ping_format_addr(error.ip.saddr).c_str(),
                   ping_checksum(error.message) != 0 ? "(BAD CHECKSUM)" : "", text.c_str());
}

}  // namespace

EchoRequest MakeEchoRequest(uint16_t ident, uint16_t sequence, timeval sendTime) {
  icmphdr header{.type = ICMP_ECHO};
  header.un.echo = {ident, sequence};

  EchoRequest request{};
  std::memcpy(request.data(), &header, kIcmpHeaderSize);
  std::iota(request.begin() + kIcmpHeaderSize, request.end(), 0);
  std::memcpy(&request[kIcmpHeaderSize], &sendTime, sizeof sendTime);
  const uint16_t checksum = ping_checksum(request);
  std::memcpy(&request[offsetof(icmphdr, checksum)], &checksum, sizeof checksum);
  return request;
}

EchoAnswer ping_read_reply(Bytes datagram, const EchoRequest& request, in_addr target) {
  const std::optional<IcmpDatagram> received = SplitDatagram(datagram);
  if (!received) return {};

  if (received->icmp.type != ICMP_ECHOREPLY) {
    icmphdr sent{};
    std::memcpy(&sent, request.data(), kIcmpHeaderSize);
    return {.errorReport = ErrorReport(*received, sent.un.echo.id)};
  }
  // Every call has the same identifier and sequence numbers; the send time in the data tells them apart.
  constexpr size_t kEchoedFrom = offsetof(icmphdr, un);
  return {.isReply = received->ip.saddr == target.s_addr && ping_checksum(received->message) == 0 &&
                     std::ranges::equal(received->message.subspan(kEchoedFrom),
                                        Bytes(request).subspan(kEchoedFrom))};
}

uint16_t ping_checksum(Bytes bytes, uint16_t start) {
  uint64_t sum = start;
  for (size_t offset = 0; offset < bytes.size(); offset += sizeof(uint16_t)) {
    uint16_t word = 0;
    std::memcpy(&word, &bytes[offset], std::min(sizeof word, bytes.size() - offset));
    sum += word;
  }
  while (sum > UINT16_MAX) sum = (sum & UINT16_MAX) + (sum >> 16);
  return static_cast<uint16_t>(~sum);
}
