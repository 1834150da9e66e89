// The ways to a gigabit adapter's MAC and PHY registers, and its station address.
#pragma once

#include <initializer_list>

#include "intel/shared/e1000/phy.h"
#include "intel/src/nal.h"

// Through the memory BAR. InvalidMacRegister, and no access, for an offset that the controller lacks.
NAL_STATUS NalI8254xReadMacRegister32(NAL_ADAPTER_HANDLE adapter, u32 offset, u32* value);
NAL_STATUS NalI8254xWriteMacRegister32(NAL_ADAPTER_HANDLE adapter, u32 offset, u32 value);
// Through the I/O BAR, untranslated; IoFailure when the adapter has none.
NAL_STATUS NalI8254xReadMacRegisterIo32(NAL_ADAPTER_HANDLE adapter, u32 offset, u32* value);
NAL_STATUS NalI8254xWriteMacRegisterIo32(NAL_ADAPTER_HANDLE adapter, u32 offset, u32 value);

// Where this adapter keeps the register: elsewhere only on an 82542. Of an array only the base is
// known, so translate that and then add the index. Translating twice does no harm.
u32 _NalI82542TranslateMacRegister(NAL_ADAPTER_HANDLE adapter, u32 offset);

// These look for the PHY first if none is known. A failed access is HardwareFailure.
NAL_STATUS NalI8254xGetPhyId(NAL_ADAPTER_HANDLE adapter, u32* id);
NAL_STATUS NalI8254xReadPhyRegister16(NAL_ADAPTER_HANDLE adapter, u32 offset, u16* value);
NAL_STATUS NalI8254xWritePhyRegister16(NAL_ADAPTER_HANDLE adapter, u32 offset, u16 value);
// On a BM PHY's two wake-up pages a failure is the controller code's own number.
NAL_STATUS _NaII8254xReadPhyRegister16Ex(NAL_ADAPTER_HANDLE adapter, u32 page, u32 offset, u16* value);
NAL_STATUS _NalI8254xWritePhyRegister16Ex(NAL_ADAPTER_HANDLE adapter, u32 page, u32 offset, u16 value);

// Receive address 0, which also becomes the controller code's idea of the station address.
NAL_STATUS NalI8254xReadAdapterMacAddress(NAL_ADAPTER_HANDLE adapter, u8* address);

namespace i8254x {

// The I/O BAR takes an address in its first dword and shows what is there in its second.
inline constexpr u16 kIoDataPort = 4;

// The offsets of the two halves of a receive address.
u32 ReceiveAddressLow(NAL_ADAPTER_HANDLE adapter, u32 index);
inline u32 ReceiveAddressHigh(NAL_ADAPTER_HANDLE adapter, u32 index) {
  return ReceiveAddressLow(adapter, index) + 4;
}
// Stores the six bytes and returns the high half, which also has the entry's flags.
u32 ReadReceiveAddress(NAL_ADAPTER_HANDLE adapter, u32 index, u8* address);

// For sequences that go on whatever happens. A failed read gives 0, and keeps a change from writing.
u16 ReadPhy(NAL_ADAPTER_HANDLE adapter, u32 offset);
void WritePhy(NAL_ADAPTER_HANDLE adapter, u32 offset, u16 value);
void WritePhy(NAL_ADAPTER_HANDLE adapter, std::initializer_list<e1000::PhyWrite> script);
void ChangePhy(NAL_ADAPTER_HANDLE adapter, u32 offset, u16 clear, u16 set);
inline void SetPhyBits(NAL_ADAPTER_HANDLE adapter, u32 offset, u16 bits) {
  ChangePhy(adapter, offset, 0, bits);
}

// What the PHY says now, not what it has latched.
bool PhyHasLink(NAL_ADAPTER_HANDLE adapter);

}  // namespace i8254x
