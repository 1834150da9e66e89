// IPv4 sockets with bounded waits, for the tests that send and receive.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdint>

#include "platform/zelcommon/files.h"

// An address and a port, in the form that the socket calls take. The port is given in host order.
struct Endpoint {
  static constexpr socklen_t kSize = sizeof(sockaddr_in);

  explicit Endpoint(in_addr host = {}, uint16_t port = 0)
      : ipv4{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = host} {}

  sockaddr* Get() { return reinterpret_cast<sockaddr*>(&ipv4); }
  const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&ipv4); }

  sockaddr_in ipv4;
};

// Not inherited by programs that the host starts. When it is not open, errno says why.
FileDescriptor OpenIPv4Socket(int type, int protocol = 0);

template <class Value>
bool SetSocketOption(const FileDescriptor& socket, int level, int option, const Value& value) {
  return setsockopt(socket.Get(), level, option, &value, sizeof value) == 0;
}

// -1 when the option cannot be read.
int GetSocketOption(const FileDescriptor& socket, int option);

using Deadline = std::chrono::steady_clock::time_point;

inline Deadline After(std::chrono::milliseconds wait) { return std::chrono::steady_clock::now() + wait; }

// Waits for POLLIN or POLLOUT, or for an error on the socket. False once the deadline has passed, even
// when the socket is ready. Signals neither end nor prolong the wait.
bool WaitForSocket(const FileDescriptor& socket, short event, Deadline deadline);
