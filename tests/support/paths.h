// Where the build has put what the tests load and run.
#pragma once

#include <string>

namespace support {

// A path below the build directory.
std::string BuildPath(const std::string& relative);

inline std::string LibraryPath() { return BuildPath("lib/liblanprobe.so"); }

// A target that runs one of these programs names it in add_dependencies.
inline std::string HostPath() { return BuildPath("bin/lanprobe-host"); }
inline std::string SimPath() { return BuildPath("bin/lanprobe-sim"); }

}  // namespace support
