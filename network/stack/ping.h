// The ICMP echo probe.
#pragma once

inline constexpr int kPingSetupFailed = -2;

// Sends an echo request to a dotted IPv4 address, and waits a second for the reply. Returns 1 when it came,
// 0 when it did not, and kPingSetupFailed when the target is no address, has no route or is a broadcast
// address, or when the process may not open raw sockets.
//
// System errors go to standard error, ICMP errors to standard output. It uses no signal or timer,
// but a set-user-ID process loses its privilege.
int tcf_ping(const char* target);
