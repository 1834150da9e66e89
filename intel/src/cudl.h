// The diagnostics: the list of Intel adapters, and the self-tests that run on them.
//
// Callers need cudlapi.h alone; the rest is for the families. Everything runs on the caller's thread
// between NalInitializeOs and NalExitOs, and nothing throws.
#pragma once

#include "intel/src/cudlapi.h"         // the tests' entries
#include "intel/src/cudlcauses.h"      // the test of interrupt causes
#include "intel/src/cudldiag.h"        // the FIFO and EEPROM tests
#include "intel/src/cudlfunctions.h"   // the table that a family fills
#include "intel/src/cudllockstep.h"    // the transfer engines
#include "intel/src/cudlloopback.h"    // what surrounds a loopback run
#include "intel/src/cudlmsi.h"         // the MSI test
#include "intel/src/cudlnode.h"        // the node and the list
#include "intel/src/cudlpacket.h"      // frames
#include "intel/src/cudlparameters.h"  // the parameter block of a transfer
#include "intel/src/cudlregisters.h"   // register patterns, reset values and scripts
#include "intel/src/cudlstatus.h"      // statuses
#include "intel/src/cudlsupported.h"   // the ids of the tests
#include "intel/src/cudltransfer.h"    // the steps of a transfer
#include "intel/src/nal.h"
