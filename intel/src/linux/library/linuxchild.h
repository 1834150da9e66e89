// What a program started by the component needs between fork and exec, prepared before the fork.
// The vendors' back-ends start their programs the same way.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Where the program may lie, in the order in which execvp would try them: the program itself when it
// names a folder, else each folder of PATH. Made before the fork: the child of a host with threads may
// not allocate.
std::vector<std::string> _NalProgramPlaces(std::string_view program);

// In the child, once it has left the host's session: a signal that reached it before was meant for the
// host, and setting it to be ignored drops it. The host's handlers are the host's, and go back to the
// default; what the host ignores stays ignored. Safe between fork and exec.
void _NalLeaveHostSignals() noexcept;
