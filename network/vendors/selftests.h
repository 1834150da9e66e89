// The hardware self-tests as the catalog shows them.
#pragma once

#include "framework/test.h"
#include "network/vendors/netmapi.h"

// A new test, which the caller owns. There is none for kAsfTest: the result is then null.
Test* NewSelfTest(MAPITestId id, NetworkDevice* adapter);
