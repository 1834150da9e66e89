// The controller's non-volatile memory, whichever chip holds it, and the image that it leaves the factory
// with.
#pragma once

#include <memory>
#include <vector>

#include "sim/hardware/flash.h"
#include "sim/hardware/register_file.h"
#include "sim/models/gigabit/controllers.h"

namespace sim::gigabit {

using NvmWords = std::vector<u16>;

class Nvm {
 public:
  Nvm() = default;
  virtual ~Nvm() = default;
  Nvm(const Nvm&) = delete;
  Nvm& operator=(const Nvm&) = delete;

  // What would be found after a power cycle.
  virtual NvmWords Image() const = 0;
  // Replaces the contents, as a programmer would; the size must stay.
  virtual void Program(const NvmWords& words) = 0;
  // The controller reads its configuration: after a reset, and when software asks.
  virtual void Reload() = 0;
  virtual void set_writable(bool writable) = 0;
  // How often software has written to the chip: words or bytes, commits, or flash cycles.
  virtual u64 write_count() const = 0;
};

// A Microwire or SPI EEPROM behind EECD, and on the later controllers behind EERD and EEWR too.
std::unique_ptr<Nvm> MakeEeprom(RegisterFile& registers, const Controller& controller);
// The first sector of the boot flash, of which EERD and EEWR reach a copy in RAM until it is committed.
std::unique_ptr<Nvm> MakeShadowedFlash(RegisterFile& registers, const Controller& controller,
                                       FlashCells& cells);

// An image with the address, the signatures and the size that the controller expects, sealed.
NvmWords FactoryImage(const Controller& controller, const MacAddress& address);
// Sets the checksum word to suit the others.
void Seal(NvmWords& words);
bool HasSignature(const Controller& controller, const NvmWords& words);

// An image in flash, low bytes first.
NvmWords WordsIn(const FlashCells& cells, u32 address, u32 count);
void PutWords(FlashCells& cells, u32 address, const NvmWords& words);

// The words that the controller itself reads.
namespace word {
constexpr u32 kAddress = 0x00;  // three words
constexpr u32 kEraseSectorOpcode = 0x11;
constexpr u32 kBankSignature = 0x13;
constexpr u32 kChecksum = 0x3F;
constexpr u32 kEraseChipOpcode = 0x4A;
}  // namespace word

}  // namespace sim::gigabit
