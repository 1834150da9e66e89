// ICMP messages (RFC 792): the echo request, and what a received datagram says about it. No input or output.
#pragma once

#include <netinet/in.h>
#include <sys/time.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>

inline constexpr size_t kIcmpHeaderSize = 8;
inline constexpr size_t datalen = 56;  // The data bytes of an echo request.

using EchoRequest = std::array<uint8_t, kIcmpHeaderSize + datalen>;

// Identifier, sequence number and time are written in the machine's byte order.
EchoRequest MakeEchoRequest(uint16_t ident, uint16_t sequence, timeval sendTime);

struct EchoAnswer {
  bool isReply = false;     // The target has returned this very request, intact.
  std::string errorReport;  // A whole line, for an ICMP error about an echo with the request's identifier.
};

// Takes any bytes as an IPv4 datagram, header included. What is malformed or foreign gives an empty answer.
EchoAnswer ping_read_reply(std::span<const uint8_t> datagram, const EchoRequest& request, in_addr target);

// The Internet checksum (RFC 1071), in the byte order of the data; 0 over a message that holds its own.
uint16_t ping_checksum(std::span<const uint8_t> bytes, uint16_t start = 0);
