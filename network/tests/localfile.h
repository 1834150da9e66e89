// The files of a transfer, whose failures are thrown as the ZelError "Error open file".
#pragma once

#include <fstream>
#include <string>
#include <string_view>

std::ifstream OpenLocalFile(const std::string& name);

// Created or emptied. Only Close tells that everything was written.
class LocalOutputFile {
 public:
  enum Kind { kDownload, kComputed };  // They differ in the trace of a failed opening.

  LocalOutputFile(std::string name, Kind kind);

  void Write(std::string_view bytes);
  void Close();

 private:
  void CheckWritten() const;

  std::string name_;
  std::ofstream stream_;
};
