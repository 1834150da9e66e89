// All between the MAC and the connector: the PHY and the ways to it, the link, and the loopbacks.
#pragma once

#include <array>
#include <memory>

#include "sim/hardware/interrupts.h"
#include "sim/hardware/register_file.h"
#include "sim/models/gigabit/controllers.h"
#include "sim/models/gigabit/mdio_pins.h"

namespace sim::gigabit {

// What the connector holds. A partner can do every speed and sends no frame back.
enum class Cable { kNone, kPlug, kPartner };

// Where a transmitted frame turns back; kNone when it leaves or is lost.
enum class Loop { kNone, kMac, kKumeran, kPhy, kTransceiver, kPlug };

class Port {
 public:
  Port(RegisterFile& registers, const Device& device, Interrupts& interrupts, Cable cable);
  Port(const Port&) = delete;
  Port& operator=(const Port&) = delete;

  void set_cable(Cable cable);
  // Whether a partner on fibre sends configuration words; it does at first.
  void set_partner_negotiates(bool negotiates) { partner_negotiates_ = negotiates; }

  // Throws std::logic_error on a board without one.
  PagedPhy& phy();
  u16& kumeran(u32 reg) { return kumeran_.at(reg); }

  bool HasLink() const;
  Loop ActiveLoop() const;

  // The controller's side: CTRL or CTRL_EXT was written, CTRL is read, the MAC was reset.
  void OnControlWritten();
  u32 WithInputPins(u32 control) const;
  void OnMacReset() { kumeran_ = {}; }

 private:
  void DefineManagement();
  void RunMdic(u32 command);
  void RunI2c(u32 command);
  void RunKumeran(u32 command);
  bool WritePhy(u32 address, u32 reg, u16 value);
  void ResetPhy();
  void NoteLinkChange();

  Loop InternalLoop() const;
  bool HasSignal() const;
  u32 MacSpeed() const;
  u32 ReadStatus() const;
  u32 ReadRxcw() const;

  RegisterFile& registers_;
  const Controller& controller_;
  Media media_;
  Interrupts& interrupts_;
  std::unique_ptr<PagedPhy> phy_;
  MdioPins mdio_pins_;
  std::array<u16, 32> kumeran_{};
  Cable cable_ = Cable::kNone;
  bool partner_negotiates_ = true;
  bool phy_in_reset_ = false;
  bool had_link_ = false;
};

}  // namespace sim::gigabit
