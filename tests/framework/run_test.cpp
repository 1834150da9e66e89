// Running tests and diagnoses: tries, errors, cancellation, blocking and prompts.
#include <atomic>
#include <thread>

#include "tests/framework/samplefixture.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::MatchesRegex;

// Plays the sample component's tests and diagnoses as a host would and compares the result's XML,
// the events and the order of the hooks. A script word chooses what each try does, and Hooks and
// Story turn the event log into short lists to compare. Where timing matters, AtHook runs an
// action inside the event callback, so that a cancel, a second run or an unload arrives at a known
// point. A handler stays until it is replaced, which is why some tests clear it before they play
// again.
constexpr char kInternalError[] = "Velith Diagnostics internal error";
constexpr char kOutOfRange[] = "Parameter outside acceptable range";
constexpr char kCancel[] = R"(<cancelTest device="card0" test="scripted"/>)";

// Makes the action happen in the middle of a run, when the hook of that name is called.
void AtHook(Sample& sample, const std::string& hook, const std::function<void()>& action) {
  // Both are copied into the handler, which outlives this call; actions that capture a test's
  // locals by reference need those to last as long. The whole description has to match: "First
  // Card - Scripted Test" fits the start event but not the one for a pass, which ends in a
  // semicolon.
  sample.OnEvent([hook, action](const XmlObject& event) {
    if (event.GetAttributeValue("description") == hook) action();
    return std::nullopt;
  });
}

TEST(TestRun, APassingRunTellsTheHostEachStep) {
  Sample sample;
  // The size may go up to 10000, so MAX/2 comes out as 5000.
  const auto result = sample.Play("size", {{"loop", "3"}, {"recordNum", "9"}, {"size", "MAX/2"}});
  EXPECT_THAT(result.xml.GetXmlString(),
              MatchesRegex(
                  R"(<testResult device="card0" test="scripted" percentComplete="100" currentState="passed" )"
                  R"(loop="3" recordNum="9" OperationCaption="" testTime="[0-9:.]+">)"
                  R"(<output>size=5000</output></testResult>)"));
  EXPECT_THAT(sample.Story(), ElementsAre("Test Started: First Card - Scripted Test", "0% running",
                                          "100% passed", "Test passed: First Card - Scripted Test;"));
  EXPECT_EQ(sample.Hooks(), "open setup try1 cleanup close");
  EXPECT_EQ(sample.Play("size").output, "size=64");
}

TEST(TestRun, TriesEndInTheLastTrysVerdict) {
  // The default is two tries, and -3 gives the same two, while 0 leaves one. A ZelError or
  // FrontendError uses up a try; the other thrown types end the run at once. Cleanup appears where
  // the last try returned a value, not where it threw. Refused retries stop the run before setup,
  // a refused size after it. 4294967297 is 2^32 + 1 and would count as 1 if it were cut to 32
  // bits.
  const struct {
    std::string script;
    support::Attributes parameters;
    std::string hooks;
    std::string message;  // Empty: it passes.
    std::string detail;
    std::string blamed;
  } kCases[] = {
      {"error,pass", {}, "setup try1 try2 cleanup"},
      {"fail,error,pass", {{"retries", "5"}}, "setup try1 try2 try3 cleanup"},
      {"error,pass", {{"retries", "0"}}, "setup try1", "It broke", "badly", "card/scripted"},
      {"error,fail", {{"retries", "-3"}}, "setup try1 try2 cleanup", "Missing Error Description"},
      {"frontend", {}, "setup try1 try2", "It was refused", "", "card/scripted"},
      {"exception,pass",
       {},
       "setup try1",
       kInternalError,
       "card0, scripted, an exception",
       "frontEnd/frontEnd"},
      {"text", {}, "setup try1", kInternalError, "card0, scripted, a text", "frontEnd/frontEnd"},
      {"string", {}, "setup try1", kInternalError, "card0, scripted, a string", "frontEnd/frontEnd"},
      {"number", {}, "setup try1", kInternalError, "card0, scripted, ", "frontEnd/frontEnd"},
      {"pass", {{"retries", "6"}}, "", kOutOfRange, "", "frontEnd/frontEnd"},
      {"pass", {{"retries", "4294967297"}}, "", kOutOfRange, "", "frontEnd/frontEnd"},
      {"pass",
       {{"size", "5"}},
       "setup",
       kOutOfRange,
       "You entered 5, please enter a value between 10 and 10000",
       "frontEnd/frontEnd"},
      {"pass", {}, "setup try1 cleanup"},
  };
  // One sample serves all the rows, so the plain pass at the end also shows that the failures
  // before it do not linger.
  Sample sample;
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.script + " " + testing::PrintToString(row.parameters));
    const auto result = sample.Play(row.script, row.parameters);
    const XmlObject* error = result.xml.FindFirstMatch("error");
    EXPECT_EQ(result.state, row.message.empty() ? "passed" : "failed");
    EXPECT_EQ(result.message, row.message);
    EXPECT_EQ(result.detail, row.detail);
    EXPECT_EQ(error ? error->GetAttributeValue("errorCode") : "", row.blamed);
    EXPECT_EQ(sample.Hooks(), "open " + row.hooks + (row.hooks.empty() ? "close" : " close"));
  }
}

TEST(TestRun, AFailureNamesTheDeviceAndTheCpuAndKeepsTheLastTrysOutput) {
  Sample sample;
  // The first try writes "fail" and returns false, the second writes "error" and throws; only the
  // second's output is left. The message starts with the device's description, "A card", not its
  // caption.
  const auto result = sample.Play("fail,error");
  EXPECT_THAT(result.xml.FindFirstMatch("error")->GetContent(),
              MatchesRegex("A card, It broke, Ran on CPU [0-9]+"));
  EXPECT_EQ(result.output, "error");
}

TEST(TestRun, ARomTestIsNeverRetried) {
  Sample sample;
  // A second try would pass, so "It broke" shows that there was none. The 9 is not refused either,
  // though "scripted" takes 5 and refuses 6.
  EXPECT_EQ(sample.Run("card0", "silent", {{"script", "error,pass"}, {"retries", "9"}}).message, "It broke");
}

TEST(TestRun, CancelFromTheCallbackStopsBeforeTheNextTry) {
  Sample sample;
  std::string confirmation;
  // The cancel runs inside the callback, on top of the run that it cancels, so it must answer
  // without waiting for that run to end.
  AtHook(sample, "setup", [&] { confirmation = sample.Execute(kCancel); });
  EXPECT_EQ(sample.Play("pass", {{"loop", "2"}}).state, "canceled");
  // The cancel command names no loop; the 2 comes from the run under way.
  EXPECT_EQ(confirmation, R"(<diagOutput loop="2" recordNum="0" type="cancelTest" status="Success"/>)");
  EXPECT_EQ(sample.Hooks(), "open setup cleanup close");

  sample.OnEvent(nullptr);
  EXPECT_EQ(sample.Play("pass").state, "passed");
}

TEST(TestRun, CancelWhileTheHostHearsOfTheStartCancelsThatRun) {
  Sample sample;
  AtHook(sample, "First Card - Scripted Test", [&] { sample.Execute(kCancel); });
  EXPECT_EQ(sample.Play("pass").state, "canceled");
  EXPECT_EQ(sample.Hooks(), "open setup cleanup close");

  sample.OnEvent(nullptr);
  EXPECT_EQ(sample.Play("pass").state, "passed") << "the next run forgets it";
}

TEST(TestRun, CancelFromAnotherThreadOutweighsAPassingTry) {
  Sample sample;
  // The join holds the try until the cancel has its answer, which fixes the order; a cancel that
  // waited for the run to end would hang here. The try then returns true, yet no "100% passed"
  // follows.
  AtHook(sample, "try1", [&] { std::thread([&] { sample.Execute(kCancel); }).join(); });
  EXPECT_EQ(sample.Play("pass").state, "canceled");
  EXPECT_THAT(sample.Story(),
              ElementsAre(HasSubstr("Test Started"), "0% running", HasSubstr("Test canceled")));
}

// Nothing orders the two threads here, so the sanitizers can judge what they share.
TEST(TestRun, CancelsAtAnyMomentLeaveBothThreadsTheirAnswers) {
  Sample sample;
  sample.Identify();
  std::atomic<bool> done = false;
  std::thread canceler([&] {
    while (!done) EXPECT_THAT(sample.Execute(kCancel), HasSubstr("Success"));
  });
  // A cancel may land in either try or between two runs, so both states will do, but it must
  // report success even when nothing is running.
  for (int loop = 0; loop < 50; ++loop) {
    EXPECT_THAT(sample.Play("fail,pass", {{"loop", std::to_string(loop)}}).state,
                testing::AnyOf("passed", "canceled"));
  }
  // The other thread loops until it sees this, so the join has to come afterwards.
  done = true;
  canceler.join();
}

TEST(TestRun, ABusyDeviceBlocksItsOtherTestsUntilTheRunEndsInAnyWay) {
  Sample sample;
  std::vector<std::string> states;
  AtHook(sample, "try1", [&] {
    // Twice, since a blocked attempt must not release the lock that the first run holds.
    for (int i = 0; i < 2; ++i) states.push_back(sample.Run("card0", "silent").state);
  });
  sample.Play("exception");
  EXPECT_THAT(states, ElementsAre("blocked", "blocked"));

  // Losing the callback is the one failure that the run cannot turn into its own result.
  AtHook(sample, "try1", [&] { sample.Session().Functions().SetCallback(nullptr); });
  // Getting as far as try1 shows that the run that ended in an exception has released the device.
  EXPECT_EQ(sample.Play("pass").message, "Event callback not registered!");
  // This takes the place of the sample's own callback; the last run then shows that the device was
  // released here as well.
  sample.Session().Functions().SetCallback([](const char*) -> char* { return nullptr; });
  EXPECT_EQ(sample.Run("card0", "silent").state, "passed");
}

TEST(TestRun, CallsThatWouldDeleteWhatIsRunningAreRefused) {
  Sample sample;
  sample.Identify();
  const auto intrude = [&] {
    EXPECT_THAT(sample.Execute("<id/>"), HasSubstr("Component is busy"));
    sample.Session().Functions().Uninitialize(nullptr);
    sample.Session().Functions().Initialize("<configuration/>");
  };
  AtHook(sample, "try1", intrude);
  EXPECT_EQ(sample.Play("pass").state, "passed");
  // The start and the finish of this diagnosis both carry the description, so the calls are tried
  // at two points.
  AtHook(sample, "First Card - advice", intrude);
  EXPECT_THAT(sample.Execute(R"(<runDiagnosis device="card0"/>)"), HasSubstr("It is dusty"));

  // Nor under a cancel that sends its error, though one from another thread only makes them wait.
  AtHook(sample, " - Test not found;Test not found", [&] {
    sample.Session().Functions().Uninitialize(nullptr);
    sample.Session().Functions().Initialize("<configuration/>");
  });
  EXPECT_THAT(sample.Execute(R"(<cancelTest device="card0" test="none"/>)"), HasSubstr("Test not found"));

  EXPECT_EQ(sample.Identify().GetTag(), "idResult");
}

TEST(Prompts, TheOperatorsChoiceReachesTheTest) {
  Sample sample;
  // 0 is "No" and fails the first try, 1 is "Yes" and passes the second; hence two prompts, the
  // last marked "(try #2)".
  sample.AnswerPrompts({0, 1});
  EXPECT_EQ(sample.Play("ask", {{"loop", "4"}}).state, "passed");
  ASSERT_EQ(sample.Events("diagPrompt").size(), 2U);
  EXPECT_EQ(
      sample.Events("diagPrompt")[1].GetXmlString(),
      R"(<diagPrompt test="scripted" device="card0" type="button" width="500" height="200" loop="4" )"
      R"(recordNum="0">Shall it pass? (try #2)<option caption="No"/><option caption="Yes"/></diagPrompt>)");
  EXPECT_THAT(sample.Story(),
              testing::Contains("Test Prompts User: First Card - Scripted Test;Shall it pass?"));

  EXPECT_EQ(sample.Play("ask").state, "failed") << "no answer counts as the first option";
  EXPECT_EQ(sample.Run("card0", "silent", {{"script", "ask"}}).message,
            "Invalid Prompt: test is not interactive");

  sample.Play("blink", {{"superLedTest", "1"}});
  EXPECT_EQ(sample.Events("diagPrompt")[0].GetAttributeValue("titleCaption"), "  ");
}

TEST(Prompts, TheSuperLedPromptIsAskedFromAThreadOfItsOwn) {
  Sample sample;
  std::thread::id asker;
  sample.OnEvent([&](const XmlObject& event) {
    if (event.GetTag() == "diagPrompt") asker = std::this_thread::get_id();
    return std::nullopt;
  });
  // The options are numbered 0 to 11, so 12 and -1 lie outside and give an empty response, while 7
  // names an LED.
  sample.AnswerPrompts({12, -1, 7});
  EXPECT_EQ(sample.Play("superLed").output, "superLed=");
  EXPECT_EQ(sample.Play("superLed").output, "superLed=");
  EXPECT_EQ(sample.Play("superLed", {{"superLedTest", "1"}}).output, "superLed=Green Power LED");
  EXPECT_NE(asker, std::this_thread::get_id());

  const XmlObject prompt = sample.Events("diagPrompt").at(0);
  EXPECT_EQ(prompt.GetAttributeValue("titleCaption"), "Super LED Test");
  ASSERT_EQ(prompt.Objects().size(), 12U);
  EXPECT_EQ(prompt.Objects()[11].GetXmlString(),
            R"(<option caption="Combo Drive" hotkey="m" image="cdrom.BMP"/>)");
}

TEST(Diagnoses, TheReportGathersEveryFinding) {
  Sample sample;
  sample.Identify();
  sample.ClearEvents();
  XmlObject report(sample.Execute(R"(<runDiagnosis device="card0" mood="passed"/>)"));
  report.SetAttribute("testTime", "");
  EXPECT_EQ(
      report.GetXmlString(),
      R"(<diagnosisResult device="card0" caption="Device Diagnosis for First Card" currentState="passed" )"
      R"(testTime=""><deviceAction caption="Reseat it" component="liblanprobe.so" device="card0"><reseat/>)"
      R"(</deviceAction><info component="liblanprobe.so" device="card0" caption="It is dusty"/>)"
      R"(<formattedTextFile filename="dust.txt"/><warning errorCode="" key="Dust">Much of it</warning>)"
      R"(</diagnosisResult>)");
  // With two diagnoses each finished one adds 50 percent. The progress events carry no state,
  // which leaves the blank at the end.
  EXPECT_THAT(sample.Story(),
              ElementsAre("Diagnosis Started: First Card - advice", "Diagnosis Finished: First Card - advice",
                          "50% ", "Diagnosis Started: First Card - moody",
                          "Diagnosis Finished: First Card - moody", "100% "));
  EXPECT_THAT(sample.Execute(R"(<runDiagnosis device="card1"/>)"), HasSubstr(R"(currentState="passed")"));
}

TEST(Diagnoses, OneThatDoesNotPassDecidesTheState) {
  // Advice passes in each row, so Moody decides. An empty mood sets no state and counts as failed.
  // What is thrown as a text or a number is charged to frontEnd, and only the text shows up in the
  // detail.
  const struct {
    std::string mood;
    std::string state;
    std::string error;
  } kCases[] = {
      {"", "failed", ""},
      {"unavailable", "unavailable", ""},
      {"failed", "failed", "card/moody out"},
      {"error", "failed", "card/moody badly"},
      {"text", "failed", "frontEnd/frontEnd card0, moody, a text"},
      {"number", "failed", "frontEnd/frontEnd card0, moody"},
  };
  Sample sample;
  sample.Identify();
  for (const auto& row : kCases) {
    const XmlObject report(sample.Execute(R"(<runDiagnosis device="card0" mood=")" + row.mood + R"("/>)"));
    const XmlObject* error = report.FindFirstMatch("error");
    EXPECT_EQ(report.GetAttributeValue("currentState"), row.state) << row.mood;
    EXPECT_EQ(error ? error->GetAttributeValue("errorCode") + " " + error->GetAttributeValue("detail") : "",
              row.error);
  }
}

}  // namespace
