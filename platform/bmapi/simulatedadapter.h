// How the stand-in for Broadcom's library reaches an adapter of the simulated machine.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/bmapi/bmapi.h"

struct BmapiSimulatedAdapter {
  uint32_t kind = kBmapiKind5700;
  uint32_t lineSpeed = 0;  // as in BmapiAdapterInfo
  bool hasLink = false;
  bool hasPlug = false;
  bool failsTests = false;
  std::string bootCode;
  std::string pxeCode;
  std::string asfFirmware;
  std::function<void(uint16_t)> blink;
  std::map<std::string, uint32_t> refusals;  // library functions that fail, with their status

  // Kept by the library.
  bool inDiagnosticMode = false;
  bool driverSuspended = false;
};

// Defined by the simulator, and absent from any other process. Null for an interface that is not a
// simulated Broadcom adapter's.
extern "C" BmapiSimulatedAdapter* BmapiFindSimulatedAdapter(const char* interfaceName);
