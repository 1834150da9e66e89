// Line reading over stdio.
#include "network/txtfile.h"

#include <cstdlib>
#include <cstring>

bool txtFile::open(const char* path, const char* mode) {
  close();
  file.reset(std::fopen(path, mode));
  return file != nullptr;
}

char* txtFile::ReadString(char* buffer, int size) {
  return file ? std::fgets(buffer, size, file.get()) : nullptr;
}

int txtFile::GetInteger(const char* text, const char* key, int defaultValue) {
  const char* found = std::strstr(text, key);
  return found ? static_cast<int>(std::strtol(found + std::strlen(key), nullptr, 0)) : defaultValue;
}
