// What the wake-on-LAN test needs of its surroundings. A site that has a wake-up server links its own
// definitions in place of wolhooks.cpp.
#pragma once

#include <cstddef>

inline constexpr size_t kWolServerNameSize = 256;

// True when a server was found; its terminated name is then in `server`, of kWolServerNameSize bytes.
bool FindWolServer(char* server);

// True when the server answered the request with the expected reply.
bool SendWakeUpRequest(const char* server, int port, const char* request, int requestLength,
                       const char* expectedReply, int expectedReplyLength);

// True when a shutdown has been started.
bool ShutdownSystem();
