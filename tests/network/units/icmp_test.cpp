// ICMP messages, byte for byte.
#include "network/stack/icmp.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kHere = 2, kTarget = 9, kRouter = 1;  // Hosts of 10.0.0.0/24.

const EchoRequest kRequest = MakeEchoRequest(0x1234, 1, {.tv_sec = 5, .tv_usec = 6});

// The checksum field has to be zero while the sum is taken, so whatever the message carried there
// is cleared first; a message needs at least four bytes. In the 20-byte IP header (0x45: version
// 4, five words) total length and header checksum stay zero.
Bytes Datagram(uint8_t from, uint8_t to, Bytes message) {
  message[2] = message[3] = 0;
  const uint16_t checksum = ping_checksum(message);
  std::memcpy(&message[2], &checksum, sizeof checksum);
  Bytes datagram = {0x45, 0, 0, 0, 0, 0, 0, 0, 64, 1, 0, 0, 10, 0, 0, from, 10, 0, 0, to};
  std::ranges::copy(message, std::back_inserter(datagram));
  return datagram;
}

Bytes Reply(uint8_t from, const EchoRequest& request) {
  Bytes message(request.begin(), request.end());
  message[0] = 0;
  return Datagram(from, kHere, message);
}

// An ICMP error quotes the datagram it is about: 28 bytes are the 20 of its IP header and the
// first 8 of the echo, which hold identifier and sequence number. The sender is the source inside
// the quotation; the error itself comes from the router.
Bytes Error(Bytes header, const EchoRequest& request = kRequest, uint8_t sender = kHere) {
  std::copy_n(Datagram(sender, kTarget, {request.begin(), request.end()}).begin(), 28,
              std::back_inserter(header));
  return Datagram(kRouter, kHere, header);
}

EchoAnswer Read(const Bytes& datagram) {
  return ping_read_reply(datagram, kRequest, {inet_addr("10.0.0.9")});
}

TEST(Icmp, EchoRequestHasItsWireForm) {
  // Identifier and sequence number stand low byte first, then seconds and microseconds in 8 bytes
  // each, and from offset 24 a pattern that counts up from 0x10.
  EXPECT_THAT(Bytes(kRequest.begin(), kRequest.begin() + 26),
              testing::ElementsAreArray({8, 0, 0xF9, 0x1A, 0x34, 0x12, 1, 0, 5, 0, 0, 0,    0,
                                         0, 0, 0,    6,    0,    0,    0, 0, 0, 0, 0, 0x10, 0x11}));
  EXPECT_EQ(kRequest.back(), 0x37);
  // The odd last byte counts as 0xF600: 0x0001 + 0xF203 + 0xF4F5 + 0xF600 = 0x2DCF9, folded
  // 0xDCFB, inverted 0x2304.
  EXPECT_EQ(ntohs(ping_checksum(Bytes{0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6})), 0x2304);
}

TEST(Icmp, OnlyTheTargetsIntactReplyCounts) {
  EXPECT_TRUE(Read(Reply(kTarget, kRequest)).isReply);

  EXPECT_FALSE(Read(Reply(kRouter, kRequest)).isReply);
  EXPECT_FALSE(Read(Reply(kTarget, MakeEchoRequest(0x1235, 1, {5, 6}))).isReply);
  EXPECT_FALSE(Read(Reply(kTarget, MakeEchoRequest(0x1234, 0, {5, 6}))).isReply);
  Bytes badChecksum = Reply(kTarget, kRequest);
  // Offset 22 lies in the ICMP checksum, 2 bytes behind the IP header.
  badChecksum[22] ^= 1;
  EXPECT_FALSE(Read(badChecksum).isReply);
}

TEST(Icmp, ErrorsAboutOwnEchoesAreReported) {
  const std::pair<Bytes, std::string> cases[] = {
      {{3, 1, 0, 0, 0, 0, 0, 0}, "Destination Host Unreachable"},
      {{3, 4, 0, 0, 0, 0, 5, 220}, "Frag needed and DF set (mtu = 1500)"},
      {{3, 9, 0, 0, 0, 0, 0, 0}, "Dest Unreachable, Bad Code: 9"},
      {{5, 1, 0, 0, 10, 0, 0, 7}, "Redirect Host(New nexthop: 10.0.0.7)"},
      {{11, 0, 0, 0, 0, 0, 0, 0}, "Time to live exceeded"},
      {{12, 0, 0, 0, 20, 0, 0, 0}, "Parameter problem: pointer = 20"},
  };
  for (const auto& [header, text] : cases)
    EXPECT_EQ(Read(Error(header)).errorReport, "From 10.0.0.1: " + text + "\n");

  const Bytes quench = {4, 0, 0, 0, 0, 0, 0, 0};
  Bytes badChecksum = Error(quench);
  badChecksum[22] ^= 1;
  // Unlike a reply, an error with a wrong checksum is still reported, with a mark.
  EXPECT_EQ(Read(badChecksum).errorReport, "From 10.0.0.1: (BAD CHECKSUM)Source Quench\n");
  EXPECT_EQ(Read(Error(quench, MakeEchoRequest(0x1235, 1, {}))).errorReport, "");
  EXPECT_EQ(Read(Error(quench, kRequest, kRouter)).errorReport, "");
  EXPECT_EQ(Read(Error({13, 0, 0, 0, 0, 0, 0, 0})).errorReport, "") << "a time stamp is no error";
}

TEST(Icmp, DatagramCutAnywhereIsIgnored) {
  for (Bytes datagram : {Reply(kTarget, kRequest), Error({3, 1, 0, 0, 0, 0, 0, 0})}) {
    while (!datagram.empty()) {
      datagram.pop_back();
      // The copy is allocated for the shortened size, whereas pop_back keeps the old capacity, so
      // a read past the cut cannot quietly find the removed bytes.
      const EchoAnswer answer = Read(Bytes(datagram));
      EXPECT_TRUE(!answer.isReply && answer.errorReport.empty()) << datagram.size();
    }
  }
}

}  // namespace
