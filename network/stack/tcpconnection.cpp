// The TCP connection to the file server. The socket never blocks; every wait has the timeout.
#include <arpa/inet.h>
#include <poll.h>

#include <cerrno>

#include "network/stack/filehelper.h"
#include "network/stack/sockets.h"
#include "platform/zelcommon/errors.h"
#include "platform/zelcommon/trace.h"

namespace {

[[noreturn]] void Fail(const char* message) {
  dbgprintf("%s\n", message);
  throw ZelError(message);
}

bool Reach(const FileHelper::Connection& connection, const Endpoint& server) {
  if (connect(connection.socket.Get(), server.Get(), Endpoint::kSize) == 0) return true;
  return errno == EINPROGRESS && WaitForSocket(connection.socket, POLLOUT, After(connection.timeout)) &&
         GetSocketOption(connection.socket, SO_ERROR) == 0;
}

// The count of one send or receive, made as soon as the socket is ready for it.
template <class Call>
size_t Transfer(const FileHelper::Connection& connection, short event, const char* failure, Call call) {
  const Deadline deadline = After(connection.timeout);
  do {
    const ssize_t count = call(connection.socket.Get());
    if (count >= 0) return count;
  } while (errno == EAGAIN && WaitForSocket(connection.socket, event, deadline));
  Fail(failure);
}

struct BufferSizes {
  int before = -1;
  int after = -1;  // -1 when a step failed.
};

BufferSizes Resize(const FileDescriptor& socket, int option, const char* name, int size) {
  BufferSizes sizes = {.before = GetSocketOption(socket, option)};
  if (sizes.before < 0) return sizes;
  dbgprintf("  Old %s buffer size = %d\n", name, sizes.before);
  if (SetSocketOption(socket, SOL_SOCKET, option, size)) sizes.after = GetSocketOption(socket, option);
  if (sizes.after >= 0) dbgprintf("  New %s buffer size = %d\n", name, sizes.after);
  return sizes;
}

}  // namespace

void FileHelper::InitSocket() { DefaultTcpWindowSize = NewTcpWindowSize = -1; }

void FileHelper::CloseSocket() { dbgprintf("Cleanup()\n"); }

FileHelper::Connection FileHelper::Connect(const char* address, unsigned short port,
                                           std::chrono::seconds timeout) {
  dbgprintf("Connect()\n");
  Connection connection = {OpenIPv4Socket(SOCK_STREAM | SOCK_NONBLOCK, IPPROTO_TCP), timeout};
  if (!connection.socket.IsOpen()) Fail("Error creating socket");
  SetWindowSize(connection.socket, kWindowSize);  // Result ignored: smaller buffers only cost speed.

  in_addr host{};
  if (inet_pton(AF_INET, address, &host) != 1) {
    dbgprintf("inet_pton() failed: invalid address string\n");
    throw ZelError("Bad IP address", std::string("Bad address string:") + address);
  }
  if (!Reach(connection, Endpoint(host, port))) {
    constexpr char kMessage[] = "Error connecting to server";
    dbgprintf("%s: %s\n", kMessage, address);
    throw ZelError(kMessage, std::string(":") + address);
  }
  return connection;
}

int FileHelper::SetWindowSize(const FileDescriptor& socket, int size) {
  dbgprintf("SetWindowSize() with size %d\n", size);
  if (Resize(socket, SO_SNDBUF, "send", size).after < 0) return -1;
  const BufferSizes receive = Resize(socket, SO_RCVBUF, "recv", size);
  if (receive.after < 0) return -1;
  NewTcpWindowSize = receive.after;
  DefaultTcpWindowSize = receive.before;
  return receive.before;
}

size_t FileHelper::SendBuffer(const Connection& connection, const char* data, size_t length) {
  size_t sent = 0;
  while (sent < length) {
    const size_t count = Transfer(connection, POLLOUT, "Error sending data to server", [&](int socket) {
      return send(socket, data + sent, length - sent, MSG_NOSIGNAL);
    });
    if (count == 0) break;
    sent += count;
  }
  return sent;
}

size_t FileHelper::RecvBuffer(const Connection& connection, char* buffer, size_t length) {
  const size_t count = Transfer(connection, POLLIN, "Error receiving data from server",
                                [&](int socket) { return recv(socket, buffer, length, 0); });
  buffer[count] = '\0';
  return count;
}
