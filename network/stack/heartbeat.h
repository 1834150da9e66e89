// The heartbeat exchange between two nodes on one cable.
#pragma once

#include "network/networkdevice.h"

// Broadcasts the heartbeat token on the adapter's interface once a second, and the acknowledgement token
// too once a heartbeat has been heard. True when both tokens have come in on that interface from outside
// this machine; false after `rounds` + 2 seconds, or at once when the sockets cannot be set up (the UDP
// port may be taken). Throws ZelError when there is no shared memory.
//
// A forked child receives. No process, descriptor or memory block outlasts the call.
bool CheckHeartbeat(const NetworkDevice* device, int port, const char* heartbeatToken,
                    const char* acknowledgementToken, int rounds);
