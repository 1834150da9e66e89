// Opening, reading and writing the files of a transfer.
#include "network/stack/localfile.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/zelcommon/errors.h"
#include "platform/zelcommon/trace.h"

namespace {

constexpr char kMessage[] = "Error open file";

[[noreturn]] void Fail(const std::string& detail) {
  dbgprintf("%s\n", detail.c_str());
  throw ZelError(kMessage, detail);
}

FileDescriptor OpenForReading(const std::string& name) {
  FileDescriptor file = OpenByLinkRule(name, O_RDONLY);
  if (!file.IsOpen()) Fail(name + " not open for reading");
  return file;
}

}  // namespace

LocalInputFile::LocalInputFile(const std::string& name)
    : std::istream(nullptr), buffer_(OpenForReading(name)) {
  rdbuf(&buffer_);
}

LocalInputFile::Buffer::int_type LocalInputFile::Buffer::underflow() {
  if (gptr() == egptr()) {
    const ssize_t count = TEMP_FAILURE_RETRY(::read(file_.Get(), bytes_.data(), bytes_.size()));
    if (count <= 0) return traits_type::eof();
    setg(bytes_.data(), bytes_.data(), bytes_.data() + count);
  }
  return traits_type::to_int_type(*gptr());
}

LocalOutputFile::LocalOutputFile(std::string name, Kind kind)
    : name_(std::move(name)), file_(FileReplacement::Afresh(name_)) {
  if (file_.IsOpen()) return;
  const std::string detail = name_ + " not open for writing";
  if (kind == kComputed) Fail(detail);
  dbgprintf("%s %s for writing\n", kMessage, name_.c_str());
  throw ZelError(kMessage, detail);
}

LocalOutputFile::~LocalOutputFile() {
  // Result ignored: the failure that dropped the file is the one to report.
  if (!closed_) (void)file_.Commit();
}

void LocalOutputFile::Write(std::string_view bytes) {
  if (!file_.Write(bytes)) Fail(name_ + " could not be written");
}

void LocalOutputFile::Close() {
  closed_ = true;
  if (!file_.Commit()) Fail(name_ + " could not be written");
}
