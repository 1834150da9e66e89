// One function for each request to the driver; for the access core's own use.
//
// Without a connection nothing is sent, and each answers with the presets of its data part
// (nalioctl.h).
#pragma once

#include "intel/src/nalioctl.h"
#include "intel/src/naltypes.h"

// The descriptor of /dev/nal; -1 while not connected.
extern int Global_NalDeviceFileDescriptor;

// Ports and registers

u8 NalReadPort8Ioctl(u16 port);
u16 NalReadPort16Ioctl(u16 port);
u32 NalReadPort32Ioctl(u16 port);
u8 NalWritePort8Ioctl(u16 port, u8 value);
u8 NalWritePort32Ioctl(u16 port, u32 value);
u8 NalReadRegister8Ioctl(u64 address);
u16 NalReadRegister16Ioctl(u64 address);
u32 NalReadRegister32Ioctl(u64 address);
u8 NalWriteRegister8Ioctl(u64 address, u8 value);
u8 NalWriteRegister16Ioctl(u64 address, u16 value);
u8 NalWriteRegister32Ioctl(u64 address, u32 value);
NAL_STATUS NalMmapAddressIoctl(u64* virtualAddress, u64 physical, const u32* length);
NAL_STATUS NalUnmapAddressIoctl(u64 virtualAddress, u64 physical, u32 length);
void NalDelayMicrosecondsIoctl(u32 microseconds);

// DMA memory, by kernel address

// 0 on failure; `physical` may be null.
u64 _NalAllocateMemoryNonPagedIoctl(u32 size, u32 alignment, u64* physical);
void _NalFreeMemoryNonPagedIoctl(u64 kernelAddress);
// These return the destination.
u64 NalKMemsetIoctl(u64 kernelAddress, u32 value, u64 length);
void* NalKtoUMemcpyIoctl(void* destination, u64 kernelSource, u64 length);
u64 NalUtoKMemcpyIoctl(u64 kernelDestination, const void* source, u64 length);

// Configuration space. A dword that cannot be read is all ones; a byte is left as it was.

NAL_STATUS _NalOSReadPciConfig32Ioctl(u32 index, u32* value, NAL_DEVICE_LOCATION location);
NAL_STATUS _NalOSWritePciConfig32Ioctl(u32 index, u32 value, NAL_DEVICE_LOCATION location);
NAL_STATUS _NalOSWritePciConfigVariableIoctl(u32 index, u8 byteMask, u32 value, NAL_DEVICE_LOCATION location);
NAL_STATUS _NalOsReadPciExByteIoctl(u32 offset, u8* value, NAL_DEVICE_LOCATION location);
NAL_STATUS _NalOsWritePciExByteIoctl(u32 offset, u8 value, NAL_DEVICE_LOCATION location);

// Claims and regions, which all processes share

bool _NalIsAdapterInUse(NAL_DEVICE_LOCATION location);
// Claims the adapter or gives it back; true when the driver accepts.
bool _NalMarkAdapterInUseIoctl(bool inUse, NAL_DEVICE_LOCATION location);
nalioctl::Regions _NalRequestRegionsIoctl(NAL_DEVICE_LOCATION location);
void _NalReleaseRegionsIoctl(u64 deviceHandle, NAL_DEVICE_LOCATION location);

// The driver itself

u32 _NalDriverGetReferenceCount();
void _NalDriverIncrementReferenceCount();
void _NalDriverDecrementReferenceCount();

inline constexpr u32 NAL_DRIVER_VERSION_SIZE = sizeof(nalioctl::Version) + 1;
// Fills NAL_DRIVER_VERSION_SIZE characters; AdapterInitFailed, and nothing written, without an answer.
NAL_STATUS NalGetDriverVersion(char* version);
