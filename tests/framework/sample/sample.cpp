// A small component whose tests do what the command tells them to.
//
// It finds "card0", on the interface "eth1", with the tests "scripted" and "silent" and the diagnoses
// "advice" and "moody"; and "card1", which has nothing. Hooks report themselves as "Hook" log entries.
// The variable SAMPLE_IDENTIFICATION names what identifying a card throws, or the signals that it raises
// ("raise:INT").
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "framework/concurrentprompt.h"
#include "framework/diagnosis.h"
#include "framework/numericparameter.h"
#include "framework/test.h"
#include "framework/testcomponent.h"
#include "platform/zelcommon/property.h"
#include "platform/zelcommon/text.h"
#include "platform/zelcommon/xmldef.h"

namespace {

// Builds a component whose tests, diagnoses and identification misbehave on demand: a word from a
// script, a command or the environment picks an exception, a signal, a prompt or a verdict. The
// factory at the end makes the component; its ID creates two cards if there are none and queries
// them, and a card then adds its own tests and diagnoses. Words that ThrowIfAsked does not know
// pass through it without effect, so callers try it first and then look for their own.
void ThrowIfAsked(const std::string& action) {
  if (action == "error") throw ZelError("It broke", "badly");
  if (action == "frontend") throw FrontendError("It was refused", "");
  if (action == "exception") throw std::runtime_error("an exception");
  if (action == "text") throw "a text";
  if (action == "string") throw std::string("a string");
  if (action == "number") throw 7;
}

// "raise:TERM:INT" raises SIGTERM, then SIGINT; HUP names SIGHUP.
void RaiseEach(const std::string& names) {
  static constexpr std::pair<const char*, int> kSignals[] = {
      {"INT", SIGINT}, {"TERM", SIGTERM}, {"HUP", SIGHUP}};
  StringTokenizer each(names, ":");
  while (each.HasMoreTokens()) {
    const std::string name = each.NextToken();
    for (const auto& [known, number] : kSignals) {
      // The call returns only after a handler has run, so signals are handled in the order
      // written. Names outside the table are skipped.
      if (name == known) std::raise(number);
    }
  }
}

// The parameter "script" names an action for each try, with commas between; the last one repeats.
class ScriptedTest : public PersistentClass<ScriptedTest, Test> {
 public:
  static constexpr char kClassName[] = "ScriptedTest";

  ScriptedTest() = default;
  // One flag makes two kinds: an interactive test with a caption, or a ROM test without one, which
  // may not prompt and is not retried.
  ScriptedTest(const std::string& testName, Device* owner, bool isInteractive)
      : PersistentClass(testName, owner) {
    caption = isInteractive ? "Scripted Test" : "";
    interactive = isInteractive;
    quick = true;
    romTest = !isInteractive;
  }

  bool LocksDevice() override { return true; }

  void SetParameters() override {
    script_.Set("script", "Script", "What each try does", "pass");
    size_.Set("size", "Size", "Any number", 64, 10, 10000);
    // The members' addresses are handed over, so the parameters live exactly as long as the test.
    AddParameter(&script_);
    AddParameter(&size_);
  }

  void DoSetup(const XmlObject&) override { GetDevice()->WriteEventLog("Hook", "setup"); }
  void DoCleanup(const XmlObject&) override { GetDevice()->WriteEventLog("Hook", "cleanup"); }

  bool DoRun(const XmlObject& command) override {
    // Logged before the action, so that the host's callback can step in while the try is under
    // way.
    GetDevice()->WriteEventLog("Hook", "try" + command.GetAttributeValue(xmldef::currentTry));
    StringTokenizer actions(script_.GetValue(), ",");
    std::string action;
    // With "error,pass" try 1 stops at "error" and try 2 at "pass"; try 3 finds no further token
    // and keeps "pass".
    for (int i = 0; i < GetCurrentTry() && actions.HasMoreTokens(); ++i) action = actions.NextToken();

    // Written ahead of the throw, so a try that ends in an exception still leaves its word in the
    // output.
    output << action;
    ThrowIfAsked(action);
    if (action == "size") output << '=' << size_.GetValue();
    // The empty option is left out, so "No" is 0 and "Yes" is 1.
    if (action == "ask") return PromptUser("Shall it pass?", "No", "", "Yes") == 1;
    if (action == "blink") return CountsThreeBlinks();
    if (action == "superLed") output << '=' << AskWhichLed();
    // The shell's cat reads standard input to its end, so the try lasts as long as that stays
    // open.
    if (action == "noise") return std::puts("printed") >= 0 && std::system("echo started; cat") == 0;
    if (action == "interrupt") std::raise(SIGINT);
    if (action == "terminate") std::raise(SIGTERM);
    if (action.starts_with("raise:")) RaiseEach(action.substr(std::string_view("raise:").size()));
    if (action == "interruptQuestion") {
      std::raise(SIGINT);
      if (!CountsThreeBlinks()) throw ZelError("Wrong count");
    }
    // Words without a branch pass, among them the default "pass".
    return action != "fail";
  }

 private:
  bool CountsThreeBlinks() {
    SetNoCaption(true);
    if (PromptUser("Watch", "START", "Cancel") == 1) throw ZelError("Not watching");
    // "Fail" is choice 0, so choice 3 is the option "3".
    return PromptUser("How often?", {"Fail", "1", "2", "3", "Do not know"}, "button", "500", "200") == 3;
  }

  std::string AskWhichLed() {
    const ConcurrentPrompt* question = startSuperLEDPrompt();
    // The answer arrives on another thread, so this one polls, with at most 10,000 naps of a
    // millisecond, or about ten seconds. The response is then read whether or not the prompt has
    // finished.
    for (int waited = 0; !question->IsFinished() && waited < 10'000; ++waited) SleepMS(1);
    return SuperLEDResponseString(question);
  }

  StringParameter script_;
  NumericParameter<int> size_;
};

class Advice : public PersistentClass<Advice, Diagnosis> {
 public:
  static constexpr char kClassName[] = "Advice";
  using PersistentClass::PersistentClass;

  void DoDiagnosis(XmlObject&, XmlObject& result) override {
    AddAction(result, "reseat", "Reseat it", nullptr, nullptr);
    AddInfo(result, "It is dusty", nullptr);
    AddFormattedTextFile(result, "dust.txt");
    AddWarning(result, "Dust", "Much of it");
    result.SetAttribute(xmldef::currentState, xmldef::passed);
  }
};

// The command's "mood" is what to throw, or the state to end in.
class Moody : public PersistentClass<Moody, Diagnosis> {
 public:
  static constexpr char kClassName[] = "Moody";
  using PersistentClass::PersistentClass;

  void DoDiagnosis(XmlObject& command, XmlObject& result) override {
    const std::string mood = command.GetAttributeValue("mood");
    ThrowIfAsked(mood);
    if (mood == xmldef::failed) AddError(result, "It is worn", "out", nullptr);
    // An empty mood leaves the state unset, and the report then says failed.
    if (!mood.empty()) result.SetAttribute(xmldef::currentState, mood);
  }
};

class Card : public PersistentClass<Card, Device> {
 public:
  static constexpr char kClassName[] = "Card";
  using PersistentClass::PersistentClass;

  const char* GetClassName() const override { return "card"; }
  void Initialize() override { WriteEventLog("Hook", "open"); }
  void Uninitialize() override { WriteEventLog("Hook", "close"); }

  void DeviceAction(XmlObject& command) override { WriteEventLog("Hook", command.GetContent()); }

  void DoID(XmlObject& deviceXml, bool /*catalog*/) override {
    if (const char* action = std::getenv("SAMPLE_IDENTIFICATION")) {
      ThrowIfAsked(action);
      if (std::string_view(action).starts_with("raise:"))
        RaiseEach(action + std::string_view("raise:").size());
    }
    // Both cards are created as card7; the second goes by card1 when it gets here, and stays
    // without tests and diagnoses.
    if (GetName() == "card1") return;
    AddTestAndId(new ScriptedTest("scripted", this, true), deviceXml);
    AddTestAndId(new ScriptedTest("silent", this, false), deviceXml);
    AddDiagnosis(new Advice("advice", this));
    AddDiagnosis(new Moody("moody", this));
  }
};

class SampleComponent : public PersistentClass<SampleComponent, TestComponent> {
 public:
  static constexpr char kClassName[] = "SampleComponent";

  std::string Catalog() override { return Card("card7", true).ID(true); }

  std::string ID() override {
    // While there are cards, a further call queries those instead of adding two more.
    if (devices.empty()) Discover();
    XmlObject answer = XmlObject::WithTag(xmldef::idResult);
    QueryAll(answer, devices);
    return answer.GetXmlString();
  }

  void DiagRunBegin(const XmlObject& run) override { WriteEventLog("Hook", "begin " + run.GetContent()); }
  void DiagRunEnd(const XmlObject& run) override { ThrowIfAsked(run.GetContent()); }

 private:
  void Discover() {
    // The set owns the card. The reference stays valid when the second is inserted, since the card
    // itself is on the heap.
    Device& card = **devices.insert(std::make_unique<Card>("card7", true)).first;
    card.SetCaption("First Card");
    card.SetDescription("A card");
    card.AddProperty(new Property("interface", "Interface", "eth1"));
    card.AddInterface("bus", "Bus", "Where it sits", InterfaceRole::kSibling);
    devices.insert(std::make_unique<Card>("card7", true));
  }
};

// These objects are constructed while the library is being loaded, before the host can call into
// it.
const ClassRegistrar<ScriptedTest> ScriptedTestClassRegistrar;
const ClassRegistrar<Advice> AdviceClassRegistrar;
const ClassRegistrar<Moody> MoodyClassRegistrar;
const ClassRegistrar<Card> CardClassRegistrar;
const ClassRegistrar<SampleComponent> SampleComponentClassRegistrar;

}  // namespace

TestComponent* CreateTestComponent(const std::string& /*configuration*/) { return new SampleComponent; }
