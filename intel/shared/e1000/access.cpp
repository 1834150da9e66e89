// Hands the controller code's hardware accesses to the access core, and one to the gigabit module.
#include "intel/shared/e1000/access.h"

#include "intel/adapters/module0/i8254x_registers.h"
#include "intel/src/nal.h"

using namespace e1000;

namespace {

struct MovedRegister {
  u32 later;
  u32 on_82542;
};

constexpr MovedRegister kMovedRegisters[] = {
    // Flow-control thresholds.
    {reg::FCRTL, 0x0168},
    {reg::FCRTH, 0x0160},
    // Packet-buffer pointers, which nothing else here uses.
    {0x2410, 0x8000},
    {0x2418, 0x8008},
    {0x3410, 0x8010},
    {0x3418, 0x8018},
    // The two receive rings.
    {reg::RDBAL0, 0x0110},
    {reg::RDBAH0, 0x0114},
    {reg::RDLEN0, 0x0118},
    {reg::RDH0, 0x0120},
    {reg::RDT0, 0x0128},
    {reg::RDTR, 0x0108},
    {reg::OfQueue(reg::RDBAL0, 1), 0x0138},
    {reg::OfQueue(reg::RDBAH0, 1), 0x013C},
    {reg::OfQueue(reg::RDLEN0, 1), 0x0140},
    {reg::OfQueue(reg::RDH0, 1), 0x0148},
    {reg::OfQueue(reg::RDT0, 1), 0x0150},
    // The transmit ring.
    {reg::TDBAL0, 0x0420},
    {reg::TDBAH0, 0x0424},
    {reg::TDLEN0, 0x0428},
    {reg::TDH0, 0x0430},
    {reg::TDT0, 0x0438},
    {reg::TIDV, 0x0440},
    // Filter arrays.
    {reg::MTA, 0x0200},
    {reg::RA, 0x0040},
    {reg::VFTA, 0x0600},
};

u32 EffectiveOffset(const e1000_hw* hw, u32 base, u32 index) {
  return (hw->mac.type < e1000_82543 ? e1000_translate_register_82542(base) : base) + index * sizeof(u32);
}

void WritePciCommand(e1000_hw* hw, u16 command) {
  if (hw->back->InitFlags & NAL_INIT_PCI_COMMAND) e1000_write_pci_cfg(hw, pci::COMMAND, &command);
}

}  // namespace

u32 e1000_translate_register_82542(u32 offset) {
  for (const MovedRegister& moved : kMovedRegisters) {
    if (moved.later == offset) return moved.on_82542;
  }
  return offset;
}

u32 E1000_READ_REG(e1000_hw* hw, u32 offset, u32 index) {
  return _NalReadMacReg(hw->back, EffectiveOffset(hw, offset, index));
}

void E1000_WRITE_REG(e1000_hw* hw, u32 offset, u32 value) { E1000_WRITE_REG_ARRAY(hw, offset, 0, value); }

void E1000_WRITE_REG_ARRAY(e1000_hw* hw, u32 base, u32 index, u32 value) {
  NalWriteMacRegister32(hw->back, EffectiveOffset(hw, base, index), value);
}

void E1000_WRITE_FLUSH(e1000_hw* hw) { E1000_READ_REG(hw, reg::STATUS); }

void e1000::ChangeBits(e1000_hw* hw, u32 offset, u32 clear, u32 set) {
  E1000_WRITE_REG(hw, offset, (E1000_READ_REG(hw, offset) & ~clear) | set);
}

void _NalE1000WriteMacRegPortIo(NAL_ADAPTER_STRUCTURE* adapter, u32 offset, u32 value) {
  NalI8254xWriteMacRegisterIo32(adapter, offset, value);
}

void e1000_read_pci_cfg(e1000_hw* hw, u32 offset, u16* value) {
  constexpr u32 kLowBytes = 0x3;
  constexpr u32 kHighBytes = 0xC;
  const bool high = offset % 4 != 0;
  u32 dword = 0;
  if (NalReadPciConfigVariable(offset / 4, high ? kHighBytes : kLowBytes, &dword, hw->back->DeviceLocation) ==
      NAL_SUCCESS) {
    *value = high ? dword >> 16 : dword;
  }
}

void e1000_write_pci_cfg(e1000_hw* hw, u32 offset, const u16* value) {
  _NalWritePciConfig16(offset, *value, hw->back->DeviceLocation);
}

void e1000_pci_set_mwi(e1000_hw* hw) {
  WritePciCommand(hw, hw->bus.pci_cmd_word | pci::kMemoryWriteInvalidate);
}

void e1000_pci_clear_mwi(e1000_hw* hw) {
  WritePciCommand(hw, hw->bus.pci_cmd_word & ~pci::kMemoryWriteInvalidate);
}

s32 e1000_read_pcie_cap_reg(e1000_hw*, u32, u16*) { return 1; }

u32 _NalE1000ReadIch8Reg(u64 base, u32 offset) { return NalReadRegister32(base + offset); }
u16 _NalE1000ReadIch8Reg16(u64 base, u32 offset) { return NalReadRegister16(base + offset); }
u8 _NalE1000ReadIch8Reg8(u64 base, u32 offset) { return NalReadRegister8(base + offset); }
void _NalE1000WriteIch8Reg(u64 base, u32 offset, u32 value) { NalWriteRegister32(base + offset, value); }
void _NalE1000WriteIch8Reg16(u64 base, u32 offset, u16 value) { NalWriteRegister16(base + offset, value); }
void _NalE1000WriteIch8Reg8(u64 base, u32 offset, u8 value) { NalWriteRegister8(base + offset, value); }
