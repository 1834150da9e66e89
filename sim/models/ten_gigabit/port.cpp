// When there is a link, where frames turn back, and the buses to the PHY and the module.
#include "sim/models/ten_gigabit/port.h"

namespace sim::ten_gigabit {
namespace {

// Works out the link and the loop point from register state, the PHY and the cage, and serves the
// buses through which software reaches them. The constructor hooks the registers; a later read of
// the link register goes through Speed, which tries an internal loop first, then asks the PHY or,
// without one, SerdesSpeed. The link follows active_autoc_, which changes at a restart or a link
// reset, while autoc_ is what software reads back.
constexpr u32 kMacLoopback = 1 << 15;
constexpr u32 kLaserOff = 1 << 3;
constexpr u32 kAutoc2Serial = 0x20000;
constexpr u32 kPhyAddress = 1;

}  // namespace

Port::Port(RegisterFile& registers, const Board& board, const AdapterConfig& config)
    : registers_(registers),
      board_(board),
      has_plug_(config.plug),
      partner_speed_(config.Has(Fault::kNoLink) ? 0 : 10000),
      autoc_(board.autoc),
      active_autoc_(board.autoc) {
  if (board.phy_id != 0) FitPhy(board.phy_id);
  registers.Define({reg::kPins, 0xFFFF});
  registers.Define({reg::kAutoc2, kAllBits, BitsIf(board.wiring == Wiring::kCage, kAutoc2Serial)});
  registers.OnRead(reg::kAutoc, [this] { return autoc_; });
  registers.OnWrite(reg::kAutoc, [this](u32 written) {
    autoc_ = written & ~autoc::kRestart;
    // Without the restart bit a new mode reads back, but the link keeps running on the old one.
    if (IsSet(written, autoc::kRestart)) active_autoc_ = autoc_;
  });
  registers.OnRead(reg::kLinks, [this] { return ReadLinks(); });
  registers.Define({reg::kMdioData, 0xFFFF});
  registers.OnWrite(reg::kMdioCommand, [this](u32 command) { RunMdioCommand(command); });
  if (!board.IsX540()) WireAnalogWindow(board.Is82598() ? 0x4800 : 0x14F00);
  WireI2cPins();
  if (board.wiring != Wiring::kCage && board.wiring != Wiring::kCageBehindNl) cage_.Remove();
}

void Port::ResetLink() { autoc_ = active_autoc_ = board_.autoc; }

Loop Port::InternalLoop() const {
  const u32 mode = active_autoc_ & autoc::kModeMask;
  if (IsSet(registers_[reg::kMacControl], kMacLoopback)) {
    // MAC loopback hides the later loop points: in any other mode the answer is kNone, even if the
    // transceiver or the PHY is looped.
    return mode == autoc::kMode10gParallel ? Loop::kMac : Loop::kNone;
  }
  const bool transceiver = board_.Is82598() ? IsSet(analog_[0x24], 0x01) && IsSet(analog_[0x07], 0x10)
                                            : IsSet(analog_[0x86], 0x02) && IsSet(analog_[0x00], 0x01) &&
                                                  mode == autoc::kMode10gSerial;
  if (transceiver) return Loop::kTransceiver;
  return phy_ && phy_->InLoopback() ? Loop::kPhy : Loop::kNone;
}

Loop Port::ActiveLoop() const {
  const Loop loop = InternalLoop();
  // Speed consults InternalLoop rather than this method, which keeps the two from calling each
  // other without end. A plug counts only while there is a speed.
  return loop == Loop::kNone && has_plug_ && Speed() != 0 ? Loop::kPlug : loop;
}

u32 Port::LineSpeed() const {
  const bool has_cage = board_.wiring == Wiring::kCage || board_.wiring == Wiring::kCageBehindNl;
  if (has_cage && (!cage_.occupied() || IsSet(registers_[reg::kPins], kLaserOff))) return 0;
  const bool lanes_down = board_.Is82598() && IsSet(analog_[0x24], 0x10);
  return lanes_down ? 0 : partner_speed_;
}

u32 Port::SerdesSpeed(u32 line_speed) const {
  switch (active_autoc_ & autoc::kModeMask) {
    case autoc::kMode10gParallel:
    case autoc::kMode10gSerial:
      return line_speed == 10000 ? 10000 : 0;
    case autoc::kMode1g:
    case autoc::kMode1gAutoneg:
    case autoc::kModeSgmii:
      // With kCage wiring the far end must run at exactly 1000; with other wiring any line speed
      // will do, so a 10000 partner still links at 1000.
      return line_speed == 1000 || (line_speed != 0 && board_.wiring != Wiring::kCage) ? 1000 : 0;
    default:
      // KR wins over KX4 when both are offered, and a KR that fails to train gives 0 instead of
      // falling back.
      if (line_speed == 10000 && IsSet(active_autoc_, autoc::kKr)) return kr_trains_ ? 10000 : 0;
      if (line_speed == 10000 && IsSet(active_autoc_, autoc::kKx4)) return 10000;
      return line_speed != 0 && IsSet(active_autoc_, autoc::kKx) ? 1000 : 0;
  }
}

u32 Port::Speed() const {
  if (InternalLoop() != Loop::kNone) return 10000;
  return phy_ ? phy_->Speed(LineSpeed()) : SerdesSpeed(LineSpeed());
}

u32 Port::ReadLinks() const {
  constexpr u32 kUpAndNegotiated = 3U << 30;
  const u32 speed = Speed();
  if (speed == 0) return 0;
  if (board_.Is82598()) return kUpAndNegotiated | BitsIf(speed == 10000, 1 << 29);
  // Here 10 Gb/s reads 0xF0000000 and any other speed 0xE0000000, the value that means 10 Gb/s on
  // an 82598.
  return kUpAndNegotiated | (speed == 10000 ? 3 : 2) << 28;
}

void Port::RunMdioCommand(u32 command) {
  enum Cycle { kAddress, kWrite, kRead };
  constexpr u32 kStart = 1 << 30;
  if (!IsSet(command, kStart)) return;
  const u32 own_resource = IsSet(registers_[reg::kStatus], 1 << 2) ? 0x4 : 0x2;
  if (!IsSet(registers_[reg::kResources], own_resource))
    MachineCheck("MDIO cycle without the PHY's semaphore");

  const u32 device = command >> 16 & 0x1F;
  const u32 cycle = command >> 26 & 3;
  const bool answers = phy_ && (command >> 21 & 0x1F) == kPhyAddress;
  u32& data = registers_[reg::kMdioData];
  if (cycle == kRead) {
    const u32 value = answers ? phy_->Read(device, mdio_addresses_[device], LineSpeed()) : 0xFFFF;
    // Read data lands in the upper half and the write data below it is preserved; 0xFFFF is what a
    // cycle without an answer reads.
    data = value << 16 | (data & 0xFFFF);
  } else if (answers && cycle == kAddress) {
    mdio_addresses_[device] = static_cast<u16>(command);
  } else if (answers && cycle == kWrite) {
    phy_->Write(device, mdio_addresses_[device], static_cast<u16>(data));
  }
}

void Port::WireAnalogWindow(u32 window) {
  constexpr u32 kReadCommand = 1 << 16;
  registers_.OnWrite(window, [this, window](u32 command) {
    u8& cell = analog_[command >> 8 & 0xFF];
    if (!IsSet(command, kReadCommand)) cell = static_cast<u8>(command);
    // Writing 0x2410 stores 0x10 in analog register 0x24; writing 0x12400 then fetches it, leaving
    // 0x2410 in the window.
    registers_[window] = (command & 0xFF00) | cell;
  });
}

void Port::WireI2cPins() {
  constexpr u32 kClockOut = 1 << 1;
  constexpr u32 kDataIn = 1 << 2;
  constexpr u32 kDataOut = 1 << 3;
  registers_.Define({reg::kI2c, kClockOut | kDataOut, kClockOut | kDataOut});
  registers_.OnWrite(reg::kI2c,
                     [this](u32 pins) { cage_.Drive(IsSet(pins, kClockOut), IsSet(pins, kDataOut)); });
  registers_.OnRead(reg::kI2c, [this] { return registers_[reg::kI2c] | BitsIf(cage_.data_line(), kDataIn); });
}

}  // namespace sim::ten_gigabit
