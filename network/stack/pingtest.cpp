// The ping test.
#include "network/stack/pingtest.h"

#include <algorithm>
#include <ranges>
#include <string_view>

#include "network/netxml.h"
#include "network/stack/ping.h"
#include "platform/zelcommon/errors.h"
#include "platform/zelcommon/platform.h"
#include "platform/zelcommon/text.h"
#include "platform/zelcommon/trace.h"
#include "platform/zelcommon/translate.h"
#include "platform/zelcommon/xmldef.h"

const ClassRegistrar<NetCableTest> NetCableTestClassRegistrar;

namespace {

using StringParseUtility::Trim;

constexpr TestIdentity kIdentity = {
    .name = netxml::pingTest,
    .caption = "Ping Test",
    .description =
        "Pings the specified IP address four times in order to obtain minimum, maximum and average ping "
        "times.",
    .flags = {.fieldtest = true},
};

constexpr TimedNetworkTest::TimeoutRange kTimeout = {.least = 1, .most = 30, .standard = 5};
constexpr char kNoAddress[] = "0.0.0.0";
constexpr size_t kLongestAddress = 15;
constexpr int kLargestOctet = 255;

std::string SuggestedTarget(const NetworkDevice& adapter) {
  for (const std::string& address : {adapter.GetDHCPSID(), adapter.Getgateway(), adapter.GetprimaryDNS()}) {
    if (!address.empty()) return address;
  }
  return kNoAddress;
}

std::string ChosenTarget(const XmlObject& command, const NetworkDevice& adapter) {
  if (Trim(command.GetAttributeValue(netxml::dhcpPing, "0")) == "1") return adapter.GetDHCPSID();
  std::string remote = command.GetAttributeValue(netxml::remoteIP);
  if (!remote.empty()) return remote;
  dbgprintf("remote IP was not specified.  Setting target to DHCP IP.\n");
  return adapter.GetIPAddress();
}

// A part of a dotted address, in decimal whatever its leading zeros; kLargestOctet + 1 for any larger one.
int OctetValue(std::string_view digits) {
  int value = 0;
  for (const char digit : digits) {
    value = value * 10 + (digit - '0');
    if (value > kLargestOctet) return kLargestOctet + 1;
  }
  return value;
}

// Each part of a dotted address has a digit at least, and is at most 255: "10.77..1" is no address.
bool OctetsFit(std::string_view digitsAndDots) {
  return std::ranges::all_of(std::views::split(digitsAndDots, '.'), [](const auto part) {
    return !part.empty() && OctetValue(std::string_view(part.begin(), part.end())) <= kLargestOctet;
  });
}

// The checked address as the check read it, for the probe, which would take a leading zero for an octal
// number.
std::string DecimalAddress(const std::string& digitsAndDots) {
  std::string address;
  for (const auto part : std::views::split(digitsAndDots, '.')) {
    if (!address.empty()) address += '.';
    address += std::to_string(OctetValue(std::string_view(part.begin(), part.end())));
  }
  return address;
}

// A target may come in single quotes, as lease files write addresses.
std::string Unquoted(const std::string& text) {
  if (!text.starts_with('\'') || !text.ends_with('\'')) return text;
  dbgprintf("removing quotation marks around IP address: %s\n", text.c_str());
  return text.size() == 1 ? "" : text.substr(1, text.size() - 2);
}

}  // namespace

NetCableTest::NetCableTest() : PersistentClass(kTimeout) {}

NetCableTest::NetCableTest(NetworkDevice* adapter) : PersistentClass(kTimeout, kIdentity, adapter) {}

void NetCableTest::PublishParameters(XmlObject& testXml) const {
  const NetworkDevice& adapter = Adapter();
  PublishTimeout(testXml);
  PublishTextParameter(testXml, netxml::remoteIP, "IP Address to Ping",
                       "IP Address of a remote machine that can be pinged", SuggestedTarget(adapter));
  if (kovIsFactory() || !adapter.GetDHCPSID().empty()) {
    PublishParameter(testXml, netxml::dhcpPing, Translate("Enable DHCP ping"),
                     Translate("Pings the DHCP server"),
                     {{xmldef::min, "0"},
                      {xmldef::max, "1"},
                      {xmldef::type, xmldef::bool_x},
                      {xmldef::defaultValue, "0"}});
  }
}

bool NetCableTest::DoRun(const XmlObject& command) {
  ReadTimeout(command);  // Only stored: the probe's wait is fixed.
  const std::string target = Unquoted(Trim(ChosenTarget(command, Adapter())));
  if (!ValidIPAddress(target)) throw ZelError("IP address invalid", "IP Address:  " + target);
  if (tcf_ping(DecimalAddress(target).c_str()) <= 0)
    throw ZelError("Could not ping remote machine", "IP address:  " + target);
  return true;
}

// Judges the address that is pinged: "00.0.0.0" is no host either.
bool NetCableTest::ValidIPAddress(const std::string& text) {
  return text.size() <= kLongestAddress && text.find_first_not_of("0123456789.") == std::string::npos &&
         std::ranges::count(text, '.') == 3 && OctetsFit(text) && DecimalAddress(text) != kNoAddress;
}
