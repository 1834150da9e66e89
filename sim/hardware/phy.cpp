// Control, status and negotiation of a standard PHY.
#include "sim/hardware/phy.h"

#include <linux/mii.h>

namespace sim {
namespace {
constexpr u16 kGigabitModes = ADVERTISE_1000FULL | ADVERTISE_1000HALF;
}

Phy::Phy(u32 id, bool gigabit) : id_(id), gigabit_(gigabit) { LoadDefaults(); }

void Phy::Reset() { LoadDefaults(); }

void Phy::LoadDefaults() {
  registers_ = {};
  registers_[MII_BMCR] = BMCR_ANENABLE | BMCR_FULLDPLX | (gigabit_ ? BMCR_SPEED1000 : BMCR_SPEED100);
  registers_[MII_ADVERTISE] = ADVERTISE_ALL | ADVERTISE_CSMA;
  registers_[MII_CTRL1000] = gigabit_ ? kGigabitModes : 0;
}

u16 Phy::Read(u32 reg) {
  const bool negotiated = HasLink() && (registers_[MII_BMCR] & BMCR_ANENABLE) != 0;
  switch (reg) {
    case MII_BMSR:
      return BMSR_100FULL | BMSR_100HALF | BMSR_10FULL | BMSR_10HALF | BMSR_ANEGCAPABLE | BMSR_ERCAP |
             (gigabit_ ? BMSR_ESTATEN : 0) | (HasLink() ? BMSR_LSTATUS : 0) |
             (negotiated ? BMSR_ANEGCOMPLETE : 0);
    case MII_PHYSID1:
      return static_cast<u16>(id_ >> 16);
    case MII_PHYSID2:
      return static_cast<u16>(id_);
    case MII_LPA:
      return negotiated ? ADVERTISE_ALL | ADVERTISE_CSMA | LPA_LPACK : 0;
    case MII_EXPANSION:
      return negotiated ? EXPANSION_NWAY : 0;
    case MII_STAT1000:
      return negotiated && gigabit_ ? LPA_1000FULL | LPA_1000HALF | LPA_1000LOCALRXOK | LPA_1000REMRXOK : 0;
    case MII_ESTATUS:
      return gigabit_ ? ESTATUS_1000_TFULL | ESTATUS_1000_THALF : 0;
    default:
      return registers_[reg % registers_.size()];
  }
}

void Phy::Write(u32 reg, u16 value) {
  if (reg == MII_BMCR) value &= ~(BMCR_RESET | BMCR_ANRESTART);
  registers_[reg % registers_.size()] = value;
}

bool Phy::InLoopback() const { return (registers_[MII_BMCR] & BMCR_LOOPBACK) != 0; }

bool Phy::HasLink() const {
  return (registers_[MII_BMCR] & BMCR_PDOWN) == 0 && (wire_alive_ || InLoopback());
}

u32 Phy::Speed() const {
  const u16 control = registers_[MII_BMCR];
  if ((control & BMCR_ANENABLE) == 0) {
    return gigabit_ && (control & BMCR_SPEED1000) != 0 ? 1000 : (control & BMCR_SPEED100) != 0 ? 100 : 10;
  }
  if (gigabit_ && (registers_[MII_CTRL1000] & kGigabitModes) != 0) return 1000;
  return (registers_[MII_ADVERTISE] & (ADVERTISE_100FULL | ADVERTISE_100HALF)) != 0 ? 100 : 10;
}

bool Phy::FullDuplex() const {
  if ((registers_[MII_BMCR] & BMCR_ANENABLE) == 0) return (registers_[MII_BMCR] & BMCR_FULLDPLX) != 0;
  if (Speed() == 1000) return (registers_[MII_CTRL1000] & ADVERTISE_1000FULL) != 0;
  return (registers_[MII_ADVERTISE] & (Speed() == 100 ? ADVERTISE_100FULL : ADVERTISE_10FULL)) != 0;
}

}  // namespace sim
