// The access core: everything between the adapter modules and the machine.
//
// Nothing here throws or locks, the transmit pool aside: use it from one thread at a time.
#pragma once

#include "intel/src/naladapter.h"   // the adapter record; open and release
#include "intel/src/nalapi.h"       // the operations on an open adapter (device_i.cpp)
#include "intel/src/nalbits.h"      // bits and fields
#include "intel/src/naldebug.h"     // traces
#include "intel/src/naldispatch.h"  // the table that a module fills
#include "intel/src/nalflash.h"     // flash chips
#include "intel/src/nalgeneric.h"   // slots that several modules share (devicegen_i.cpp)
#include "intel/src/nalmodule.h"    // the choice of a module
#include "intel/src/naloffload.h"   // offload features
#include "intel/src/nalos.h"        // start and stop, registers, memory, time (linux/library/)
#include "intel/src/nalpci.h"       // configuration space and the bus scan (hwbus_i, pciexp_i, naldevice)
#include "intel/src/nalrecords.h"   // MAC types, InitFlags, link records
#include "intel/src/nalring.h"      // the arithmetic of descriptor rings
#include "intel/src/nalstatus.h"    // statuses (strings.cpp)
#include "intel/src/naltransmit.h"  // the transmit pool
#include "intel/src/nalutil.h"      // polling, scope guard, owned memory
