// The machine's files. Making them needs a mount namespace of the caller's own.
#pragma once

#include <filesystem>
#include <string>

#include "sim/hardware_set.h"

namespace sim {

// Puts private folders over those that the component reads and writes, and a PCI tree in /sys.
void MakePrivateFiles(const HardwareSet& hardware);

// Installs the module tools, and in `directory` the vendors' programs and module files. What is
// already in the directory stays.
void InstallPrograms(const HardwareSet& hardware, const std::filesystem::path& directory);

// Whether InstallPrograms puts a stand-in of that name among the tools.
bool IsSystemTool(const std::string& name);

// The path of this library.
std::filesystem::path SimulatorLibrary();

}  // namespace sim
