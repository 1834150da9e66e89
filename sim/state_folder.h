// The folder, inside the machine, that describes it to the programs that run there. The stand-in
// programs know these names too.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

inline constexpr char kAdaptersFile[] = "/run/lanprobe-sim/adapters";    // a description per line
inline constexpr char kRealTimeFile[] = "/run/lanprobe-sim/real-time";   // present or not
inline constexpr char kCommandLogFile[] = "/run/lanprobe-sim/commands";  // a command line per line
inline constexpr char kDevicesFile[] = "/run/lanprobe-sim/devices";      // seen as /proc/devices
// For the vendors' programs, a line per interface: number, name, driver, MAC address as twelve
// digits, then "sound" or "faulty", then "plugged" or "open".
inline constexpr char kPortsFile[] = "/run/lanprobe-sim/ports";
inline constexpr char kLoadedModulesFolder[] = "/run/lanprobe-sim/loaded";
inline constexpr char kInstalledModulesFolder[] = "/run/lanprobe-sim/installed";
// A link to this library: LD_PRELOAD cannot hold a path with a blank or a colon.
inline constexpr char kPreloadLink[] = "/run/lanprobe-sim/preload.so";
inline constexpr char kToolsFolder[] = "/run/lanprobe-sim/bin";
inline constexpr char kScratchFolder[] = "/run/lanprobe-sim/work";

// Writes a file whole, making the folders above it; throws std::runtime_error.
void WriteFile(const std::filesystem::path& path, std::string_view contents);

// The lines of a file; none when it cannot be read.
std::vector<std::string> ReadLines(const std::filesystem::path& path);

bool IsModuleLoaded(std::string_view name);

}  // namespace sim
