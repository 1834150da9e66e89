// The contents of the NVM.
#include <bit>

#include "sim/hardware/serial_eeprom.h"
#include "sim/models/gigabit/boot_flash.h"
#include "sim/models/gigabit/nvm.h"
#include "sim/models/gigabit/registers.h"

namespace sim::gigabit {
namespace {

constexpr u16 kSignatureMask = 0xC000;
constexpr u16 kSignature = 0x4000;
constexpr u32 kInitControl = 0x0A;
constexpr u32 kSizeWord = 0x12;

struct Word {
  u32 index;
  u16 value;
};

constexpr Word kEveryImage[] = {
    {kInitControl, kSignature | 0x0408},
    {0x0F, 0x1110},  // pause frames, a 128 KB flash, the PHY's reset pin an output
    {0x10, 0x0010},  // the checksum needs no fix-up
    {0x14, 0x0000},  // no wake-up on the second port
    {0x19, 0x1040},  // the checksum has been made valid
    {0x1B, 0x0001},  // the K1 power state is allowed
    {0x24, 0x0000},  // no wake-up on the first port
    {0x30, 0x0100},  // boot agent settings
};

constexpr Word kShadowedFlash[] = {
    {word::kEraseSectorOpcode, BootFlash::kEraseSectorOpcode << 8},
    {kSizeWord, 0x7E94},  // opcodes come from the NVM, 4 KB sectors
    {word::kEraseChipOpcode, BootFlash::kEraseChipOpcode << 8},
};

u16 SizeWord(const Controller& controller) {
  const NvmSpec& nvm = controller.nvm;
  const int log_words = std::countr_zero(nvm.words);
  if (controller.family == Family::k82573) return 0x7E00;
  if (controller.IsExpress()) return kSignature | (log_words - 6) << 10 | 0x0001;
  if (nvm.kind != NvmKind::kSpi) return 0;
  return static_cast<u16>((log_words - 7) << 10 | BitsIf(nvm.address_bits == 16, 1 << 9));
}

}  // namespace

NvmWords FactoryImage(const Controller& controller, const MacAddress& address) {
  NvmWords words(controller.nvm.words, 0xFFFF);
  // No two words beyond the checksum are alike, so that a stray write or a wrong address shows.
  for (u32 i = word::kChecksum + 1; i < words.size(); ++i) words[i] = static_cast<u16>(0x1000 + i);
  for (u32 i = 0; i < 3; ++i) words[word::kAddress + i] = address[2 * i] | address[2 * i + 1] << 8;
  for (const Word& entry : kEveryImage) words[entry.index] = entry.value;
  words[kSizeWord] = SizeWord(controller);

  if (controller.nvm.kind == NvmKind::kChipsetFlash) words[word::kBankSignature] = 0x8000;
  if (controller.nvm.kind == NvmKind::kShadowedFlash) {
    for (const Word& entry : kShadowedFlash) words[entry.index] = entry.value;
  }
  Seal(words);
  return words;
}

void Seal(NvmWords& words) { SealChecksum(words, word::kChecksum); }

bool HasSignature(const Controller& controller, const NvmWords& words) {
  return (words[controller.IsExpress() ? kSizeWord : kInitControl] & kSignatureMask) == kSignature;
}

NvmWords WordsIn(const FlashCells& cells, u32 address, u32 count) {
  NvmWords words(count);
  for (u16& value : words) {
    value = cells.Read(address) | cells.Read(address + 1) << 8;
    address += 2;
  }
  return words;
}

void PutWords(FlashCells& cells, u32 address, const NvmWords& words) {
  for (const u16 value : words) {
    cells.Store(address++, value & 0xFF);
    cells.Store(address++, value >> 8);
  }
}

}  // namespace sim::gigabit
