// The controller code's only ways to the hardware: MAC registers, PCI configuration space and the
// chipset's flash window. Register accesses report no failure; trouble shows as a time-out.
#pragma once

#include "intel/shared/e1000/hw.h"
#include "intel/shared/e1000/register_bits.h"
#include "intel/shared/e1000/registers.h"

// Where the 82542 keeps a register of the later layout. Of an array, only the base is known.
u32 e1000_translate_register_82542(u32 offset);

// These translate `offset` for an 82542. For an array, pass its base and the 32-bit element's `index`.
u32 E1000_READ_REG(e1000_hw* hw, u32 offset, u32 index = 0);
void E1000_WRITE_REG(e1000_hw* hw, u32 offset, u32 value);
void E1000_WRITE_REG_ARRAY(e1000_hw* hw, u32 base, u32 index, u32 value);

// Makes the writes so far reach the device.
void E1000_WRITE_FLUSH(e1000_hw* hw);

// Writes a MAC register through the I/O-port window; nothing happens on an adapter without one.
void _NalE1000WriteMacRegPortIo(NAL_ADAPTER_STRUCTURE* adapter, u32 offset, u32 value);

// The 16-bit configuration word at byte `offset`. A failed read leaves `value` as it was.
void e1000_read_pci_cfg(e1000_hw* hw, u32 offset, u16* value);
void e1000_write_pci_cfg(e1000_hw* hw, u32 offset, const u16* value);

// Write bus.pci_cmd_word, which the caller has loaded, with memory-write-invalidate on or off. They do
// nothing unless the adapter was opened with the right to set up its PCI command register.
void e1000_pci_set_mwi(e1000_hw* hw);
void e1000_pci_clear_mwi(e1000_hw* hw);

// Always fails: the PCI Express capability is not read on this platform.
s32 e1000_read_pcie_cap_reg(e1000_hw* hw, u32 offset, u16* value);

// The chipset's flash controller; `base` is e1000_hw::flash_address.
u32 _NalE1000ReadIch8Reg(u64 base, u32 offset);
u16 _NalE1000ReadIch8Reg16(u64 base, u32 offset);
u8 _NalE1000ReadIch8Reg8(u64 base, u32 offset);
void _NalE1000WriteIch8Reg(u64 base, u32 offset, u32 value);
void _NalE1000WriteIch8Reg16(u64 base, u32 offset, u16 value);
void _NalE1000WriteIch8Reg8(u64 base, u32 offset, u8 value);

namespace e1000 {

namespace pci {
inline constexpr u32 DEVICE_ID = 0x02;
inline constexpr u32 COMMAND = 0x04;
inline constexpr u16 kMemoryWriteInvalidate = 1 << 4;
inline constexpr u32 HEADER_TYPE = 0x0E;
inline constexpr u16 kMultiFunction = 1 << 7;
inline constexpr u32 PCIX_COMMAND = 0xE6;
inline constexpr u16 kReadByteCountMask = 0x000C;
inline constexpr u32 PCIX_STATUS_HIGH = 0xEA;
inline constexpr u16 kMaxReadByteCountMask = 0x0060;
}  // namespace pci

// Read, change, write.
void ChangeBits(e1000_hw* hw, u32 offset, u32 clear, u32 set);
inline void SetBits(e1000_hw* hw, u32 offset, u32 bits) { ChangeBits(hw, offset, 0, bits); }
inline void ClearBits(e1000_hw* hw, u32 offset, u32 bits) { ChangeBits(hw, offset, bits, 0); }

inline bool AnySet(e1000_hw* hw, u32 offset, u32 bits) { return (E1000_READ_REG(hw, offset) & bits) != 0; }

}  // namespace e1000
