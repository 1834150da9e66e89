// Compiles message catalogs with msgfmt.
#include "tests/support/catalogs.h"

#include <filesystem>
#include <stdexcept>

#include "platform/zelcommon/translate.h"
#include "tests/support/program.h"

namespace support {

GermanCatalogs::GermanCatalogs(const std::map<std::string, std::string>& catalogs) {
  const std::filesystem::path folder = "de/LC_MESSAGES";
  std::filesystem::create_directories(folder);
  for (const auto& [name, entries] : catalogs) {
    const ProgramResult result = RunProgram({"msgfmt", "-o", folder / (name + ".mo"), "-"}, entries);
    if (result.status != 0) throw std::runtime_error("msgfmt: " + result.err);
  }
}

// The platform's translator outlives the component, and would serve the next test of this process.
GermanCatalogs::~GermanCatalogs() { TranslatorInitialize("/nonexistent"); }

}  // namespace support
