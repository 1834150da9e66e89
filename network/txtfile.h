// A text file that is read line by line.
#pragma once

#include <cstdio>
#include <memory>

class txtFile {
 public:
  virtual ~txtFile() = default;

  // Closes an open file first. The mode is that of fopen.
  bool open(const char* path, const char* mode);
  void close() { file.reset(); }

  // Reads at most size - 1 characters of one line, with its newline. Null at the end of the file,
  // after a read error and when no file is open.
  char* ReadString(char* buffer, int size);

  // The number, in C notation, that follows the first occurrence of the key in the text.
  static int GetInteger(const char* text, const char* key, int defaultValue);

 private:
  std::unique_ptr<FILE, int (*)(FILE*)> file{nullptr, std::fclose};
};
