// The 3-wire EEPROM and the parallel flash that older adapters carry side by side.
#pragma once

#include <memory>
#include <vector>

#include "sim/adapter_config.h"
#include "sim/hardware/flash.h"
#include "sim/hardware/serial_eeprom.h"

namespace sim {

class BoardMemories {
 public:
  // Adds the MAC address to `words` as words 0 to 2 and the checksum as the last. `eeprom-checksum`
  // flips a bit of the word before that, and `unwritable-nvm` holds for both chips.
  BoardMemories(const AdapterConfig& config, const std::vector<u16>& words, u16 flash_id, u32 flash_size);

  SerialEeprom& eeprom() { return *eeprom_; }
  ParallelFlash& flash() { return flash_; }
  // Changes one word and the checksum with it.
  void SetEepromWord(u32 index, u16 value);
  // The EEPROM's words, then the flash's bytes.
  std::vector<u16> Image() const;

  // The EEPROM's pins as register bits: 0 clock, 1 chip select, 2 data in; and 3 data out.
  void DrivePins(u32 pins) { eeprom_->Drive((pins & 2) != 0, (pins & 1) != 0, (pins & 4) != 0); }
  u32 OutputPin() const { return eeprom_->data_out() ? 8 : 0; }

  u32 ReadFlash(u32 offset, int width) const;

 private:
  std::unique_ptr<SerialEeprom> eeprom_;
  ParallelFlash flash_;
};

}  // namespace sim
