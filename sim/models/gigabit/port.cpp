// PHY management, link state, and the choice of the way a frame takes.
#include "sim/models/gigabit/port.h"

#include <linux/mii.h>

#include <stdexcept>
#include <utility>

#include "sim/models/gigabit/registers.h"

namespace sim::gigabit {
namespace {

constexpr u32 kData = 0xFFFF;  // of all three management registers

namespace mdic {
constexpr u32 kOperation = 3 << 26;
constexpr u32 kWrite = 1 << 26;
constexpr u32 kRead = 2 << 26;
constexpr u32 kReady = 1 << 28;
constexpr u32 kError = 1 << 30;
constexpr u32 kAddressShift = 21;
}  // namespace mdic

namespace i2c {
constexpr u32 kRead = 1 << 27;
constexpr u32 kReady = 1 << 29;
constexpr u32 kError = 1U << 31;
constexpr u32 kPhyAddress = 3;  // where these boards have it
}  // namespace i2c

constexpr u32 kKumeranRead = 1 << 21;
constexpr u32 kKumeranDiagnostic = 3;
constexpr u16 kKumeranNearEndLoopback = 1 << 12;

constexpr u32 kSerdesLoopback = 0x410;  // in SCTL
constexpr u32 kTxcwNegotiate = 1U << 31;
constexpr u32 kRxcwConfigurationWords = 1 << 29;
constexpr u32 kRxcwSynchronised = 1 << 30;
constexpr u32 kPcsLinkAtGigabit = 0x1D;  // up, 1000 Mb/s, full duplex, synchronised

constexpr u32 RegisterOf(u32 command) { return command >> 16 & 31; }

u16 SwapBytes(u32 value) { return __builtin_bswap16(static_cast<u16>(value)); }

}  // namespace

Port::Port(RegisterFile& registers, const Device& device, Interrupts& interrupts, Cable cable)
    : registers_(registers), controller_(device.controller), media_(device.media), interrupts_(interrupts) {
  if (device.phy != nullptr) phy_ = std::make_unique<PagedPhy>(*device.phy);
  if (media_ == Media::kSgmii) phy_->set_address(i2c::kPhyAddress);
  set_cable(cable);
  DefineManagement();

  registers.OnRead(reg::kStatus, [this] { return ReadStatus(); });
  registers.OnRead(reg::kRxcw, [this] { return ReadRxcw(); });
  registers.OnWrite(reg::kTxcw, [this](u32) { NoteLinkChange(); });
  if (controller_.family == Family::k82575) {
    registers.OnRead(reg::kPcsLstat,
                     [this] { return BitsIf(media_ != Media::kCopper && HasLink(), kPcsLinkAtGigabit); });
  }
}

void Port::DefineManagement() {
  const Family family = controller_.family;
  if (family != Family::k82542 && !controller_.Has(kMdioPins)) {
    registers_.OnWrite(reg::kMdic, [this](u32 written) { RunMdic(written); });
  }
  if (controller_.Has(kMdicConfig)) registers_.Define({reg::kMdicnfg, kAllBits});
  if (family == Family::k82575) registers_.OnWrite(reg::kI2ccmd, [this](u32 written) { RunI2c(written); });
  if (family == Family::k80003 || family == Family::kChipset) {
    registers_.OnWrite(reg::kKumeran, [this](u32 written) { RunKumeran(written); });
  }
}

PagedPhy& Port::phy() {
  if (!phy_) throw std::logic_error("this adapter has no PHY");
  return *phy_;
}

void Port::set_cable(Cable cable) {
  cable_ = cable;
  if (phy_) phy_->set_wire_alive(cable != Cable::kNone);
  NoteLinkChange();
}

void Port::RunMdic(u32 command) {
  const u32 address =
      (controller_.Has(kMdicConfig) ? registers_[reg::kMdicnfg] : command) >> mdic::kAddressShift & 31;
  const bool connected = phy_ && media_ != Media::kSgmii;
  std::optional<u16> data;
  if (connected && (command & mdic::kOperation) == mdic::kRead) {
    data = phy_->ReadAt(address, RegisterOf(command));
  } else if (connected && (command & mdic::kOperation) == mdic::kWrite) {
    if (WritePhy(address, RegisterOf(command), command & kData)) data = command & kData;
  }
  registers_[reg::kMdic] =
      (command & ~kData) | data.value_or(kData) | mdic::kReady | BitsIf(!data, mdic::kError);
}

// The PHY sends and takes the high byte first.
void Port::RunI2c(u32 command) {
  const u32 address = command >> 24 & 7;
  const bool connected = media_ == Media::kSgmii && IsSet(registers_[reg::kCtrlExt], ctrl_ext::kI2cEnable);
  std::optional<u16> data;
  if (connected && IsSet(command, i2c::kRead)) {
    data = phy_->ReadAt(address, RegisterOf(command));
  } else if (connected && WritePhy(address, RegisterOf(command), SwapBytes(command))) {
    data = SwapBytes(command);
  }
  registers_[reg::kI2ccmd] =
      (command & ~kData) | SwapBytes(data.value_or(kData)) | i2c::kReady | BitsIf(!data, i2c::kError);
}

void Port::RunKumeran(u32 command) {
  u16& value = kumeran_[RegisterOf(command)];
  if (!IsSet(command, kKumeranRead)) value = command & kData;
  registers_[reg::kKumeran] = (command & ~kData) | value;
}

// A restart takes the link down for a moment.
bool Port::WritePhy(u32 address, u32 reg, u16 value) {
  const bool answered = phy_->WriteAt(address, reg, value);
  if (answered && reg == MII_BMCR && (value & (BMCR_RESET | BMCR_ANRESTART)) != 0) had_link_ = false;
  NoteLinkChange();
  return answered;
}

void Port::ResetPhy() {
  phy_->Reset();
  had_link_ = false;
  if (controller_.family == Family::kChipset) {
    registers_[reg::kStatus] |= status::kLanInitDone | status::kPhyResetAsserted;
  }
}

void Port::OnControlWritten() {
  if (phy_ && media_ != Media::kSgmii) {
    const u32 control = registers_[reg::kCtrl];
    bool in_reset = IsSet(control, ctrl::kPhyReset);
    if (controller_.Has(kMdioPins)) {
      const u32 pins = registers_[reg::kCtrlExt];
      in_reset = IsSet(pins, ctrl_ext::kPin4IsOutput) && !IsSet(pins, ctrl_ext::kPin4);
      mdio_pins_.Drive(*phy_, IsSet(control, ctrl::kMdioClock),
                       !IsSet(control, ctrl::kMdioDataIsOutput) || IsSet(control, ctrl::kMdioData));
    }
    if (!std::exchange(phy_in_reset_, in_reset) && in_reset) ResetPhy();
  }
  NoteLinkChange();
}

u32 Port::WithInputPins(u32 control) const {
  if (phy_ && controller_.Has(kMdioPins) && !IsSet(control, ctrl::kMdioDataIsOutput)) {
    control = (control & ~ctrl::kMdioData) | BitsIf(mdio_pins_.data_out(), ctrl::kMdioData);
  }
  if (media_ == Media::kFibre && controller_.family != Family::k82575) {
    const bool reports_loss = controller_.family == Family::k82543;
    control = (control & ~ctrl::kPin1) | BitsIf(HasSignal() != reports_loss, ctrl::kPin1);
  }
  return control;
}

void Port::NoteLinkChange() {
  if (std::exchange(had_link_, HasLink()) != HasLink()) interrupts_.Raise(cause::kLinkChange);
}

Loop Port::InternalLoop() const {
  const u32 mode = registers_[reg::kRctl] & rctl::kLoopback;
  if (controller_.family == Family::kChipset) {
    if (IsSet(kumeran_[kKumeranDiagnostic], kKumeranNearEndLoopback)) return Loop::kKumeran;
  } else if (mode == rctl::kLoopbackMac) {
    return Loop::kMac;
  }
  if (phy_ && phy_->InLoopback()) return Loop::kPhy;
  if (media_ == Media::kCopper) return Loop::kNone;

  const bool in_sctl = controller_.family == Family::k82571 || controller_.family == Family::k82575;
  const bool looped =
      in_sctl ? (registers_[reg::kSctl] & kData) == kSerdesLoopback : mode == rctl::kLoopbackTransceiver;
  return looped ? Loop::kTransceiver : Loop::kNone;
}

Loop Port::ActiveLoop() const {
  if (const Loop loop = InternalLoop(); loop != Loop::kNone) return loop;
  if (cable_ != Cable::kPlug || !HasLink()) return Loop::kNone;
  if (media_ == Media::kFibre) return Loop::kPlug;
  return MacSpeed() == phy_->Speed() && phy_->FullDuplex() && phy_->HearsItself() ? Loop::kPlug : Loop::kNone;
}

bool Port::HasSignal() const {
  const Loop loop = InternalLoop();
  return cable_ != Cable::kNone || loop == Loop::kTransceiver || loop == Loop::kPhy;
}

// On fibre the link is negotiated, or forced by software.
bool Port::HasLink() const {
  if (media_ != Media::kFibre) return phy_->HasLink();
  if (!HasSignal() || controller_.family == Family::k82575) return HasSignal();
  const u32 control = registers_[reg::kCtrl];
  const bool negotiated =
      IsSet(registers_[reg::kTxcw], kTxcwNegotiate) && IsSet(ReadRxcw(), kRxcwConfigurationWords);
  return !IsSet(control, ctrl::kLinkReset) && (negotiated || IsSet(control, ctrl::kSetLinkUp));
}

u32 Port::ReadRxcw() const {
  if (media_ != Media::kFibre || !HasSignal()) return 0;
  const bool hears_partner = cable_ == Cable::kPartner && InternalLoop() == Loop::kNone;
  const bool negotiating =
      hears_partner ? partner_negotiates_ : IsSet(registers_[reg::kTxcw], kTxcwNegotiate);
  return kRxcwSynchronised | BitsIf(negotiating, kRxcwConfigurationWords);
}

u32 Port::MacSpeed() const {
  if (media_ == Media::kFibre) return 1000;
  const u32 control = registers_[reg::kCtrl];
  if (!IsSet(control, ctrl::kForceSpeed)) return phy_->Speed();
  return IsSet(control, ctrl::kSpeed1000) ? 1000 : IsSet(control, ctrl::kSpeed100) ? 100 : 10;
}

u32 Port::ReadStatus() const {
  const u32 control = registers_[reg::kCtrl];
  const bool full_duplex = media_ == Media::kFibre || IsSet(control, ctrl::kForceDuplex)
                               ? IsSet(control, ctrl::kFullDuplex)
                               : phy_->FullDuplex();
  const u32 speed = MacSpeed();
  return registers_[reg::kStatus] | BitsIf(full_duplex, status::kFullDuplex) |
         BitsIf(HasLink(), status::kLinkUp) | BitsIf(speed == 100, status::kSpeed100) |
         BitsIf(speed == 1000, status::kSpeed1000) |
         BitsIf(controller_.IsExpress() && !IsSet(control, ctrl::kMasterDisable), status::kMasterEnabled);
}

}  // namespace sim::gigabit
