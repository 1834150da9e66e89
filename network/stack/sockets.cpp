// Opening sockets, and waiting for them.
#include "network/stack/sockets.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <climits>

FileDescriptor OpenIPv4Socket(int type, int protocol) {
  return FileDescriptor(socket(AF_INET, type | SOCK_CLOEXEC, protocol));
}

int GetSocketOption(const FileDescriptor& socket, int option) {
  int value = 0;
  socklen_t size = sizeof value;
  return getsockopt(socket.Get(), SOL_SOCKET, option, &value, &size) == 0 ? value : -1;
}

bool WaitForSocket(const FileDescriptor& socket, short event, Deadline deadline) {
  using namespace std::chrono;
  pollfd watched{.fd = socket.Get(), .events = event};
  for (;;) {
    const int64_t left = ceil<milliseconds>(deadline - steady_clock::now()).count();
    if (left <= 0) return false;
    const int ready = poll(&watched, 1, static_cast<int>(std::min<int64_t>(left, INT_MAX)));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}
