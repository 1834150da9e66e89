// What only a component's own code can do with the object model: copy it, and store parts of it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/diagnosis.h"
#include "framework/numericparameter.h"
#include "framework/test.h"
#include "framework/testcomponent.h"
#include "platform/zelcommon/files.h"
#include "tests/support/scratch.h"

namespace {

using namespace std::string_literals;
using testing::HasSubstr;

TEST(Copies, ACopiedComponentWorksAfterItsSourceIsGone) {
  std::unique_ptr<TestComponent> source(CreateTestComponent(""));
  source->ID();  // Without the global component, devices are not numbered.
  const auto copy = Clone(*source);
  // The source goes before the copy is used, so a pointer that still led into it would be a use of
  // freed memory.
  source.reset();

  Device* card = copy->FindDevice("card");
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->FindTest("scripted")->GetDevice(), card);
  EXPECT_EQ(card->FindDiagnosis("advice")->GetDevice(), card);
  EXPECT_THAT(copy->ExecuteXMLCommand(R"(<runTest device="card" test="scripted" script="size" size="1K"/>)"),
              HasSubstr("size=1024"));
}

TEST(Copies, CopyFromPointerTakesOnlyAnotherObjectOfItsClass) {
  StringParameter parameter("kept", "", "", "");
  const NumericParameter<int> stranger;
  // Null, the object itself and an object of another class must each leave the parameter as it is.
  for (const Persistent* source : std::initializer_list<const Persistent*>{nullptr, &parameter, &stranger}) {
    parameter.CopyFromPointer(source);
    EXPECT_EQ(parameter.GetName(), "kept");
  }
  const StringParameter other("taken", "", "", "its default");
  parameter.CopyFromPointer(&other);
  EXPECT_EQ(parameter.GetDefaultValue(), "its default");
}

TEST(Copies, AnElementCanBecomeACopyOfItsOwnChild) {
  XmlObject element("<a><b x='1'><c/></b></a>");
  // The source lives inside the destination, so an assignment that cleared the children first
  // would destroy what it is about to copy.
  element.CopyFromPointer(&element.Objects().front());
  EXPECT_EQ(Clone(element)->GetXmlString(), R"(<b x="1"><c/></b>)");
}

TEST(Registry, MakesTheFrameworksOwnClassesByName) {
  for (const char* name : {"Interface", "ParameterList", "SearchDevice", "StringParameter"}) {
    const auto factory = PersistentClassRegistry::FindFactory(name);
    ASSERT_NE(factory, nullptr) << name;
    const std::unique_ptr<Persistent> object(factory());
    EXPECT_STREQ(object->GetRealClassName(), name);
    if (auto* device = dynamic_cast<Device*>(object.get())) {
      EXPECT_EQ(XmlObject(device->ID(false)).GetAttributeValue("class"), "device");
    }
  }
}

// A test that belongs to no device, and passes when the operator's answer is its parameter.
struct LoneTest : PersistentClass<LoneTest, Test> {
  static constexpr char kClassName[] = "LoneTest";

  LoneTest() {
    interactive = runMeNow = true;
    disableUITime = 3;
    unavailable = "later";
  }
  void SetParameters() override { AddParameter(&expected); }
  bool DoRun(const XmlObject& /*command*/) override {
    SetOperationCaption("Asking");
    SetProgress(1, 3);
    // The comparison is made on text: the answer "2nd" gives 2, which equals expected='2'. With
    // the default "0" the test passes when there is no usable answer, as PromptUser then returns
    // 0.
    return std::to_string(PromptUser("Which?", "This")) == expected.GetValue();
  }

  StringParameter expected{"expected", "", "", "0"};
};

TEST(WithoutADevice, ATestRunsOnlyDirectlyAndAsksThroughThePromptThatItWasGiven) {
  struct Operator : Prompt {
    std::string GetPromptResponse(const std::string& eventXml) override {
      EXPECT_THAT(eventXml, HasSubstr(R"(device="no device name")"));
      return "<answer value='2nd'/>";
    }
  };
  LoneTest test;
  XmlObject command("<runTest expected='2'/>");
  // Run needs a device and throws. DirectDoRun goes without one, and fails here only because no
  // prompt answers 2 yet.
  EXPECT_THROW(test.Run(command), ZelError);
  EXPECT_FALSE(test.DirectDoRun(command));
  test.SwitchPrompt(new Operator);
  EXPECT_TRUE(test.DirectDoRun(command));

  // Progress and caption remain from the last run; step 1 of 3 is 33 percent, rounded down.
  EXPECT_EQ(test.CreateEventObject("event").GetXmlString(),
            R"(<event test="" percentComplete="33" currentState="running" loop="0" recordNum="0" )"
            R"(OperationCaption="Asking"/>)");
  EXPECT_THAT(test.GetXmlString(), HasSubstr(R"(runMeNow="1" disableUITime="3" unavailable="later")"));
}

struct BareDevice : PersistentClass<BareDevice, Device> {
  static constexpr char kClassName[] = "BareDevice";
  using PersistentClass::PersistentClass;
  void DoID(XmlObject& /*deviceXml*/, bool /*catalog*/) override {}
};

// These two objects register their classes before the tests run. Streams refuse a pointer to an
// object of an unregistered class, and a later test writes two devices and a LoneTest that way.
const ClassRegistrar<LoneTest> LoneTestClassRegistrar;
const ClassRegistrar<BareDevice> BareDeviceClassRegistrar;

TEST(WithoutADevice, AnObjectHandedOverTwiceIsOwnedOnce) {
  BareDevice device("bare", false);
  auto* test = new LoneTest;
  device.AddTest(test);
  // The second call must not make the device own, and later delete, the test twice.
  device.AddTest(test);
  EXPECT_EQ(device.FindTest(""), test);

  auto* prompt = new Prompt;
  test->SwitchPrompt(prompt);
  // Switching to the prompt already in use must not delete it, or the next PromptUser would use a
  // dead object.
  test->SwitchPrompt(prompt);
  EXPECT_EQ(test->PromptUser("Which?", "This"), 0);
  test->SwitchPrompt(nullptr);
  EXPECT_EQ(test->PromptUser("Which?", "This"), 0);
}

TEST(WithoutADevice, ADiagnosisFailsAndBlamesTheHost) {
  std::unique_ptr<TestComponent> component(CreateTestComponent(""));
  component->ID();
  Diagnosis* advice = (*component->BeginDevices())->FindDiagnosis("advice");
  advice->BindTo(nullptr);

  XmlObject command("<runDiagnosis component='c' device='d'/>");
  const std::string result = advice->Run(command).GetXmlString();
  EXPECT_THAT(result, HasSubstr(R"(component="c" device="d" diagnosis="advice" currentState="failed")"));
  EXPECT_THAT(result, HasSubstr(R"(errorCode="frontEnd/frontEnd" key="Device not found")"));
}

TEST(Streams, NumbersCountsAndFlagsAreBareBytes) {
  const support::ScratchDirectory scratch;
  optstream out("file");
  // Values are little-endian and untagged: -2 takes four bytes, 0x1234 gives 34 12, true gives 01,
  // and the vector is an eight-byte count of 1 followed by the int 7.
  out << -2 << std::uint16_t{0x1234} << true << std::vector<int>{7};
  out.close();
  // The s suffix keeps the zero bytes; a plain literal would end at the first of them.
  EXPECT_EQ(ReadWholeFile("file"), "\xfe\xff\xff\xff\x34\x12\x01\x01\0\0\0\0\0\0\0\x07\0\0\0"s);

  support::WriteFile("file", "\xff");
  bool flag = false;
  // A byte of 0xff is neither 0 nor 1, yet it must be read as a proper true.
  iptstream("file") >> flag;
  EXPECT_TRUE(flag);
}

TEST(Streams, ParametersComeBackWithTheirValuesAndTheirList) {
  const support::ScratchDirectory scratch;
  {
    NumericParameter<int> number;
    number.Set("size", "", "", -3, 1, 9);
    number.SetValue("7");
    const auto text = std::make_unique<StringParameter>("word", "", "", "fallback");
    ParameterList list;
    // The list only borrows the parameter, while text owns it. Both go into the same stream, so
    // that after reading the list can point at the newly made object.
    list.Insert(text.get());
    optstream out("file");
    out << number << list << text;
    EXPECT_THROW(optstream("other") << &number, ZelError)
        << "it is not registered, and could not be read again";
    out.close();
  }
  NumericParameter<int> number;
  ParameterList list;
  std::unique_ptr<StringParameter> text;
  iptstream in("file");
  in >> number >> list >> text;
  in.close();

  EXPECT_EQ(number.GetValue(), 7);
  EXPECT_THAT(number.ToXml().GetXmlString(), HasSubstr(R"(defaultValue="-3" min="1" max="9")"));
  list.Parse(XmlObject(R"(<command word=""/>)"));
  EXPECT_EQ(text->GetValue(), "fallback");
}

TEST(Streams, EachObjectHasExactlyOneOwnerAndNestingIsBounded) {
  const support::ScratchDirectory scratch;
  // The type of read decides who would own the objects. The refusal may come from the extraction
  // or from close, so both stand inside the expectation.
  const auto expectRefusal = [](const auto& written, auto read) {
    optstream out("file");
    out << written;
    out.close();
    iptstream in("file");
    EXPECT_THROW((in >> read).close(), ZelError);
  };
  Interface record;
  // The same object twice would end up with two unique_ptr owners.
  expectRefusal(std::vector{&record, &record}, std::vector<std::unique_ptr<Interface>>());
  // Raw pointers own nothing, so the object would have no owner at all.
  expectRefusal(std::vector{&record}, std::vector<Interface*>());

  XmlObject deep;
  XmlObject* innermost = &deep;
  // emplace_back returns the new child and the next round appends to that child, so the list
  // holding it no longer grows and the pointer stays valid down to depth 300.
  for (int i = 0; i < 300; ++i) innermost = &innermost->Objects().emplace_back();
  expectRefusal(deep, XmlObject());

  // The test of one device that points to another; code that uses it would take it for its owner.
  BareDevice owner("owner", false), other("other", false);
  auto* stray = new LoneTest;
  stray->BindTo(&other);
  owner.AddTest(stray);
  // Both devices are in the stream, so the test's pointer has a target; it is refused because that
  // target is not the device that owns the test.
  expectRefusal(std::vector<Device*>{&other, &owner}, std::vector<std::unique_ptr<Device>>());
}

TEST(Prompt, SuperLedOptionsBeyondTheTableArePlainAndAMalformedAnswerIsNone) {
  struct Recorder : Prompt {
    std::string GetPromptResponse(const std::string& eventXml) override {
      event = XmlObject(eventXml);
      return "<answer value='1'";
    }
    XmlObject event;
  } prompt;
  prompt.Set("test", "device", "", "", 0, 0, true, false);
  // Thirteen options have the indexes 0 to 12. Index 11 still gets a hotkey, index 12 is a plain
  // option. The unclosed answer counts as none and gives an empty string.
  EXPECT_EQ(prompt.PromptUserText("Which?", std::vector(13, "x"s), "button", "1", "1"), "");
  EXPECT_TRUE(prompt.event.Objects().at(11).HasAttribute("hotkey"));
  EXPECT_EQ(prompt.event.Objects().at(12).GetXmlString(), R"(<option caption="x"/>)");
}

// The answer is kept for the life of a process, so each case gets a process of its own.
TEST(WriteDirectory, ComesFromTheEnvironmentWhenItCanBeOpened) {
  // A trailing slash is dropped; the root and a missing directory both give the current directory.
  const std::pair<const char*, const char*> kCases[] = {
      {"/usr/", "/usr"}, {"/", "."}, {"/no/such/place", "."}};
  for (const auto& row : kCases) {
    const support::ScopedVariable directory("RUDEZODADUVUZUZOZ", row.first);
    // _Exit ends the child without running destructors and carries the result in its status, since
    // an expectation that failed in the child would not be counted in the parent.
    EXPECT_EXIT(std::_Exit(TestComponent::GetVuduzWriteDirectory() == row.second ? 0 : 1),
                testing::ExitedWithCode(0), "")
        << row.first;
  }
}

}  // namespace
