// Everything between the MAC and the cable: the link, the analog registers, the PHY and the cage.
#pragma once

#include <array>
#include <optional>

#include "sim/models/ten_gigabit/clause45_phy.h"
#include "sim/models/ten_gigabit/registers.h"

namespace sim::ten_gigabit {

// Where a transmitted frame turns back.
enum class Loop { kNone, kMac, kTransceiver, kPhy, kPlug };

class Port {
 public:
  Port(RegisterFile& registers, const Board& board, const AdapterConfig& config);
  Port(const Port&) = delete;
  Port& operator=(const Port&) = delete;

  Loop ActiveLoop() const;
  // In Mb/s; 0 without a link.
  u32 Speed() const;

  // The far end's best speed. Over fibre it is its only one.
  void set_partner_speed(u32 speed) { partner_speed_ = speed; }
  // On a poor backplane there is no link for as long as KR is offered.
  void set_kr_trains(bool trains) { kr_trains_ = trains; }

  // Throws std::bad_optional_access on a board without one.
  Clause45Phy& phy() { return phy_.value(); }
  void FitPhy(u32 id) { phy_.emplace(id, cage_); }
  SfpCage& cage() { return cage_; }
  u8 analog(u8 reg) const { return analog_[reg]; }

  // A link reset loads the EEPROM's link configuration again; a MAC reset leaves the link alone.
  void ResetLink();

 private:
  Loop InternalLoop() const;
  u32 LineSpeed() const;
  u32 SerdesSpeed(u32 line_speed) const;
  u32 ReadLinks() const;
  void RunMdioCommand(u32 command);
  void WireAnalogWindow(u32 window);
  void WireI2cPins();

  RegisterFile& registers_;
  const Board& board_;
  bool has_plug_;
  u32 partner_speed_;
  bool kr_trains_ = true;
  u32 autoc_;
  u32 active_autoc_;  // as of the last restart
  std::array<u8, 256> analog_{};
  SfpCage cage_;
  std::optional<Clause45Phy> phy_;
  std::array<u16, 32> mdio_addresses_{};  // the register that each device was last pointed at
};

}  // namespace sim::ten_gigabit
