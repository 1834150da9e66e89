// The I2C bus to the SFP+ cage, driven pin by pin.
#pragma once

#include "intel/shared/ixgbe/ixgbe_type.h"

// Holds the port's PHY resource. Makes ten attempts, so a silent device costs a second (kErrI2c).
s32 ixgbe_read_i2c_byte_generic(ixgbe_hw* hw, u8 offset, u8 device, u8* data);

// A byte of the SFP+ module's identification EEPROM.
s32 ixgbe_read_i2c_eeprom_generic(ixgbe_hw* hw, u8 offset, u8* data);

// Clocks a device out of whatever transfer it was left in.
void ixgbe_i2c_bus_clear(ixgbe_hw* hw);
