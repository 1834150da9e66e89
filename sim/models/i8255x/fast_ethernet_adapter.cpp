// The registers, the self-test and the PHY of a 10/100 adapter.
#include "sim/models/i8255x/fast_ethernet_adapter.h"

#include <linux/mii.h>

#include <algorithm>
#include <limits>

namespace sim::i8255x {
namespace {

constexpr u16 kIntel = 0x8086;
constexpr std::pair<u16, u16> kDeviceRanges[] = {
    {0x1029, 0x1029}, {0x1030, 0x1034}, {0x1038, 0x103E}, {0x1050, 0x1057}, {0x1059, 0x1059},
    {0x1064, 0x106B}, {0x1091, 0x1095}, {0x10FE, 0x10FE}, {0x1209, 0x1209}, {0x1229, 0x1229},
    {0x2449, 0x2449}, {0x2459, 0x2459}, {0x27DC, 0x27DC},
};
constexpr u8 kDefaultRevision = 8;
constexpr u8 kLargeEepromRevision = 12;

enum Window { kRegisters, kPorts, kFlash };
constexpr u16 kFlashId = 0xBFD5;
constexpr u32 kFlashSize = 0x20000;

// The control block's bytes are the units' status, the pending interrupts, the command and the
// interrupt control.
constexpr u32 kControlBlock = 0x00;
constexpr u32 kPendingBits = 0x0000FF00;
constexpr u32 kSoftwareInterruptPending = 0x00000400;
constexpr u32 kInterruptMask = 0x01000000;
constexpr u32 kRaiseSoftwareInterrupt = 0x02000000;
constexpr u32 kGeneralPointer = 0x04;
constexpr u32 kPort = 0x08;
constexpr u32 kMemoryControl = 0x0C;  // the flash's write gate, and the EEPROM's pins in the third byte
constexpr u32 kFlashGate = 0x3;
constexpr u32 kFlashGateOpen = 0x1;
constexpr u32 kPinShift = 16;
constexpr u32 kMdi = 0x10;
constexpr u32 kLinkChange = 0x18;
constexpr u32 kLinkChanged = 0x80000000;
constexpr u32 kGeneralControl = 0x1C;
constexpr u32 kPhyResetPin = 0x08;

constexpr RegisterFile::Row kRows[] = {
    {kControlBlock, kInterruptMask},
    {kGeneralPointer, 0xFFFFFFFF},
    {kMemoryControl, kFlashGate | 7 << kPinShift},
    {kGeneralControl, 0xFF},
};

enum PortFunction { kSoftwareReset = 0, kSelfTest = 1, kSelectiveReset = 2 };
constexpr u32 kPortFunctionBits = 0xF;
constexpr u32 kSelfTestSignature = 0x5E1F7E57;

enum MdiOperation { kMdiWrite = 1, kMdiRead = 2 };
constexpr u32 kMdiReady = 1 << 28;
constexpr u32 kFibrePhyAddress = 0;
constexpr u32 kCopperPhyAddress = 1;
constexpr u32 kDefaultPhyId = 0x02A80154;

constexpr size_t kLoopbackByte = 10;
constexpr u8 kLoopbackBits = 0xC0;
constexpr u8 kLoopInMac = 0x40;

// Reports its speed and duplex in register 16 or, two kinds of it, with the link in register 17.
class FastEthernetPhy : public Phy {
 public:
  explicit FastEthernetPhy(u32 id) : Phy(id, false), reports_in_17_(id == 0x00154061 || id == 0x004DD061) {}

  u16 Read(u32 reg) override {
    const int mode = (Speed() == 100 ? 2 : 0) | (FullDuplex() ? 1 : 0);
    if (reg == 16 && !reports_in_17_) return mode;
    if (reg == 17 && reports_in_17_) return mode << 13 | (HasLink() ? 1 << 10 : 0);
    return Phy::Read(reg);
  }

  void Write(u32 reg, u16 value) override {
    if (reg == MII_BMCR && (value & BMCR_RESET) != 0) return Reset();
    Phy::Write(reg, value);
  }

 private:
  bool reports_in_17_;
};

std::vector<u16> BlankEeprom(const AdapterConfig& config) {
  return std::vector<u16>(config.revision.value_or(kDefaultRevision) < kLargeEepromRevision ? 64 : 256);
}

}  // namespace

FastEthernetAdapter::FastEthernetAdapter(const AdapterConfig& config, HostMemory& memory)
    : Adapter(config, memory, kDefaultRevision),
      registers_(0x20),
      memories_(config, BlankEeprom(config), kFlashId, kFlashSize),
      units_(*this, [this](std::vector<u8> frame) { Transmit(std::move(frame)); }),
      frame_faults_(config) {
  AddBar(kRegisters, BarKind::kMemory32, 0x1000);
  AddBar(kPorts, BarKind::kIo, 0x40);
  AddBar(kFlash, BarKind::kMemory32, kFlashSize);
  AddBar(kRomBar, BarKind::kMemory32, kFlashSize);
  FitPhy(kDefaultPhyId);
  if (Has(Fault::kStuckRegister) || Has(Fault::kStuckFifo)) FailSelfTests(std::numeric_limits<u32>::max());

  registers_.Define(kRows);
  registers_.OnRead(kControlBlock, [this] { return registers_[kControlBlock] | units_.Status(); });
  registers_.OnWrite(kControlBlock, [this](u32 written) { WriteControlBlock(written); });
  registers_.OnWrite(kPort, [this](u32 written) { WritePort(written); });
  registers_.OnRead(kMemoryControl,
                    [this] { return registers_[kMemoryControl] | memories_.OutputPin() << kPinShift; });
  registers_.OnWrite(kMemoryControl,
                     [this](u32) { memories_.DrivePins(registers_[kMemoryControl] >> kPinShift); });
  registers_.OnWrite(kMdi, [this](u32 written) { RunMdiCycle(written); });
  registers_.OnWrite(kLinkChange,
                     [this](u32 written) { registers_[kLinkChange] &= ~(written & kLinkChanged); });
  registers_.OnWrite(kGeneralControl, [this](u32 written) {
    if ((written & kPhyResetPin) != 0) phy_->Reset();
  });
}

void FastEthernetAdapter::FitPhy(u32 id) {
  phy_ = std::make_unique<FastEthernetPhy>(id);
  phy_->set_wire_alive(!Has(Fault::kNoLink));
}

bool FastEthernetAdapter::InMacLoopback() const {
  return (units_.configuration()[kLoopbackByte] & kLoopbackBits) == kLoopInMac;
}

u32 FastEthernetAdapter::ReadBar(int bar, u32 offset, int width) {
  return bar < kFlash ? registers_.Read(offset, width) : memories_.ReadFlash(offset, width);
}

void FastEthernetAdapter::WriteBar(int bar, u32 offset, int width, u32 value) {
  if (bar < kFlash) {
    registers_.Write(offset, width, value);
  } else if ((registers_[kMemoryControl] & kFlashGate) == kFlashGateOpen) {
    memories_.flash().Write(offset, static_cast<u8>(value));
  }
}

void FastEthernetAdapter::WriteControlBlock(u32 written) {
  registers_[kControlBlock] &= ~(written & kPendingBits);
  if (const auto command = static_cast<u8>(written >> 16))
    units_.Execute(command, registers_[kGeneralPointer]);
  if ((written & kRaiseSoftwareInterrupt) != 0 && !Has(Fault::kNoInterrupt)) {
    registers_[kControlBlock] |= kSoftwareInterruptPending;
  }
}

void FastEthernetAdapter::WritePort(u32 value) {
  switch (value & kPortFunctionBits) {
    case kSelectiveReset:
      units_.SelectiveReset();
      registers_[kControlBlock] = 0;
      break;
    case kSelfTest:
      ++self_test_count_;
      if (IsBusMaster()) {
        const u32 failures = failing_self_tests_ > 0 ? 1 : 0;
        failing_self_tests_ -= failures;
        DmaStore(value & ~kPortFunctionBits, std::array{kSelfTestSignature, failures});
      }
      [[fallthrough]];
    case kSoftwareReset:
      units_.Reset();
      registers_.Reset();
      break;
    default:
      MachineCheck("10/100 controller: unknown PORT function 0x%08x", value);
  }
}

void FastEthernetAdapter::RunMdiCycle(u32 command) {
  const u32 reg = command >> 16 & 0x1F;
  const bool answers = (command >> 21 & 0x1F) == (config().fibre ? kFibrePhyAddress : kCopperPhyAddress);
  const u32 operation = command >> 26 & 3;
  auto data = static_cast<u16>(command);
  if (operation == kMdiRead) data = answers ? phy_->Read(reg) : 0xFFFF;
  if (operation == kMdiWrite && answers) phy_->Write(reg, data);
  registers_[kMdi] = (command & 0xFFFF0000) | kMdiReady | data;
}

void FastEthernetAdapter::Transmit(std::vector<u8> frame) {
  const bool returns = InLoopback() || (config().plug && phy_->HasLink());
  if (returns && frame_faults_.Pass(frame)) units_.Receive(frame);
}

std::unique_ptr<Adapter> MakeFastEthernetAdapter(const AdapterConfig& config, HostMemory& memory) {
  const bool known = std::any_of(std::begin(kDeviceRanges), std::end(kDeviceRanges), [&](const auto& range) {
    return config.device >= range.first && config.device <= range.second;
  });
  return config.vendor == kIntel && known ? std::make_unique<FastEthernetAdapter>(config, memory) : nullptr;
}

}  // namespace sim::i8255x
