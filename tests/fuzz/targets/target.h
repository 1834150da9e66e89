// The fuzz targets: one for each kind of input that comes from outside. `make test` gives each the
// seeds in tests/fuzz/corpus/NAME, and `make fuzz` explores from there. A finding, once mended,
// becomes a seed.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace fuzz {

// A target that can run a test or touch a file holds a simulated machine. So: one at a time, made
// while the process has one thread.
class Target {
 public:
  virtual ~Target() = default;

  // Takes any bytes, and leaves nothing behind that the next input could meet. Returns whether the
  // component took the input for a good one; throws when it broke a promise.
  virtual bool Run(std::string_view input) = 0;
};

inline void Require(bool kept, const std::string& promise) {
  if (!kept) throw std::logic_error("broken promise: " + promise);
}

using MakeTarget = std::unique_ptr<Target>();

MakeTarget MakeCommands, MakeComponentFile, MakeSystemFiles;
MakeTarget MakeExpression, MakeHttpResponse, MakeIcmpDatagram;
MakeTarget MakeMicrowireEeprom, MakeSpiEeprom, MakeFlashEeprom, MakeFastEthernetEeprom, MakeFirst10gEeprom,
    MakeLater10gEeprom, MakeNe020Eeprom;

struct TargetRow {
  const char* name;
  MakeTarget* make;
};

inline constexpr TargetRow kTargets[] = {
    {"commands", MakeCommands},
    {"component_file", MakeComponentFile},
    {"system_files", MakeSystemFiles},
    {"expression", MakeExpression},
    {"http_response", MakeHttpResponse},
    {"icmp_datagram", MakeIcmpDatagram},
    {"eeprom_gigabit_microwire", MakeMicrowireEeprom},
    {"eeprom_gigabit_spi", MakeSpiEeprom},
    {"eeprom_gigabit_flash", MakeFlashEeprom},
    {"eeprom_fast_ethernet", MakeFastEthernetEeprom},
    {"eeprom_first_10g", MakeFirst10gEeprom},
    {"eeprom_later_10g", MakeLater10gEeprom},
    {"eeprom_ne020", MakeNe020Eeprom},
};

}  // namespace fuzz
