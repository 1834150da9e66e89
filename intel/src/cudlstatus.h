// The statuses of the diagnostics. A warning fails a test just as an error does.
#pragma once

#include "intel/src/nalstatus.h"

NAL_DEFINE_STATUS(OperatorTermination, kWarning, kDiagnosticsLayer, 0x6004, "Operator termination")
NAL_DEFINE_STATUS(FunctionTableInitFailure, kError, kDiagnosticsLayer, 0x6006, "Function table init failure")
NAL_DEFINE_STATUS(CallbackNotRegistered, kError, kDiagnosticsLayer, 0x600B,
                  "Callback could not be registered")
NAL_DEFINE_STATUS(AdapterNotReady, kError, kDiagnosticsLayer, 0x600C, "Adapter not ready")
NAL_DEFINE_STATUS(PacketNotReceived, kError, kDiagnosticsLayer, 0x7014, "Expected packet was not received")
NAL_DEFINE_STATUS(LoopbackFailed, kError, kDiagnosticsLayer, 0x7015, "Loopback failed")
NAL_DEFINE_STATUS(AdapterListNotGenerated, kError, kDiagnosticsLayer, 0x7016,
                  "Adapter list was not generated")
NAL_DEFINE_STATUS(ExternalLoopbackFailed, kError, kDiagnosticsLayer, 0x7017, "External loopback failed")
NAL_DEFINE_STATUS(EepromUnconfigured, kWarning, kDiagnosticsLayer, 0x7019, "EEPROM is unconfigured")
NAL_DEFINE_STATUS(PacketFailedValidation, kWarning, kDiagnosticsLayer, 0x701A, "Packet failed validation")
NAL_DEFINE_STATUS(LoopbackSetupFailed, kError, kDiagnosticsLayer, 0x701B, "Error setting up loopback mode")
NAL_DEFINE_STATUS(NoPacketsTransferred, kError, kDiagnosticsLayer, 0x701C, "LB: No packets were transferred.")
NAL_DEFINE_STATUS(IchFlashConfigurationError, kError, kDiagnosticsLayer, 0x701E,
                  "ICH Flash Configuration Error.")
NAL_DEFINE_STATUS(VlanPacketFailedValidation, kWarning, kDiagnosticsLayer, 0x7020,
                  "Packet failed validation with VLAN tag")
NAL_DEFINE_STATUS(RegisterTestFailed, kError, kDiagnosticsLayer, 0x8001, "Register test failed")
NAL_DEFINE_STATUS(InterruptTestFailed, kError, kDiagnosticsLayer, 0x8002, "Interrupt test failed")
NAL_DEFINE_STATUS(EepromTestFailed, kError, kDiagnosticsLayer, 0x8006, "EEPROM test failed")
NAL_DEFINE_STATUS(FifoTestFailed, kError, kDiagnosticsLayer, 0x8009, "FIFO test failed")
NAL_DEFINE_STATUS(PhyRegisterTestFailed, kError, kDiagnosticsLayer, 0x8011, "PHY register test failed")
NAL_DEFINE_STATUS(PhyWriteFailed, kError, kDiagnosticsLayer, 0x8013, "PHY write failed")
