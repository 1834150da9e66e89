// A scripted node at the other end of a simulated machine's cables.
#pragma once

#include <arpa/inet.h>
#include <sched.h>
#include <unistd.h>

#include <functional>
#include <future>
#include <stop_token>
#include <thread>

#include "sim/machine.h"

inline sockaddr_in Address(const char* host, uint16_t port = 0) {
  return {.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {inet_addr(host)}};
}

inline const sockaddr* Generic(const sockaddr_in& address) {
  return reinterpret_cast<const sockaddr*>(&address);
}

// Opens a socket bound to the address, and calls `step` with it on a thread until it is destroyed. A receive
// or an accept on the socket gives up after 20 ms. The thread's descriptors are not among the process's.
class ScriptedPeer {
 public:
  ScriptedPeer(const sim::Machine& machine, int type, int protocol, sockaddr_in address,
               const std::function<void(int socket)>& step) {
    std::promise<void> listening;
    machine.OnPeer([&] {
      thread_ = std::jthread([&, step](const std::stop_token& stop) {
        unshare(CLONE_FILES);
        const int socket = Open(type, protocol, address);
        listening.set_value();
        while (!stop.stop_requested()) step(socket);
        close(socket);  // The thread's end would free the port only after the join has returned.
      });
    });
    listening.get_future().wait();
  }

 private:
  static int Open(int type, int protocol, const sockaddr_in& address) {
    const int fd = socket(AF_INET, type, protocol);
    const timeval patience = {.tv_usec = 20000};
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    if (bind(fd, Generic(address), sizeof address) != 0) throw std::runtime_error("the peer cannot bind");
    if (type == SOCK_STREAM) listen(fd, 1);
    return fd;
  }

  std::jthread thread_;
};
