// The files of a transfer, whose failures are thrown as the ZelError "Error open file".
//
// They lie in the working directory under names that come from the command. They are read as
// OpenByLinkRule opens them: a link that its rule refuses, a FIFO, directory or device under such a
// name is refused as a file that cannot be opened. They are written afresh, as FileReplacement::Afresh
// replaces: whatever link stands there is replaced, whoever owns it, and a file that is linked to the
// name from elsewhere keeps what it held.
#pragma once

#include <istream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "platform/zelcommon/files.h"

// Read as a stream, in binary.
class LocalInputFile : public std::istream {
 public:
  explicit LocalInputFile(const std::string& name);

 private:
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(FileDescriptor file) : file_(std::move(file)) {}

   protected:
    // A failed read ends the file, as it does for a file stream.
    int_type underflow() override;

   private:
    FileDescriptor file_;
    std::vector<char> bytes_ = std::vector<char>(64 << 10);
  };

  Buffer buffer_;
};

// Takes the name when closed, or when dropped after a failure with what was written by then, as a
// file that was emptied and written in place would have it. Only Close tells that everything was
// written.
class LocalOutputFile {
 public:
  enum Kind { kDownload, kComputed };  // They differ in the trace of a failed opening.

  LocalOutputFile(std::string name, Kind kind);
  LocalOutputFile(const LocalOutputFile&) = delete;
  LocalOutputFile& operator=(const LocalOutputFile&) = delete;
  ~LocalOutputFile();

  void Write(std::string_view bytes);
  void Close();

 private:
  std::string name_;
  FileReplacement file_;
  bool closed_ = false;
};
