// What the system's firmware publishes: SMBIOS structures and system-ROM variables.
#pragma once

#include <string>

// XML text with one <structure type=> per SMBIOS structure; none when the table cannot be read.
// Type 209 has properties (smbdef.h): NumberOfEmbeddedNICs, then for each adapter macEmbDev (its
// number from 1), macBus, macDev, macFcn (decimal) and macMacAdr ("00-1B-21-0A-0B-0C").
std::string kovGetSmbiosInfo();

// Reads the system-ROM variable of that name, of whichever vendor. `size` brings the room in
// `buffer` and returns the bytes delivered; a longer value is cut. False when it cannot be read.
bool getEv(const char* name, void* buffer, int* size);
