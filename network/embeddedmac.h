// The MAC addresses that the system's firmware knows for its embedded adapters.
#pragma once

#include <string>

// Looks in the SMBIOS record of the embedded adapters and, when that exists but does not list the
// location, in the system-ROM variable KTRMAC. The text has the form of its source: as SMBIOS gives
// it, or twelve lower-case hexadecimal digits. Empty when neither knows the location.
std::string GetEmbeddedMacAddress(int bus, int device, int function);
