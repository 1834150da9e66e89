// Wake-on-LAN hooks that succeed unless FAILING_HOOK names them, and leave the request in a file.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>

#include "network/stack/wolhooks.h"

namespace {

// The environment is read anew at each call, so a test can choose another failing hook between
// runs; with the variable unset, every hook succeeds.
bool Succeeds(std::string_view hook) {
  const char* failing = std::getenv("FAILING_HOOK");
  return !failing || failing != hook;
}

}  // namespace

bool FindWolServer(char* server) {
  // Needs room for six bytes, the terminator included.
  std::strcpy(server, "waker");
  return Succeeds("find");
}

bool SendWakeUpRequest(const char* server, int port, const char* request, int requestLength,
                       const char* expectedReply, int expectedReplyLength) {
  // Appends without a newline, and before the outcome is decided, so a failing send is recorded
  // too.
  std::ofstream("requests", std::ios::app)
      << server << ':' << port << '|' << std::string_view(request, requestLength) << '|'
      << std::string_view(expectedReply, expectedReplyLength);
  return Succeeds("send");
}

bool ShutdownSystem() { return Succeeds("shutdown"); }
