// The wake-on-LAN test.
#include "network/stack/woltest.h"

#include <cstdio>
#include <cstring>
#include <iomanip>
#include <sstream>

#include "network/netxml.h"
#include "network/stack/wolhooks.h"
#include "platform/zelcommon/errors.h"
#include "platform/zelcommon/files.h"

const ClassRegistrar<NICWolTest> NICWolTestClassRegistrar;

namespace {

constexpr TestIdentity kIdentity = {
    .name = netxml::WOLTest,
    .caption = "Wake-On-LAN test",
    .description = "This test verifies NIC's remote wake up capability",
    .flags = {.quick = true, .complete = true},
};

constexpr char kStateFile[] = "nicstate.ini";
constexpr char kSendingRequest[] = "SendingRequest";
constexpr char kPowerDown[] = "PowerDown";
constexpr char kNoState[] = " ";
constexpr int kLongestState = 64;

constexpr int kServerPort = 65213;
constexpr char kExpectedReply[] = "OK for Wake Up!!!";
constexpr size_t kLongestMacText = 465;  // Keeps a request within 511 characters.

}  // namespace

NICWolTest::NICWolTest(NetworkDevice* adapter) : PersistentClass(kIdentity, adapter) {}

bool NICWolTest::DoRun(const XmlObject& /*command*/) {
  if (GetCurrentTry() <= 1) goingDown_ = false;
  if (goingDown_) return false;

  if (ReadPreviousState() == kPowerDown) {
    if (!WriteState(kNoState)) throw ZelError("Could not read state");
    return true;
  }

  RequestWakeUp();
  if (!WriteState(kPowerDown)) throw ZelError("Could not write state");
  goingDown_ = ShutdownSystem();
  if (goingDown_) return false;

  // Left standing, the word would pass the next run without a wake-up.
  if (!WriteState(kNoState)) std::remove(kStateFile);
  throw "Could not shutdown system";
}

void NICWolTest::RequestWakeUp() {
  char server[kWolServerNameSize] = {};
  if (!FindWolServer(server)) throw ZelError("WOL server not found");

  SetMacAddress(Adapter().GetMacAddress());
  if (!WriteState(kSendingRequest)) throw ZelError("Could not write state");
  CreateWolRequestPacket();
  if (!SendWakeUpRequest(server, kServerPort, request_.c_str(), static_cast<int>(request_.size()),
                         kExpectedReply, static_cast<int>(std::strlen(kExpectedReply)))) {
    throw ZelError("Could not send wake-up request");
  }
}

void NICWolTest::SetMacAddress(std::string mac) {
  for (const size_t afterOctet : {2, 4, 6, 8, 10}) {
    if (afterOctet < mac.size() && mac[afterOctet] == '-') mac.erase(afterOctet, 1);
  }
  macText_ = std::move(mac);
}

void NICWolTest::CreateWolRequestPacket() {
  request_ = "OK for Wake Up??? MAC=" + macText_.substr(0, kLongestMacText) + " Delay=5 Retry=5 Wait=30";
}

bool NICWolTest::WriteState(const char* state) { return RewriteByLinkRule(kStateFile, state); }

std::string NICWolTest::ReadPreviousState() {
  // A state that may not be read must not be written either: the run stops before its request.
  std::string why;
  std::istringstream text(ReadByLinkRule(kStateFile, &why).value_or(""));
  if (!why.empty()) throw ZelError("Could not read state", FileDetail(kStateFile, why));
  std::string word;
  text >> std::setw(kLongestState) >> word;
  return word;
}
