// What the system's files say about an interface.
#pragma once

#include "network/configfiles.h"
#include "network/devprocfile.h"
#include "network/networkdevice.h"

// What the system's files say for every interface alike: the name servers, the system-wide settings
// and the counters. Read once for all the interfaces of an identification, as reading them for each
// would cost in proportion to the square of their number.
struct SharedConfiguration {
  SharedConfiguration();

  resolv_conf resolver;
  Networking settings;
  DevProcFile statistics;
};

// Gives the device its interface's name, settings, name servers, DHCP lease and counters. A lease
// file overrides the other sources, the interface's own address included, also with what it lacks.
void ReadInterfaceConfiguration(NetworkDevice* device, const char* interfaceName,
                                const SharedConfiguration& shared);
