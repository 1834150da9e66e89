// Surroundings that a test changes and that come back when it ends.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace support {

// A new, empty directory that is the current one while the object lives, and is then removed.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  ~ScratchDirectory();

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path previous_ = std::filesystem::current_path();
  std::filesystem::path path_;
};

// An environment variable.
class ScopedVariable {
 public:
  ScopedVariable(std::string name, const std::string& value);
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;
  ~ScopedVariable();

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

// Creates the file's directories too. Throws when it cannot.
void WriteFile(const std::filesystem::path& path, const std::string& content);

}  // namespace support
