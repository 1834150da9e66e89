// Opening and writing the files of a transfer.
#include "network/tests/localfile.h"

#include "platform/zelcommon/errors.h"
#include "platform/zelcommon/trace.h"

namespace {

constexpr char kMessage[] = "Error open file";

[[noreturn]] void Fail(const std::string& detail) {
  dbgprintf("%s\n", detail.c_str());
  throw ZelError(kMessage, detail);
}

}  // namespace

std::ifstream OpenLocalFile(const std::string& name) {
  std::ifstream stream(name, std::ios::binary);
  if (!stream) Fail(name + " not open for reading");
  return stream;
}

LocalOutputFile::LocalOutputFile(std::string name, Kind kind)
    : name_(std::move(name)), stream_(name_, std::ios::binary) {
  if (stream_) return;
  const std::string detail = name_ + " not open for writing";
  if (kind == kComputed) Fail(detail);
  dbgprintf("%s %s for writing\n", kMessage, name_.c_str());
  throw ZelError(kMessage, detail);
}

void LocalOutputFile::Write(std::string_view bytes) {
  stream_.write(bytes.data(), std::ssize(bytes));
  CheckWritten();
}

void LocalOutputFile::Close() {
  stream_.close();
  CheckWritten();
}

void LocalOutputFile::CheckWritten() const {
  if (!stream_) Fail(name_ + " could not be written");
}
