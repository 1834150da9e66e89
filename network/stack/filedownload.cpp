// Download, CRC comparison and speed comparison.
#include "network/stack/filedownload.h"

#include <algorithm>
#include <climits>

#include "network/stack/filehelper.h"
#include "platform/zelcommon/errors.h"
#include "platform/zelcommon/text.h"
#include "platform/zelcommon/trace.h"

namespace {

constexpr char kDataPathLabel[] = "File path: ";
constexpr char kCrcPathLabel[] = "CRC32 file path: ";
constexpr double kAllowedShortfall = 0.25;

[[noreturn]] void RefusePath(const char* label, const std::string& path) {
  dbgprintf("%s%s\n", label, path.c_str());
  throw ZelError("Server path error", label + path);
}

// The path goes into the request line as it is, and its last component names a local file.
std::string LocalName(const char* label, const std::string& path) {
  const auto isBlankOrControl = [](unsigned char c) { return c <= ' ' || c == '\x7F'; };
  std::string directory, name;
  if (FileHelper::ExtractFilePath(path, directory, name, '/') != 0 ||
      std::ranges::any_of(path, isBlankOrControl) || name.empty() || name == "." || name == "..") {
    RefusePath(label, path);
  }
  return name;
}

int WholePart(double rate) { return static_cast<int>(std::min<double>(rate, INT_MAX)); }

void CompareChecksums(const std::string& dataName, const std::string& crcName,
                      const std::string& computedName) {
  FileHelper::CrcInit();
  FileHelper::ComputeFileCrc(dataName.c_str(), computedName.c_str());
  const int block = FileHelper::CompareCrcFiles(computedName.c_str(), crcName.c_str());
  if (block == 0) return;
  dbgprintf("Mismatch at block %d\n", block);
  throw ZelError("File checksum error", strprintf("Checksum mismatch at block %d\n", block));
}

void CompareSpeed(double rate, int expectedMbps) {
  dbgprintf("Actual rate (mbps) = %d ", WholePart(rate));
  if (IsFastEnough(rate, expectedMbps)) return;

  constexpr char kMessage[] = "Transfer speed error";
  dbgprintf("%s: Expected=%d, Actual=%d, Default TcpSize= %d, New TcpSize=%d\n", kMessage, expectedMbps,
            WholePart(rate), FileHelper::DefaultTcpWindowSize, FileHelper::NewTcpWindowSize);
  throw ZelError(kMessage, strprintf("Expected=%d,Actual=%g,Default TcpSize=%d,New TcpSize=%d", expectedMbps,
                                     rate, FileHelper::DefaultTcpWindowSize, FileHelper::NewTcpWindowSize));
}

}  // namespace

int FileDownload(const char* dataPath, const char* crcPath, const char* server, int expectedMbps,
                 std::chrono::seconds timeout) {
  const std::string dataName = LocalName(kDataPathLabel, dataPath);
  const std::string crcName = LocalName(kCrcPathLabel, crcPath);
  const std::string computedName = crcName.substr(0, crcName.find(".txt")) + "2.txt";
  if (dataName == crcName || dataName == computedName) RefusePath(kCrcPathLabel, crcPath);

  FileHelper::InitSocket();
  double rate = 0;
  const int crcResult = FileHelper::ReadFile(server, crcPath, rate, timeout);
  const int dataResult = FileHelper::ReadFile(server, dataPath, rate, timeout);
  FileHelper::CloseSocket();

  CompareChecksums(dataName, crcName, computedName);
  if (crcResult != 0 || dataResult != 0) {
    dbgprintf("ReadFile() failed\n");
    return FileHelper::kCutShort;
  }
  // Results ignored: the next run overwrites what stays.
  for (const std::string& name : {dataName, crcName, computedName}) FileHelper::DeleteFile(name);
  CompareSpeed(rate, expectedMbps);
  return 0;
}

bool IsFastEnough(double rate, int expectedMbps) {
  return expectedMbps - WholePart(rate) <= WholePart(kAllowedShortfall * expectedMbps);
}
