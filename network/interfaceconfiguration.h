// What the system's files say about an interface.
#pragma once

#include "network/networkdevice.h"

// Gives the device its interface's name, settings, name servers, DHCP lease and counters. A lease
// file overrides the other sources, the interface's own address included, also with what it lacks.
void ReadInterfaceConfiguration(NetworkDevice* device, const char* interfaceName);
