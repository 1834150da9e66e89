// Programming an older adapter's EEPROM as the factory would.
#include "sim/hardware/board_memories.h"

#include <bit>

namespace sim {

// Builds both chips from one adapter configuration and applies the faults it names. The order
// matters: each MAC word goes in through SetEepromWord, which also renews the checksum, so the
// checksum fault has to come afterwards to survive, and write access is settled last.
BoardMemories::BoardMemories(const AdapterConfig& config, const std::vector<u16>& words, u16 flash_id,
                             u32 flash_size)
    : eeprom_(MakeMicrowireEeprom(words, std::countr_zero(words.size()))), flash_(flash_id, flash_size) {
  // Each word holds two MAC bytes with the earlier one low: 00 1B becomes 0x1B00.
  for (u32 i = 0; i < 3; ++i)
    SetEepromWord(i, static_cast<u16>(config.mac[2 * i] | config.mac[2 * i + 1] << 8));
  if (config.Has(Fault::kEepromChecksum)) eeprom_->words()[words.size() - 2] ^= 0x0100;
  eeprom_->set_writable(!config.Has(Fault::kUnwritableNvm));
  flash_.cells().set_writable(!config.Has(Fault::kUnwritableNvm));
}

void BoardMemories::SetEepromWord(u32 index, u16 value) {
  std::vector<u16>& words = eeprom_->words();
  words.at(index) = value;
  SealChecksum(words, words.size() - 1);
}

std::vector<u16> BoardMemories::Image() const {
  std::vector<u16> image = eeprom_->words();
  for (u32 i = 0; i < flash_.cells().size(); ++i) image.push_back(flash_.cells().Read(i));
  return image;
}

u32 BoardMemories::ReadFlash(u32 offset, int width) const {
  u32 value = 0;
  // The lowest address supplies the lowest byte: 34 12 reads as 0x1234.
  for (int i = 0; i < width; ++i) value |= u32{flash_.Read(offset + i)} << (8 * i);
  return value;
}

}  // namespace sim
