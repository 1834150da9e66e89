// The bits by which software and firmware share the NVM and the PHY.
#pragma once

#include "sim/hardware/register_file.h"
#include "sim/models/gigabit/controllers.h"

namespace sim::gigabit {

enum class Jam {
  kSoftwareBitHeld,     // SWSM.SMBI stays set, as if the other port's driver had died with it
  kFirmwareBitRefused,  // SWSM.SWESMBI never sticks
  kResourcesHeld,       // firmware owns every resource of SW_FW_SYNC
  kFlagHeld,            // the software flag of EXTCNF_CTRL stays set
  kFlagRefused,         // it never sticks
  kEepromGrantRefused,  // EECD never grants the pins
};

class Semaphores {
 public:
  Semaphores(RegisterFile& registers, const Controller& controller);
  Semaphores(const Semaphores&) = delete;
  Semaphores& operator=(const Semaphores&) = delete;

  // One jam a register: a second one replaces the first.
  void Set(Jam jam);
  void Clear(Jam jam);

  // Whether software holds any of them.
  bool AnyHeld() const;

 private:
  RegisterFile& registers_;
};

}  // namespace sim::gigabit
