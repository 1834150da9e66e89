// Sharing the EEPROM, the PHYs and the analog registers with the firmware and the other port.
// SW_FW_SYNC says who holds each resource, and is itself changed only under a register semaphore.
#pragma once

#include "intel/shared/ixgbe/ixgbe_api.h"

// The register semaphore of the 82598 and 82599. Gives kErrEeprom after about 100 ms.
s32 ixgbe_get_eeprom_semaphore(ixgbe_hw* hw);
void ixgbe_release_eeprom_semaphore(ixgbe_hw* hw);

// Takes an ixgbe::resource. Gives kErrResourceBusy after about a second.
s32 ixgbe_acquire_swfw_sync(ixgbe_hw* hw, u16 mask);
void ixgbe_release_swfw_sync(ixgbe_hw* hw, u16 mask);

// The register semaphore of the X540. Gives kErrEeprom after about 100 ms.
s32 ixgbe_get_swfw_sync_semaphore(ixgbe_hw* hw);
void ixgbe_release_swfw_sync_semaphore(ixgbe_hw* hw);

// After about a second this takes the resource from a firmware that keeps it. It fails, with
// kErrResourceBusy, only when the register semaphore cannot be had.
s32 ixgbe_acquire_swfw_sync_X540(ixgbe_hw* hw, u16 mask);
void ixgbe_release_swfw_sync_X540(ixgbe_hw* hw, u16 mask);

namespace ixgbe {

// Holds a resource for a scope, if it was granted.
class ResourceLock {
 public:
  ResourceLock(ixgbe_hw* hw, u16 mask)
      : hw_(hw), mask_(mask), status_(ixgbe_acquire_swfw_semaphore(hw, mask)) {}
  ~ResourceLock() {
    if (granted()) ixgbe_release_swfw_semaphore(hw_, mask_);
  }
  ResourceLock(const ResourceLock&) = delete;
  ResourceLock& operator=(const ResourceLock&) = delete;

  bool granted() const { return status_ == kSuccess; }
  s32 status() const { return status_; }

 private:
  ixgbe_hw* hw_;
  u16 mask_;
  s32 status_;
};

// The resource that guards this port's MDIO and I2C buses.
u16 PhyResource(ixgbe_hw* hw);

}  // namespace ixgbe
