// One file, fetched with a bare HTTP/1.0 request and timed.
#include <cinttypes>
#include <cstdio>
#include <ctime>

#include "network/stack/filehelper.h"
#include "network/stack/httpresponse.h"
#include "network/stack/localfile.h"
#include "platform/zelcommon/errors.h"
#include "platform/zelcommon/timing.h"
#include "platform/zelcommon/trace.h"

namespace {

constexpr unsigned short kHttpPort = 80;
constexpr size_t kLongestHead = 64 << 10;

// Below this, the time is mostly the fixed cost of a few receives, and would make a small file look slow on
// any link. A file that trickles in takes many receives, and is judged whatever its size.
constexpr std::clock_t kShortestMeasurement = CLOCKS_PER_SEC / 2000;

// A long body is given time to fill the socket's buffer first.
constexpr uint64_t kLongBody = 1 << 20;
constexpr int kLongBodyPauseMs = 6000;

constexpr double kBitsPerRateUnit = 1 << 20;
constexpr double kUnmeasuredRate = 1.79769e308;

// A response on its way from the socket to a file.
class Download {
 public:
  Download(const FileHelper::Connection& connection, const std::string& localName)
      : connection_(connection), file_(localName, LocalOutputFile::kDownload) {}

  void ReceiveHead(const std::string& request);
  void ReceiveBody();

  bool IsCutShort() const { return declared_ && stored_ < *declared_; }
  double Seconds() const { return static_cast<double>(processorTime_) / CLOCKS_PER_SEC; }
  double Rate() const {
    const double bits = 8.0 * static_cast<double>(declared_.value_or(stored_));
    return processorTime_ >= kShortestMeasurement ? bits / kBitsPerRateUnit / Seconds() : kUnmeasuredRate;
  }

 private:
  void Store(std::string_view bytes) {
    file_.Write(bytes);
    stored_ += bytes.size();
  }

  const FileHelper::Connection& connection_;
  LocalOutputFile file_;
  // Filled here, so that no receive is charged with its page faults.
  std::vector<char> buffer_ = std::vector<char>(FileHelper::kWindowSize + 1);
  std::optional<uint64_t> declared_;
  uint64_t stored_ = 0;
  std::clock_t processorTime_ = 0;
};

void Download::ReceiveHead(const std::string& request) {
  std::string_view received;
  ResponseHead head;
  while (!head.bodyStart && received.size() < kLongestHead) {
    const size_t count =
        FileHelper::RecvBuffer(connection_, &buffer_[received.size()], kLongestHead - received.size());
    if (count == 0) break;
    received = {buffer_.data(), received.size() + count};
    head = ParseResponseHead(received);
  }

  if (!head.IsOk()) {
    constexpr char kMessage[] = "HTTP status error";
    dbgprintf("%s = %s\n", kMessage, head.statusLine.c_str());
    throw ZelError(kMessage, head.statusLine + "," + request);
  }
  dbgprintf("HTTP Status = %s\n", head.statusLine.c_str());
  if (!head.bodyStart) throw ZelError("Error receiving data from server");

  declared_ = head.contentLength;
  if (declared_) dbgprintf("Content-Length = %" PRIu64 "\n", *declared_);
  Store(received.substr(*head.bodyStart));
}

// Without a declared length the body runs to the close.
void Download::ReceiveBody() {
  if (declared_ && *declared_ > stored_ + kLongBody) SleepMS(kLongBodyPauseMs);

  while (!declared_ || stored_ < *declared_) {
    const std::clock_t start = std::clock();
    const size_t count = FileHelper::RecvBuffer(connection_, buffer_.data(), FileHelper::kWindowSize);
    processorTime_ += std::clock() - start;
    if (count == 0) break;
    Store({buffer_.data(), count});
  }
  file_.Close();
}

}  // namespace

int FileHelper::ExtractFilePath(const std::string& path, std::string& directory, std::string& name,
                                char separator) {
  const size_t last = path.rfind(separator);
  const size_t nameStart = last == std::string::npos ? 0 : last + 1;
  directory = path.substr(0, nameStart);
  name = path.substr(nameStart);
  return last == std::string::npos ? 1 : 0;
}

int FileHelper::ReadFile(const char* server, const char* remotePath, double& rate,
                         std::chrono::seconds timeout) {
  dbgprintf("ReadFile()\n");
  Connection connection = Connect(server, kHttpPort, timeout);
  std::string directory, name;
  ExtractFilePath(remotePath, directory, name, '/');

  const std::string request = "GET " + directory + name + " HTTP/1.0\r\n\r\n";
  dbgprintf("Command = %s\n", request.c_str());
  if (SendBuffer(connection, request.data(), request.size()) != request.size()) {
    throw ZelError("Error sending data to server", "Error sending HTTP request:" + request);
  }

  Download download(connection, name);
  download.ReceiveHead(request);
  download.ReceiveBody();
  rate = download.Rate();
  dbgprintf("Received time(s) = %6.4f and rate(mbps) = %8.4g\n", download.Seconds(), rate);
  Disconnect(connection);
  if (download.IsCutShort()) return kCutShort;
  dbgprintf("ReadFile() was successful!\n");
  return 0;
}

int FileHelper::DeleteFile(const std::string& name) { return std::remove(name.c_str()) == 0 ? 0 : 1; }
