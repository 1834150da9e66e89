// The targets that go through the exported functions: commands, the component file, the system's files.
#include <filesystem>
#include <sstream>

#include "framework/scopeexit.h"
#include "include/lanprobe.h"
#include "network/devprocfile.h"
#include "network/fibernicconfig.h"
#include "platform/zelcommon/errors.h"
#include "platform/zelcommon/files.h"
#include "platform/zelcommon/text.h"
#include "platform/zelcommon/xmlobject.h"
#include "sim/machine.h"
#include "tests/fuzz/targets/target.h"

namespace fuzz {
namespace {

// Without an address there is no route, so the tests that would wait for a peer fail at once.
constexpr char kBroadcomAdapter[] = "14e4:1639,ip=none";
constexpr char kIntelAdapter[] = "8086:1048,ip=none";

constexpr char kLeaseFile[] = "/etc/dhcpc/dhcpcd-eth0.info";
constexpr char kStateFile[] = "state";
constexpr char kConfiguration[] = R"(<configuration persistentFilename="state"/>)";

std::optional<XmlObject> Parse(const std::string& text) {
  try {
    return XmlObject(text);
  } catch (const ZelError&) {
    return std::nullopt;
  }
}

// The command under way and its events: a callback has no room for a context.
std::string currentCommand;
std::vector<std::string> events;

// A prompt is answered with the command's own text, so its `value` attribute is the choice.
char* OnEvent(const char* eventXml) {
  events.emplace_back(eventXml);
  return stringdup(currentCommand);
}

void Listen() {
  SetCallback(OnEvent);
  FreeLastSetCallbackResult();
}

XmlObject Execute(const std::string& command) {
  currentCommand = command;
  events.clear();
  const ScopeExit release(FreeLastExecuteXMLCommandResult);
  const char* text = ExecuteXMLCommand(command.c_str());
  Require(text != nullptr, "a command gets an answer");

  for (const std::string& event : events) Require(Parse(event).has_value(), "well-formed event: " + event);
  std::optional<XmlObject> answer = Parse(text);
  Require(answer.has_value(), std::string("well-formed answer: ") + text);
  return std::move(*answer);
}

bool Passed(const XmlObject& result) { return result.GetAttributeValue("currentState") == "passed"; }

bool Passes(const std::string& test) {
  return Passed(Execute(R"(<runTest device="eth0" retries="0" value="0" test=")" + test + "\"/>"));
}

void IdentifyAnew() {
  Initialize("<configuration/>");
  Listen();
  Require(Execute("<id/>").FindFirstMatch("test") != nullptr, "the adapters are identified");
}

void Drop() { Uninitialize(nullptr); }

// The input is a few commands, a line each.
class Commands : public Target {
 public:
  Commands() {
    sim::WriteFile(kLeaseFile, "IPADDR=127.0.0.1\n");  // for the tests that need an address
    IdentifyAnew();
    Uninitialize(kConfiguration);  // Reloading is much quicker than identifying.
  }

  bool Run(std::string_view input) override {
    constexpr int kMostCommands = 8;
    const ScopeExit drop(Drop);
    Initialize(kConfiguration);
    Listen();
    std::filesystem::remove("dupmaclist.xml");

    bool passed = false;
    std::istringstream lines{std::string(input)};
    std::string command;
    for (int count = 0; count < kMostCommands && std::getline(lines, command); ++count) {
      if (!WaitsInRealTime(command)) passed |= Passed(Execute(command));
    }
    Require(machine_.driver().Leftovers().empty(), "nothing is left in the driver");
    Require(machine_.IsInterfaceUp("eth0") && machine_.IsInterfaceUp("eth1"), "the interfaces stay up");
    return passed;
  }

 private:
  static bool WaitsInRealTime(const std::string& command) {
    return Parse(command.c_str()).value_or(XmlObject()).GetAttributeValue("test") == "heartbeatTest";
  }

  sim::Machine machine_{kBroadcomAdapter, kIntelAdapter};
};

// The input is the file that the component is reloaded from.
class ComponentFile : public Target {
 public:
  bool Run(std::string_view input) override {
    const ScopeExit drop(Drop);
    sim::WriteFile(kStateFile, input);
    Initialize(kConfiguration);
    if (!IsInitialized()) {
      Uninitialize(kConfiguration);
      Require(ReadWholeFile(kStateFile) == input, "a refused file is left alone");
      return false;
    }

    Listen();
    for (const char* test : {"MACaddrVerifyTest", "linkTest", "speedTest", "MACRegTest", "LEDTest",
                             "NicSpeedTest", "NicFirmwareTest", "FileTransferTest"}) {
      Passes(test);  // Either outcome will do.
    }
    Execute(R"(<runDiagnosis device="eth0"/>)");
    const std::string saved = SaveAndReload();
    Require(SaveAndReload() == saved, "a saved component comes back as it was");
    return true;
  }

 private:
  static std::string SaveAndReload() {
    Uninitialize(kConfiguration);
    Require(!IsInitialized(), "what was loaded can be saved");
    Initialize(kConfiguration);
    Require(IsInitialized(), "what was saved can be loaded");
    return ReadWholeFile(kStateFile).value();
  }

  sim::Machine machine_{kBroadcomAdapter};
};

// The input is the text of every configuration file and list at once; each reader picks out its own.
class SystemFiles : public Target {
 public:
  bool Run(std::string_view input) override {
    for (const char* path :
         {"/etc/resolv.conf", "/etc/sysconfig/network", "/etc/sysconfig/network-scripts/ifcfg-eth0",
          kLeaseFile, "nwtestskip.xml", "macrange.xml", "mallist.xml", "dupmaclist.xml", "allboards.xml",
          "statistics"}) {
      sim::WriteFile(path, input);
    }
    DevProcFile().Load("statistics");
    FiberNicConfig().GetFiberNicVector();

    const ScopeExit drop(Drop);
    IdentifyAnew();
    const bool inRange = Passes("MACRangeTest");
    const bool notBad = Passes("MACBadAddrTest");
    const bool unique = Passes("dupMacTest");
    Require(inRange + notBad + unique <= 1, "no list is taken for another");
    Require(unique || ReadWholeFile("dupmaclist.xml") == input, "a refused list is left alone");
    Require(!unique || Passes("dupMacTest"), "a recorded address is no duplicate of itself");
    return inRange || notBad || unique;
  }

 private:
  sim::Machine machine_{kBroadcomAdapter};
};

}  // namespace

std::unique_ptr<Target> MakeCommands() { return std::make_unique<Commands>(); }
std::unique_ptr<Target> MakeComponentFile() { return std::make_unique<ComponentFile>(); }
std::unique_ptr<Target> MakeSystemFiles() { return std::make_unique<SystemFiles>(); }

}  // namespace fuzz
