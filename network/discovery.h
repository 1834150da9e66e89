// Finding the machine's Ethernet adapters.
#pragma once

#include "framework/testcomponent.h"

// Adds a NetworkDevice to the component's own set for each interface (of index 1 to 255) whose driver
// reports a PCI location and, on a Tovani platform, for each other network controller on the bus.
// The PCI domain is taken to be 0. What cannot be learned of an adapter stays empty.
void IdentifyDevices(DeviceSet& devices);
