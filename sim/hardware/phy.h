// A copper PHY with the standard (clause 22) registers. Paging and vendor registers are a subclass's.
#pragma once

#include <array>

#include "sim/types.h"

namespace sim {

class Phy {
 public:
  Phy(u32 id, bool gigabit);
  virtual ~Phy() = default;

  virtual u16 Read(u32 reg);
  virtual void Write(u32 reg, u16 value);
  // The reset pin. The control register's reset bit only restarts the link.
  virtual void Reset();

  // Whether anything answers on the wire: a partner, or the PHY itself through a plug.
  void set_wire_alive(bool alive) { wire_alive_ = alive; }

  bool InLoopback() const;
  bool HasLink() const;
  // Negotiated with a partner that can do everything, or forced.
  u32 Speed() const;
  bool FullDuplex() const;

 protected:
  std::array<u16, 32> registers_{};

 private:
  void LoadDefaults();

  u32 id_;
  bool gigabit_;
  bool wire_alive_ = true;
};

}  // namespace sim
