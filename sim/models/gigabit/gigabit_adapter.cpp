// The windows, the reset, and the control registers that several units share.
#include "sim/models/gigabit/gigabit_adapter.h"

#include "sim/models/gigabit/register_map.h"
#include "sim/models/gigabit/registers.h"

namespace sim::gigabit {
namespace {

// Joins the controller's units on one register file and routes each access to a PCI window,
// numbered here by BAR, to the unit behind it. ReadBar and WriteBar choose between registers,
// flash and I/O ports, and the ports lead back to the same register and flash methods. A write to
// CTRL or CTRL_EXT informs the port and the boot flash, and may then start a reset or reload the
// NVM. Both of those end in LoadNvm, which restores the station address from the NVM image.
enum Window { kRegisterBar, kFlashBar, kIoBar, kMsiXBar };

constexpr u8 kDefaultRevision = 3;
constexpr u32 kIoSize = 32;
constexpr u32 kIoAddressPort = 0;
constexpr u32 kIoDataPort = 4;
constexpr u32 kIoFlashStart = 0x80000;
constexpr u32 kMsiXSize = 0x4000;
constexpr int kMsiXVectors = 5;

// The buffer split takes effect at a reset, and these semaphores belong to all ports.
constexpr u32 kKeptByReset[] = {reg::kPba, reg::kPbs, reg::kSwsm2, reg::kSwFwSync};

// The missing link outranks the plug setting.
Cable CableOf(const AdapterConfig& config) {
  if (config.Has(Fault::kNoLink)) return Cable::kNone;
  return config.plug ? Cable::kPlug : Cable::kPartner;
}

}  // namespace

// Members are built in the order of their declaration: registers_ before the units that refer to
// it, and boot_flash_ before MakeNvm takes its cells. The factory image goes in before AddFaults,
// which alters it.
GigabitAdapter::GigabitAdapter(const AdapterConfig& config, HostMemory& memory, const Device& device)
    : Adapter(config, memory, kDefaultRevision),
      controller_(device.controller),
      registers_(MakeRegisters(device, config.address.function)),
      interrupts_(registers_, {reg::kIcr, reg::kIcs, reg::kIms, reg::kImc}, controller_.causes,
                  [this] { SendMsi(); }),
      semaphores_(registers_, controller_),
      packet_buffer_(registers_, controller_.buffer, config.address.function),
      port_(registers_, device, interrupts_, CableOf(config)),
      data_path_(*this, registers_, controller_, port_, interrupts_),
      boot_flash_(registers_, controller_.boot_flash),
      nvm_(MakeNvm()) {
  if (controller_.Has(kMailbox)) mailboxes_.emplace(registers_);
  AddWindows();
  DefineControl();
  SetNvmImage(FactoryImage(controller_, config.mac));
  AddFaults();
}

std::unique_ptr<Nvm> GigabitAdapter::MakeNvm() {
  if (controller_.nvm.kind == NvmKind::kChipsetFlash)
    return std::make_unique<ChipsetFlash>(registers_, controller_);
  // This NVM lives in the boot flash's own cells, so the two units work on the same memory.
  if (controller_.nvm.kind == NvmKind::kShadowedFlash)
    return MakeShadowedFlash(registers_, controller_, boot_flash_.cells());
  return MakeEeprom(registers_, controller_);
}

void GigabitAdapter::AddWindows() {
  const bool one_window = controller_.Has(kOneWindow);
  // With one window the flash begins at reg::kEnd, which is where ReadBar and WriteBar split the
  // offsets.
  AddBar(kRegisterBar, BarKind::kMemory32, reg::kEnd + (one_window ? BootFlash::kSize : 0));
  if (controller_.family == Family::kChipset)
    AddBar(kFlashBar, BarKind::kMemory32, ChipsetFlash::kWindowSize);
  if (controller_.boot_flash != BootFlashKind::kNone && !one_window)
    AddBar(kFlashBar, BarKind::kMemory32, BootFlash::kSize);
  if (controller_.Has(kIoWindow)) AddBar(kIoBar, BarKind::kIo, kIoSize);
  if (!controller_.IsExpress()) return;

  AddMsi();
  if (controller_.Has(kMsiX)) {
    AddBar(kMsiXBar, BarKind::kMemory32, kMsiXSize);
    AddMsiX(kMsiXVectors, kMsiXBar);
  }
  // The chipset family counts as Express in IsExpress() and gets MSI, but not this capability.
  if (controller_.family != Family::kChipset) AddExpress(controller_.family == Family::k82573 ? 1 : 4);
}

void GigabitAdapter::DefineControl() {
  // The pins are merged into the value returned; the stored register keeps what software wrote.
  registers_.OnRead(
      reg::kCtrl, [this] { return boot_flash_.WithInputPins(port_.WithInputPins(registers_[reg::kCtrl])); });
  registers_.OnWrite(reg::kCtrl, [this](u32 written) {
    // The units see the written pins first. Reset then calls OnControlWritten again for the values
    // it leaves behind.
    OnControlWritten();
    if (IsSet(written, ctrl::kReset)) Reset();
  });
  registers_.OnWrite(reg::kCtrlExt, [this](u32 written) {
    OnControlWritten();
    if (IsSet(written, ctrl_ext::kReloadNvm)) LoadNvm();
  });
  if (controller_.Has(kResetAlias)) {
    // Forwarded as a full write to CTRL, so that its handler runs and a reset bit works here too.
    registers_.OnWrite(reg::kCtrlDup, [this](u32 written) { registers_.Write(reg::kCtrl, 4, written); });
  }
}

void GigabitAdapter::AddFaults() {
  if (Has(Fault::kStuckRegister)) registers_.StickBits(reg::kFcttv, 1, 1);
  // Seven eighths into the buffer: of 16384 words, number 14336. Dividing first keeps the index
  // below the count.
  if (Has(Fault::kStuckFifo)) packet_buffer_.StickBits(packet_buffer_.word_count() / 8 * 7, 1 << 13, 0);
  if (Has(Fault::kNoInterrupt)) interrupts_.BreakCauses(kAllBits);
  if (Has(Fault::kEepromChecksum)) {
    NvmWords words = NvmImage();
    // The image is programmed without Seal, so the checksum no longer fits. A later SetNvmWord
    // seals the image and so ends this fault.
    words[word::kChecksum - 1] ^= 1;
    SetNvmImage(words);
  }
  if (Has(Fault::kUnwritableNvm)) nvm_->set_writable(false);
}

void GigabitAdapter::SetNvmImage(const NvmWords& words) {
  nvm_->Program(words);
  LoadNvm();
}

void GigabitAdapter::SetNvmWord(u32 index, u16 value) {
  NvmWords words = NvmImage();
  // Works on a copy: an index out of range throws before the NVM is touched.
  words.at(index) = value;
  Seal(words);
  SetNvmImage(words);
}

void GigabitAdapter::OnControlWritten() {
  port_.OnControlWritten();
  boot_flash_.OnControlWritten();
}

void GigabitAdapter::Reset() {
  ++reset_count_;
  u32 kept[std::size(kKeptByReset)];
  // Saved first, because the register file's reset covers these registers as well.
  for (size_t i = 0; i < std::size(kept); ++i) kept[i] = registers_[kKeptByReset[i]];
  registers_.Reset();
  for (size_t i = 0; i < std::size(kept); ++i) registers_[kKeptByReset[i]] = kept[i];

  port_.OnMacReset();
  data_path_.OnMacReset();
  // CTRL has its reset value now, so the units that follow its pins must look again. LoadNvm has
  // to come after the register reset, which would otherwise wipe the station address.
  OnControlWritten();
  LoadNvm();
}

// Fills only the first address filter. Each word holds its first address byte in the low half:
// 0x1100, 0x3322 and 0x5544 give RAL 0x33221100 and RAH 0x5544 plus the valid bit.
void GigabitAdapter::LoadNvm() {
  nvm_->Reload();
  const NvmWords words = NvmImage();
  registers_[reg::kRal] = words[word::kAddress] | u32{words[word::kAddress + 1]} << 16;
  registers_[reg::kRah] = words[word::kAddress + 2] | kAddressValid;
}

u32 GigabitAdapter::ReadBar(int bar, u32 offset, int width) {
  if (bar == kRegisterBar && offset >= reg::kEnd) return ReadFlash(offset - reg::kEnd, width);
  if (bar == kRegisterBar) return ReadRegister(offset, width);
  if (bar == kFlashBar) return ReadFlash(offset, width);
  return bar == kIoBar ? ReadPort(offset, width) : 0;
}

void GigabitAdapter::WriteBar(int bar, u32 offset, int width, u32 value) {
  if (bar == kRegisterBar && offset >= reg::kEnd) return WriteFlash(offset - reg::kEnd, width, value);
  if (bar == kRegisterBar) WriteRegister(offset, width, value, Via::kMemory);
  if (bar == kFlashBar) WriteFlash(offset, width, value);
  if (bar == kIoBar) WritePort(offset, width, value);
}

u32 GigabitAdapter::ReadRegister(u32 offset, int width) {
  if (offset >= reg::kBufferWindow) return packet_buffer_.ReadWindow(offset - reg::kBufferWindow);
  // The 82542 places its registers differently. An offset with no counterpart reads as zero, and a
  // write to it is dropped.
  const auto place = controller_.family == Family::k82542 ? From82542Layout(offset) : offset;
  return place ? registers_.Read(*place, width) : 0;
}

void GigabitAdapter::WriteRegister(u32 offset, int width, u32 value, Via via) {
  // Stands before the return for the buffer window so that those writes are reported too.
  if (observer_) observer_(offset, value, via);
  if (offset >= reg::kBufferWindow) return packet_buffer_.WriteWindow(offset - reg::kBufferWindow, value);
  const auto place = controller_.family == Family::k82542 ? From82542Layout(offset) : offset;
  if (place) registers_.Write(*place, width, value);
}

u32 GigabitAdapter::ReadFlash(u32 offset, int width) {
  if (controller_.family == Family::kChipset) return chipset_flash().window().Read(offset, width);
  u32 value = 0;
  // The boot flash works in bytes, lowest address in the lowest bits: 0x34 and then 0x12 read as
  // 0x1234.
  for (int i = 0; i < width; ++i) value |= u32{boot_flash_.Read(offset + i)} << (8 * i);
  return value;
}

void GigabitAdapter::WriteFlash(u32 offset, int width, u32 value) {
  if (controller_.family == Family::kChipset) return chipset_flash().window().Write(offset, width, value);
  for (int i = 0; i < width; ++i) boot_flash_.Write(offset + i, static_cast<u8>(value >> (8 * i)));
}

// The four data ports are the bytes of the addressed dword.
u32 GigabitAdapter::ReadPort(u32 port, int width) {
  if (port == kIoAddressPort) return io_address_;
  // Unsigned, so ports below the data port wrap to huge values and fail the same test. With 0x100
  // in the address port, port 6 reaches offset 0x102.
  if (port - kIoDataPort >= 4) return 0;
  const u32 offset = (io_address_ & ~3U) + (port - kIoDataPort);
  return offset >= kIoFlashStart ? ReadFlash(offset - kIoFlashStart, width) : ReadRegister(offset, width);
}

void GigabitAdapter::WritePort(u32 port, int width, u32 value) {
  // No return is needed: 0 - 4 wraps, and the next test ends the call.
  if (port == kIoAddressPort) io_address_ = value;
  if (port - kIoDataPort >= 4) return;
  const u32 offset = (io_address_ & ~3U) + (port - kIoDataPort);
  // Addresses from 0x80000 up reach the flash: 0x80010 is flash offset 0x10.
  if (offset >= kIoFlashStart) return WriteFlash(offset - kIoFlashStart, width, value);
  WriteRegister(offset, width, value, Via::kIoPorts);
}

std::unique_ptr<Adapter> MakeGigabitAdapter(const AdapterConfig& config, HostMemory& memory) {
  // Tested first, since FindDevice knows only physical functions.
  if (config.vendor == kIntel && config.device == VirtualFunction::kDeviceId) {
    return std::make_unique<VirtualFunction>(config, memory);
  }
  const std::optional<Device> device = FindDevice(config);
  return device ? std::make_unique<GigabitAdapter>(config, memory, *device) : nullptr;
}

}  // namespace sim::gigabit
