// What survives a power cycle: the EEPROM, by register and by pins, and the serial flash.
#pragma once

#include <functional>

#include "sim/hardware/flash.h"
#include "sim/hardware/serial_eeprom.h"
#include "sim/models/ten_gigabit/registers.h"

namespace sim::ten_gigabit {

class Nvm {
 public:
  // Places in the image that a board leaves the factory with.
  static constexpr u32 kChecksumWord = 0x3F;
  static constexpr u32 kPcieSection = 0x60;
  static constexpr u32 kSanAddresses = 0x80;  // one for each port
  static constexpr u32 kSfpList = 0x90;
  static constexpr u32 kSfpData = 0xA0;  // the block that every listed module shares
  // The block writes kSfpSetting to this analog register of an 82599, or PMA register of an NL PHY.
  static constexpr u8 kSfpAnalogRegister = 0xB1;
  static constexpr u16 kSfpPhyRegister = 0xC317;
  static constexpr u8 kSfpSetting = 0x5C;

  // An Atmel 25DF041A.
  static constexpr u32 kFlashSize = 512 * 1024;

  Nvm(RegisterFile& registers, const Board& board, const AdapterConfig& config);
  Nvm(const Nvm&) = delete;
  Nvm& operator=(const Nvm&) = delete;

  // On the X540 this is the working copy, which a flash update makes permanent. The controller
  // recognises an EEPROM only while word 0 has the signature.
  SerialEeprom& eeprom() { return *eeprom_; }
  // Makes the checksum right again.
  void Seal();
  // Moves the image into another part, and seals it.
  void Refit(u32 words, int address_bits);
  // Reads of a word through the read register never end while this says so.
  void set_read_hangs(std::function<bool(u32 word)> hangs) { read_hangs_ = std::move(hangs); }

  FlashCells& flash() { return flash_.cells(); }
  u8 ReadFlash(u32 address) const { return flash_.cells().Read(address); }
  // Lost unless flash writes are enabled.
  void WriteFlash(u32 address, u8 value);

  // The permanent EEPROM words, followed by the flash.
  std::vector<u16> Image() const;

 private:
  bool IsRecognised() const;
  u32 ReadControl() const;
  void WriteControl(u32 written);
  void StartRead(u32 command);
  void StartWrite(u32 command);

  RegisterFile& registers_;
  const Board& board_;
  int address_bits_ = 16;
  std::unique_ptr<SerialEeprom> eeprom_;
  std::vector<u16> committed_;  // X540
  SerialFlash flash_;
  std::function<bool(u32)> read_hangs_;
};

}  // namespace sim::ten_gigabit
