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

// The values of the statuses above and of the access core's that the tests give, as they reach a caller.
enum CUDL_DIAG_STATUS_CODES : NAL_STATUS {
  CUDL_REGISTER_TEST_FAILED = 0xC86B8001,
  CUDL_INTERRUPT_TEST_FAILED = 0xC86B8002,
  CUDL_EEPROM_TEST_FAILED = 0xC86B8006,
  CUDL_FIFO_TEST_FAILED = 0xC86B8009,
  CUDL_PHY_REGISTER_TEST_FAILED = 0xC86B8011,
  CUDL_PHY_WRITE_FAILED = 0xC86B8013,
  CUDL_OPERATOR_TERMINATION = 0x486B6004,
  CUDL_FUNCTION_TABLE_INIT_FAILURE = 0xC86B6006,
  CUDL_CALLBACK_NOT_REGISTERED = 0xC86B600B,
  CUDL_ADAPTER_NOT_READY = 0xC86B600C,
  CUDL_PACKET_NOT_RECEIVED = 0xC86B7014,
  CUDL_LOOPBACK_FAILED = 0xC86B7015,
  CUDL_ADAPTER_LIST_NOT_GENERATED = 0xC86B7016,
  CUDL_EXTERNAL_LOOPBACK_FAILED = 0xC86B7017,
  CUDL_EEPROM_UNCONFIGURED = 0x486B7019,
  CUDL_PACKET_FAILED_VALIDATION = 0x486B701A,
  CUDL_LOOPBACK_SETUP_FAILED = 0xC86B701B,
  CUDL_NO_PACKETS_TRANSFERRED = 0xC86B701C,
  CUDL_ICH_FLASH_CONFIGURATION_ERROR = 0xC86B701E,
  CUDL_VLAN_PACKET_FAILED_VALIDATION = 0x486B7020,
  CUDL_NOT_ENOUGH_SPACE = 0xC86A0002,
  CUDL_NOT_IMPLEMENTED = 0xC86A0003,
  CUDL_ADAPTER_HAS_NO_LINK = 0xC86A2008,
  CUDL_RESOURCE_ALLOCATION_FAILED = 0xC86A2013,
  CUDL_DEVICE_NOT_SUPPORTED = 0xC86A201F,
};
