// The file transfer test.
#include "network/stack/filetransfertest.h"

#include "network/netxml.h"
#include "network/stack/filedownload.h"
#include "network/stack/linkstate.h"
#include "platform/zelcommon/errors.h"
#include "platform/zelcommon/trace.h"

const ClassRegistrar<NetFileTransferTest> NetFileTransferTestClassRegistrar;

namespace {

constexpr TestIdentity kIdentity = {
    .name = netxml::FileTransferTest,
    .caption = "File Transfer Test",
    .description = "The test transfers a binary file through the NIC/LOM and verifies the results",
    .flags = {.quick = true, .complete = true},
};

constexpr TimedNetworkTest::TimeoutRange kTimeout = {.least = 1, .most = 30, .standard = 5};
constexpr char kDefaultServer[] = LANPROBE_FILE_SERVER;  // A build setting.
constexpr char kDefaultDataPath[] = "/fileshare/QVO.DAT";
constexpr char kDefaultCrcPath[] = "/fileshare/QVO.CRC.TXT";

}  // namespace

NetFileTransferTest::NetFileTransferTest() : PersistentClass(kTimeout) {}

NetFileTransferTest::NetFileTransferTest(Device* adapter) : PersistentClass(kTimeout, kIdentity, adapter) {
  dbgprintf("NetFileTransferTest created\n");
}

void NetFileTransferTest::PublishParameters(XmlObject& testXml) const {
  const auto publishPath = [&](const char* parameter, const char* defaultPath) {
    PublishTextParameter(testXml, parameter, "Data File Path", "Full Internet file path from root",
                         defaultPath);
  };
  PublishTextParameter(testXml, netxml::serverIPAddress, "Server IP address",
                       "IP address of the server connecting to the device", kDefaultServer);
  publishPath(netxml::dataFilePath, kDefaultDataPath);
  publishPath(netxml::crcFilePath, kDefaultCrcPath);
  PublishTimeout(testXml);
}

bool NetFileTransferTest::DoRun(const XmlObject& command) {
  const int expectedMbps = GetNetworkSpeed(&Adapter());
  const std::string server = command.GetAttributeValue(netxml::serverIPAddress, kDefaultServer);
  const std::string dataPath = command.GetAttributeValue(netxml::dataFilePath, kDefaultDataPath);
  const std::string crcPath = command.GetAttributeValue(netxml::crcFilePath, kDefaultCrcPath);
  const int requested = ReadTimeout(command);
  const std::chrono::seconds bound(requested > 0 ? requested : kTimeout.standard);

  if (FileDownload(dataPath.c_str(), crcPath.c_str(), server.c_str(), expectedMbps, bound) != 0) {
    throw ZelError("File transfer test failure");
  }
  return true;
}
