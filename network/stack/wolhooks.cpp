// The wake-on-LAN hooks of a site without a wake-up server: each does nothing and reports failure.
#include "network/stack/wolhooks.h"

bool FindWolServer(char* /*server*/) { return false; }

bool SendWakeUpRequest(const char* /*server*/, int /*port*/, const char* /*request*/, int /*requestLength*/,
                       const char* /*expectedReply*/, int /*expectedReplyLength*/) {
  return false;
}

bool ShutdownSystem() { return false; }
