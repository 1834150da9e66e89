// The configuration header and the capabilities of a PCI function.
#include "sim/hardware/pci_function.h"

#include <linux/pci_regs.h>

namespace sim {
namespace {

// Emulates configuration space as two byte arrays: the values, and masks of the bits software may
// change. The constructor fills the header and the Add methods append BARs and capabilities, all
// through DefineConfig, which sets value and mask together; WriteConfig then obeys the masks.
// BarAddress, Decodes, IsBusMaster and MsiMessage read the current bytes on each call, so a
// configuration write takes effect without further steps.
constexpr u32 kCommandBits = PCI_COMMAND_IO | PCI_COMMAND_MEMORY | PCI_COMMAND_MASTER;

// The ROM's register lies apart from the numbered BARs, which are 4 bytes each.
u32 BarRegister(int index) {
  return index == PciFunction::kRomBar ? PCI_ROM_ADDRESS : PCI_BASE_ADDRESS_0 + 4 * index;
}

}  // namespace

PciFunction::PciFunction(PciAddress address, const Identity& identity)
    : address_(address), last_link_(PCI_CAPABILITY_LIST) {
  DefineConfig(PCI_VENDOR_ID, 2, identity.vendor);
  DefineConfig(PCI_DEVICE_ID, 2, identity.device);
  // I/O, memory and bus mastering start enabled, so the function works without a command write
  // first.
  DefineConfig(PCI_COMMAND, 2, kCommandBits,
               kCommandBits | PCI_COMMAND_INVALIDATE | PCI_COMMAND_PARITY | PCI_COMMAND_SERR |
                   PCI_COMMAND_INTX_DISABLE);
  DefineConfig(PCI_CLASS_REVISION, 4, identity.class_code << 8 | identity.revision);
  DefineConfig(PCI_CACHE_LINE_SIZE, 2, 0x0010, 0xFFFF);
  DefineConfig(PCI_SUBSYSTEM_VENDOR_ID, 2, identity.subsystem_vendor);
  DefineConfig(PCI_SUBSYSTEM_ID, 2, identity.subsystem_device);
  DefineConfig(PCI_INTERRUPT_LINE, 1, 11, 0xFF);
  DefineConfig(PCI_INTERRUPT_PIN, 1, 1);
}

u32 PciFunction::ReadConfig(u32 offset, int width) const {
  u32 value = 0;
  for (int i = 0; i < width; ++i) value |= u32{config_.at(offset + i)} << (8 * i);
  return value;
}

void PciFunction::WriteConfig(u32 offset, int width, u32 value) {
  for (int i = 0; i < width; ++i, value >>= 8) {
    const u8 mask = writable_.at(offset + i);
    // Bits outside the mask keep their value: with mask 0xF0, writing 0xAB over 0x12 gives 0xA2.
    config_[offset + i] = static_cast<u8>((config_[offset + i] & ~mask) | (value & mask));
  }
}

// Replaces the mask as well as the value, so redefining a field also resets what software may
// write in it.
void PciFunction::DefineConfig(u32 offset, int width, u32 value, u32 writable) {
  for (int i = 0; i < width; ++i) {
    config_.at(offset + i) = static_cast<u8>(value >> (8 * i));
    writable_[offset + i] = static_cast<u8>(writable >> (8 * i));
  }
}

void PciFunction::AddBar(int index, BarKind kind, u32 size) {
  bars_.at(index) = {kind, size};
  const u32 type = kind == BarKind::kIo         ? PCI_BASE_ADDRESS_SPACE_IO
                   : kind == BarKind::kMemory64 ? PCI_BASE_ADDRESS_MEM_TYPE_64
                                                : 0;
  // The size must be a power of two. Its low address bits stay read-only, which is how software
  // finds the size: for a 32-bit memory BAR of 0x20000, writing all ones reads back 0xFFFE0000.
  DefineConfig(BarRegister(index), 4, type, ~(size - 1) | (index == kRomBar ? PCI_ROM_ADDRESS_ENABLE : 0));
  // A 64-bit BAR takes the next register for its high half, so index + 1 must not be used for
  // another BAR.
  if (kind == BarKind::kMemory64) DefineConfig(BarRegister(index + 1), 4, 0, 0xFFFFFFFF);
}

u32 PciFunction::AddCapability(u8 id, u32 size) {
  const u32 offset = next_capability_;
  // Keeps capabilities on 16-byte boundaries: a size of 0x3C takes 0x40.
  next_capability_ += (size + 15) / 16 * 16;
  DefineConfig(PCI_STATUS, 2, ReadConfig(PCI_STATUS, 2) | PCI_STATUS_CAP_LIST);
  // Writes the offset into the previous capability's next pointer, or the header's list pointer
  // for the first. last_link_ may move on only after this.
  DefineConfig(last_link_, 1, offset);
  DefineConfig(offset + PCI_CAP_LIST_ID, 1, id);
  last_link_ = offset + PCI_CAP_LIST_NEXT;
  return offset;
}

void PciFunction::AddMsi() {
  msi_ = AddCapability(PCI_CAP_ID_MSI, 16);
  DefineConfig(msi_ + PCI_MSI_FLAGS, 2, PCI_MSI_FLAGS_64BIT, PCI_MSI_FLAGS_ENABLE);
  DefineConfig(msi_ + PCI_MSI_ADDRESS_LO, 4, 0, 0xFFFFFFFC);
  DefineConfig(msi_ + PCI_MSI_ADDRESS_HI, 4, 0, 0xFFFFFFFF);
  DefineConfig(msi_ + PCI_MSI_DATA_64, 2, 0, 0xFFFF);
}

void PciFunction::AddMsiX(int vectors, int table_bar) {
  constexpr u32 kPendingBitsOffset = 0x2000;
  const u32 msix = AddCapability(PCI_CAP_ID_MSIX, PCI_CAP_MSIX_SIZEOF);
  // The field holds the table size less one: 8 vectors are stored as 7.
  DefineConfig(msix + PCI_MSIX_FLAGS, 2, vectors - 1, PCI_MSIX_FLAGS_ENABLE | PCI_MSIX_FLAGS_MASKALL);
  DefineConfig(msix + PCI_MSIX_TABLE, 4, table_bar);
  // The low three bits name the BAR and the rest is the offset in it, so the table starts at 0 and
  // the pending bits at 0x2000 of the same BAR.
  DefineConfig(msix + PCI_MSIX_PBA, 4, kPendingBitsOffset | table_bar);
}

void PciFunction::AddExpress(int lanes, int generation, ExpressPort port) {
  constexpr u32 kVersion = 2;
  constexpr u32 kSize = 0x3C;
  const u32 express = AddCapability(PCI_CAP_ID_EXP, kSize);
  // Width goes above the four speed bits: 8 lanes at generation 2 give 0x82. Capability and status
  // both get this value, so the link appears to run at its full rate.
  const u32 link = lanes << PCI_EXP_LNKSTA_NLW_SHIFT | generation;
  DefineConfig(express + PCI_EXP_FLAGS, 2, static_cast<u32>(port) << 4 | kVersion);
  DefineConfig(express + PCI_EXP_DEVCTL, 2, 0, 0x7FFF);
  DefineConfig(express + PCI_EXP_LNKCAP, 4, link);
  DefineConfig(express + PCI_EXP_LNKCTL, 2, 0, 0x0FFF);
  DefineConfig(express + PCI_EXP_LNKSTA, 2, link);
  DefineConfig(express + PCI_EXP_DEVCTL2, 2, 0, 0xFFFF);
}

u64 PciFunction::BarAddress(int index) const {
  if (bars_[index].kind == BarKind::kNone) return 0;
  const u64 high = bars_[index].kind == BarKind::kMemory64 ? ReadConfig(BarRegister(index + 1), 4) : 0;
  // Masks off the type bits, and the ROM's enable bit, which share the register with the address.
  return high << 32 | (ReadConfig(BarRegister(index), 4) & ~(bars_[index].size - 1));
}

void PciFunction::SetBarAddress(int index, u32 address) {
  // The qualified name prevents dispatch to an override in a derived class. Only the low register
  // is written, so a 64-bit BAR keeps its high half.
  PciFunction::WriteConfig(BarRegister(index), 4, address);
}

bool PciFunction::Decodes(int index) const {
  if (bars_[index].kind == BarKind::kNone) return false;
  // The ROM needs its own enable bit in addition to the memory bit in the command register.
  if (index == kRomBar && (config_[PCI_ROM_ADDRESS] & PCI_ROM_ADDRESS_ENABLE) == 0) return false;
  return (config_[PCI_COMMAND] & (bars_[index].kind == BarKind::kIo ? PCI_COMMAND_IO : PCI_COMMAND_MEMORY)) !=
         0;
}

bool PciFunction::IsBusMaster() const { return (config_[PCI_COMMAND] & PCI_COMMAND_MASTER) != 0; }

// Without registers of its own, a function reads as all ones, just like an address that no window
// claims.
u32 PciFunction::BusRead(int /*bar*/, u32 /*offset*/, int width) { return WidthMask(width); }

void PciFunction::BusWrite(int /*bar*/, u32 /*offset*/, int /*width*/, u32 /*value*/) {}

std::optional<PciFunction::Message> PciFunction::MsiMessage() const {
  // Offset 0 belongs to the header, so it can stand for a function without MSI.
  if (msi_ == 0 || (ReadConfig(msi_ + PCI_MSI_FLAGS, 2) & PCI_MSI_FLAGS_ENABLE) == 0) return std::nullopt;
  return Message{
      u64{ReadConfig(msi_ + PCI_MSI_ADDRESS_HI, 4)} << 32 | ReadConfig(msi_ + PCI_MSI_ADDRESS_LO, 4),
      static_cast<u16>(ReadConfig(msi_ + PCI_MSI_DATA_64, 2))};
}

}  // namespace sim
