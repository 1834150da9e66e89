// How a status is made and described, and every status of the access core and the adapter modules.
#pragma once

#include "intel/src/naltypes.h"

// A status's type. Callers treat every status but 0 as a failure, whatever its type.
inline constexpr u32 kInformation = 0;
inline constexpr u32 kWarning = 1;
inline constexpr u32 kError = 3;

// A status's class: the layer that reports it.
inline constexpr u32 kAdapterLayer = 0xA;
inline constexpr u32 kDiagnosticsLayer = 0xB;

// Composes a status (0 when type and code are both 0) and records its text, which must outlive
// the library. The first text of a status stays; beyond 1,000 statuses none is recorded.
NAL_STATUS NalMakeCode(u32 type, u32 layer, u32 code, const char* text);

// The text of a status, or null for one that was never made here, such as the driver's own.
const char* NalGetStatusCodeDescription(NAL_STATUS status);

// Defines `NAL_STATUS Name()`, which records the text at its first call and is a load after that.
#define NAL_DEFINE_STATUS(Name, type, layer, code, text)                   \
  inline NAL_STATUS Name() {                                               \
    static const NAL_STATUS status = NalMakeCode(type, layer, code, text); \
    return status;                                                         \
  }

NAL_DEFINE_STATUS(NotEnoughSpace, kError, kAdapterLayer, 0x0002, "Not enough space")
NAL_DEFINE_STATUS(NotImplemented, kError, kAdapterLayer, 0x0003, "Not Implemented")
NAL_DEFINE_STATUS(TimeoutError, kError, kAdapterLayer, 0x0004, "Timeout Error")
NAL_DEFINE_STATUS(FeatureNotEnabled, kError, kAdapterLayer, 0x0005, "Feature not enabled in HW")
NAL_DEFINE_STATUS(InvalidHandle, kError, kAdapterLayer, 0x2001, "Adapter handle is invalid")
NAL_DEFINE_STATUS(AdapterInitFailed, kError, kAdapterLayer, 0x2002, "Adapter initialization failed")
NAL_DEFINE_STATUS(AdapterStartRequired, kError, kAdapterLayer, 0x2003,
                  "Adapter start required for this operation")
NAL_DEFINE_STATUS(InvalidMacRegister, kError, kAdapterLayer, 0x2006, "Invalid MAC register")
NAL_DEFINE_STATUS(NoLink, kError, kAdapterLayer, 0x2008, "Adapter has no link")
NAL_DEFINE_STATUS(EepromBadIndex, kError, kAdapterLayer, 0x200A, "EEPROM index is bad or out of range")
NAL_DEFINE_STATUS(EepromBadImage, kError, kAdapterLayer, 0x200B, "EEPROM image is bad")
NAL_DEFINE_STATUS(EepromWriteFailure, kError, kAdapterLayer, 0x200C, "EEPROM write failure")
NAL_DEFINE_STATUS(FlashDoesNotExist, kError, kAdapterLayer, 0x200D, "Flash does not exist")
NAL_DEFINE_STATUS(FlashIdUnknown, kInformation, kAdapterLayer, 0x200E, "Flash ID is unknown")
NAL_DEFINE_STATUS(FlashBadImage, kError, kAdapterLayer, 0x2010, "Flash image is bad")
NAL_DEFINE_STATUS(FlashAccessFailed, kError, kAdapterLayer, 0x2011, "Flash access failed")
NAL_DEFINE_STATUS(AllocationFailed, kError, kAdapterLayer, 0x2013, "Resource allocation failed")
NAL_DEFINE_STATUS(ResourceUnavailable, kError, kAdapterLayer, 0x2014, "Resource is unavailable")
NAL_DEFINE_STATUS(ConnectionToDriverFailed, kError, kAdapterLayer, 0x2015, "Connection to driver failed")
NAL_DEFINE_STATUS(IoctlFailed, kError, kAdapterLayer, 0x2017, "IOCTL to driver failed")
NAL_DEFINE_STATUS(HardwareFailure, kError, kAdapterLayer, 0x2019, "Hardware Failure")
NAL_DEFINE_STATUS(AdapterInUse, kError, kAdapterLayer, 0x201A, "Adapter is already in use")
NAL_DEFINE_STATUS(EepromSizeIncorrect, kError, kAdapterLayer, 0x201B, "EEPROM size is incorrect")
NAL_DEFINE_STATUS(ModuleNotValid, kError, kAdapterLayer, 0x201E, "Module does not contain validity signature")
NAL_DEFINE_STATUS(DeviceNotSupported, kError, kAdapterLayer, 0x201F,
                  "This module does not support this device")
NAL_DEFINE_STATUS(PacketTooLarge, kError, kAdapterLayer, 0x2022,
                  "The packet size is too large for this adapter")
NAL_DEFINE_STATUS(NoReceivePending, kError, kAdapterLayer, 0x2023, "No receive is pending")
NAL_DEFINE_STATUS(TransmitTimedOut, kError, kAdapterLayer, 0x2024, "Transmit packet timed out")
NAL_DEFINE_STATUS(FeatureNotSupported, kError, kAdapterLayer, 0x2026,
                  "The adapter does not support this feature")
NAL_DEFINE_STATUS(EepromReadFailed, kError, kAdapterLayer, 0x2029, "Failed to read EEPROM or EEPROM image.")
NAL_DEFINE_STATUS(AllocatedLessThanRequested, kError, kAdapterLayer, 0x202E,
                  "Resource allocation succeeded but allocated less than requested.")
NAL_DEFINE_STATUS(InvalidPciSlot, kError, kAdapterLayer, 0x4002, "Invalid PCI Slot")
NAL_DEFINE_STATUS(NotAValidPciSlot, kError, kAdapterLayer, 0x4006, "Not a valid PCI slot")
NAL_DEFINE_STATUS(InitializationFailed, kError, kAdapterLayer, 0x8001, "Initialization Failed")
NAL_DEFINE_STATUS(IoFailure, kError, kAdapterLayer, 0x8002, "IO Failure")
NAL_DEFINE_STATUS(MemoryMappingFailed, kError, kAdapterLayer, 0x8004, "Memory Mapping Failed")
NAL_DEFINE_STATUS(AddressNotMapped, kError, kAdapterLayer, 0x8005, "Memory Map Address Not Mapped")
NAL_DEFINE_STATUS(AccessDenied, kError, kAdapterLayer, 0x8009, "Access Denied")
NAL_DEFINE_STATUS(NoMemoryResources, kError, kAdapterLayer, 0x800E,
                  "No PCI memory resources assigned by BIOS or OS!")
NAL_DEFINE_STATUS(IncorrectOs, kError, kAdapterLayer, 0x800F, "Incorrect OS")
NAL_DEFINE_STATUS(DebugStackFull, kError, kAdapterLayer, 0x8010, "Debug Stack Space Is Full")
