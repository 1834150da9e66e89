// Reading and writing the machine's small files.
#include "sim/state_folder.h"

#include <fstream>
#include <stdexcept>

namespace sim {

void WriteFile(const std::filesystem::path& path, std::string_view contents) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary);
  // The flush brings a failed write to light here, where the destructor would swallow it; a failed
  // open ends here too.
  if (!(file << contents << std::flush)) throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  // A last line without a newline still counts.
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

bool IsModuleLoaded(std::string_view name) {
  std::error_code ignored;
  // An error while looking counts as not loaded, instead of throwing.
  return std::filesystem::exists(std::filesystem::path(kLoadedModulesFolder) / name, ignored);
}

}  // namespace sim
