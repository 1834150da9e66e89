// The exported functions and the command dispatcher.
#include <dlfcn.h>

#include <filesystem>
#include <thread>

#include "framework/scopeexit.h"
#include "platform/zelcommon/errors.h"
#include "platform/zelcommon/files.h"
#include "platform/zelcommon/platform.h"
#include "platform/zelcommon/trace.h"
#include "tests/framework/samplefixture.h"
#include "tests/support/catalogs.h"
#include "tests/support/planted.h"
#include "tests/support/program.h"
#include "tests/support/scratch.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::MatchesRegex;

constexpr char kVersionPattern[] = "<diagVersion>.+ \\(x86_64\\)</diagVersion>";

// Gives the key of an error answer. Any other answer comes back with a prefix that equals no
// expected key, so the failed comparison prints what really arrived.
std::string ErrorOf(const std::string& answer) {
  const XmlObject element(answer);
  return element.GetTag() == "error" ? element.GetAttributeValue("key") : "no error but " + answer;
}

TEST(HostInterface, MisuseIsAnsweredWithAnErrorAndLeavesTheComponentUsable) {
  const host::Library library(SamplePath());
  EXPECT_EQ(ErrorOf(library.ExecuteXMLCommand("<id/>")), "Uninitialized Test Component");
  EXPECT_EQ(ErrorOf(library.SetCallback([](const char*) -> char* { return nullptr; })),
            "Uninitialized Test Component");
  // The cast lets the braced list deduce one element type. Neither a null nor a malformed
  // configuration may initialize the component, and neither may spoil the valid attempt that
  // follows on the same library.
  for (const char* configuration : {static_cast<const char*>(nullptr), "<unclosed"}) {
    library.Initialize(configuration);
    EXPECT_FALSE(library.IsInitialized());
  }

  library.Initialize("<configuration/>");
  ASSERT_TRUE(library.IsInitialized());
  // This catalog fails on purpose, before a callback exists. The numbered name expected of the
  // later id command proves something only because this failure came first.
  EXPECT_EQ(ErrorOf(library.ExecuteXMLCommand("<catalog/>")), "Event callback not registered!");
  EXPECT_EQ(ErrorOf(library.ExecuteXMLCommand("<id")), "Malformed XML");
  EXPECT_EQ(ErrorOf(library.ExecuteXMLCommand(nullptr)), "No XML was given");
  EXPECT_EQ(ErrorOf(library.ExecuteXMLCommand("<diagRunEnd><diagRun>number</diagRun></diagRunEnd>")),
            "Velith Diagnostics internal error");

  EXPECT_STREQ(library.SetCallback([](const char*) -> char* { return nullptr; }),
               R"(<diagOutput type="setCallback" status="Success"/>)");
  // Numbered names show that the failed catalog has not left catalog mode on.
  EXPECT_THAT(library.ExecuteXMLCommand("<id/>"), HasSubstr(R"(name="card1")"));
  library.Uninitialize(nullptr);
  EXPECT_FALSE(library.IsInitialized());
}

// The address sanitizer is the judge of which answer was released.
TEST(HostInterface, AnswersAreReleasedNewestFirstAndOutliveTheComponent) {
  const host::Library library(SamplePath());
  // Nothing has been answered yet, so this release has nothing to free and must do no harm.
  library.FreeLastExecuteXMLCommandResult();
  library.Initialize("<configuration/>");
  const char* older = library.ExecuteXMLCommand("<getDiagVersion/>");
  const char* registration = library.SetCallback(nullptr);
  library.ExecuteXMLCommand("<getDiagVersion/>");
  const char* ofOtherThread = nullptr;
  // This answer is made on another thread and later than the others. It must survive both the end
  // of that thread and the release on this one, so the newest answer is counted per calling
  // thread.
  std::thread([&] { ofOtherThread = library.ExecuteXMLCommand("<getDiagVersion/>"); }).join();

  library.FreeLastExecuteXMLCommandResult();
  // Uninitialize comes before the reads, since the remaining answers must not depend on the
  // component.
  library.Uninitialize(nullptr);

  EXPECT_THAT(older, MatchesRegex(kVersionPattern));
  EXPECT_THAT(ofOtherThread, MatchesRegex(kVersionPattern));
  EXPECT_THAT(registration, HasSubstr("Success"));
}

TEST(HostInterface, TheLibraryReallyUnloadsAndLoadsAgain) {
  const support::ScratchDirectory scratch;
  for (const std::string& path : {SamplePath(), support::LibraryPath()}) {
    // The second round proves that a library loads again after an unload. The state file is not
    // removed between the rounds.
    for (int round = 0; round < 2; ++round) {
      {
        // The inner block ends the component's life before the probe below, which would otherwise
        // find the library still in use.
        const support::Component component({{"persistentFilename", "state"}}, path);
        EXPECT_THAT(component.Execute("<catalog/>"), HasSubstr("<device "));
      }
      // RTLD_NOLOAD only looks for a library that is already resident and returns null if there is
      // none, so the check itself never loads it.
      EXPECT_EQ(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << path;
    }
    // The call returns true only if the file was there, which proves that the component wrote it,
    // and the next library then starts without it.
    EXPECT_TRUE(std::filesystem::remove("state"));
  }
}

TEST(HostInterface, TheDebugSwitchAndTheDataRepositoryReachThePlatform) {
  // Both settings are global to the process and would leak into later tests. Declared first, this
  // guard runs last, after the samples are gone.
  const ScopeExit restore([] {
    EnableDebugOutput(false);
    setDataRepositoryProvider(nullptr);
  });
  // Only "1" switches debug output on; "true" leaves it off.
  for (const std::string setting : {"true", "1"}) {
    const Sample sample(support::Attributes{{"debugEnabled", setting}});
    EXPECT_EQ(DebugOutputEnabled(), setting == "1");
  }

  // Static storage lets the lambda name the variable without a capture, so it can convert to a
  // plain function pointer. Only the address is compared; the byte is never used as a repository.
  static char repository;
  host::Library(SamplePath()).SetDataRepositoryProvider([] {
    return reinterpret_cast<DataRepository*>(&repository);
  });
  // The provider was set through the library but is asked for through the platform's own function,
  // so both must share one instance of the platform.
  EXPECT_EQ(static_cast<void*>(getDataRepository()), &repository);
}

TEST(HostInterface, TheProductExportsItsGlobalsAndUtilitiesButNotItsObjectModel) {
  const std::string symbols =
      support::RunProgram({"nm", "-DC", "--defined-only", support::LibraryPath()}).out;
  // The leading space keeps a name from matching the tail of a longer identifier.
  for (const char* name :
       {" pTestComponent", " zel_version", " xoPciSummary", " DLIB_NONE", " Thread::start",
        " ThreadTovManager::Detached", " Mutex::Lock", " GetLibName", " lockfile", " exp_spawnl"}) {
    EXPECT_THAT(symbols, HasSubstr(name));
  }
  // Without a leading space, this also catches members of a class whose name merely ends in
  // Device.
  EXPECT_THAT(symbols, testing::Not(HasSubstr("Device::")));
}

TEST(HostInterface, TheTranslatorLoadsTheFrameworksCatalogs) {
  const support::ScratchDirectory scratch;
  // "Test Started" stands in two catalogs. The expected "Test gestartet" shows that qmr wins over
  // tebok, whose "passed" is still used.
  const support::GermanCatalogs catalogs({
      {"qmr", R"(msgid "Test Started" msgstr "Test gestartet")"},
      {"tebix", R"(msgid "Device Diagnosis for %s" msgstr "Befund %s %n%s")"},
      {"tebok", R"(msgid "Test Started" msgstr "verdeckt" msgid "passed" msgstr "bestanden")"},
  });
  Sample sample;
  // A null directory must be harmless and must not keep the following call from loading the
  // catalogs.
  sample.Session().Functions().InitializeTCTranslator(nullptr);
  sample.Session().Functions().InitializeTCTranslator(scratch.Path().c_str());

  EXPECT_EQ(sample.Play("pass").state, "passed");
  EXPECT_THAT(sample.Story().front(), HasSubstr("Test gestartet: "));
  EXPECT_THAT(sample.Story().back(), HasSubstr("Test bestanden: "));
  // Only the first %s of the translation is filled, with the device's caption. The surplus %n%s
  // stays as text and never acts as a format.
  EXPECT_THAT(sample.Execute(R"(<runDiagnosis device="card0"/>)"), HasSubstr("Befund First Card %n%s"));
}

TEST(HostInterface, TheFailureMarkerIsWrittenOnceAndOnlyIntoTheCurrentDirectory) {
  const support::ScratchDirectory scratch;
  std::filesystem::create_directory("work");
  std::filesystem::current_path("work");
  const support::ScopedVariable factory("ZEL_FACTORY", "1");
  Sample sample;
  // ZEL_FACTORY alone is not enough: this failure happens before ZEL_BOOT_MEDIUM is set and leaves
  // no marker.
  sample.Play("fail");
  const support::ScopedVariable medium("ZEL_BOOT_MEDIUM", "1");
  sample.Play("pass");
  // Both variables are set now, but the last part of this path, plain, has no .so in it, so there
  // is still no marker.
  sample.Play("fail", {{"component", "../a.so/plain"}});
  EXPECT_THAT(ListDirectory("."), IsEmpty());

  support::WriteFile("old.so.failure.version", "earlier");
  // The link's target does not exist. Writing through the link would create it in the parent
  // directory, where the listing below expects only work.
  std::filesystem::create_symlink("../planted", "link.so.failure.version");
  sample.Play("fail", {{"component", "old.so"}});
  sample.Play("fail", {{"component", "../escape.so"}});
  sample.Play("fail", {{"component", "link.so"}});
  sample.Execute(R"(<nonsense component="lib.so.1"/>)");

  EXPECT_THAT(ListDirectory(".."), ElementsAre("work"));
  // ElementsAre checks the order too. The entry for escape.so shows that the directory part of the
  // component was dropped.
  EXPECT_THAT(ListDirectory("."), ElementsAre("escape.so.failure.version", "lib.so.1.failure.version",
                                              "link.so.failure.version", "old.so.failure.version"));
  EXPECT_EQ(ReadWholeFile("escape.so.failure.version"), sample.Execute("<getDiagVersion/>") + "\n");
  // symlink_status does not follow links, so this holds only if the link itself was replaced by a
  // file.
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status("link.so.failure.version")));
  EXPECT_EQ(ReadWholeFile("link.so.failure.version"), sample.Execute("<getDiagVersion/>") + "\n");
  EXPECT_EQ(ReadWholeFile("old.so.failure.version"), "earlier");
}

// Someone who shares the working directory puts a link or a FIFO under the marker's name. A link,
// whoever's, is no marker and makes way for it without leading it out; the FIFO is neither opened
// nor replaced, so it holds nobody up.
TEST(HostInterface, APlantedFailureMarkerLeadsNowhereAndHoldsNobodyUp) {
  const support::ScratchDirectory scratch;
  const support::ScopedVariable factory("ZEL_FACTORY", "1");
  const support::ScopedVariable medium("ZEL_BOOT_MEDIUM", "1");
  std::vector<support::Plant> plants = support::ForeignPlants();
  plants.insert(plants.end(), std::begin(support::kOwnLinks), std::end(support::kOwnLinks));
  Sample sample;
  for (const support::Plant plant : plants) {
    const support::PlantedName planted("x.so.failure.version", plant);
    // Opening a FIFO for writing can block until a reader appears, so the deadline keeps a hang
    // from lasting.
    const support::Deadline deadline(60);
    sample.Play("fail", {{"component", "x.so"}});
    const bool fifo = plant == support::Plant::kFifo;
    EXPECT_EQ(planted.StandsUnderItsName(), fifo) << planted.Describe();
    // The FIFO stays in place, and reading it here could block for want of a writer.
    if (!fifo) {
      EXPECT_EQ(ReadWholeFile("x.so.failure.version"), sample.Execute("<getDiagVersion/>") + "\n")
          << planted.Describe();
    }
    EXPECT_TRUE(planted.LeadsWhereItDid()) << planted.Describe();
  }
}

TEST(Dispatcher, CommandsThatReachNoTestGetTheirOwnKindOfAnswer) {
  // The errorCode is left out because it differs between commands: the run commands say
  // frontEnd/frontEnd, while cancelTest leaves it empty.
  const std::string kNoDevice = R"(key="Device not found" detail="x">Device not found</error>)";
  // Rows omit trailing fields that are expected to be empty. RUNTEST is answered as runTest would
  // be, so case does not matter in a command's name, and diagRunBegin finds a diagRun that is
  // nested deeper, which gives "begin now".
  const struct {
    std::string command;
    std::string answer;
    std::vector<std::string> story;
    std::string hooks;
  } kCases[] = {
      {"<Dance/>",
       R"(<error errorCode="" key="Invalid Command" detail="Dance">Invalid Command</error>)",
       {"Error:  - Invalid Command;Invalid Command"}},
      {R"(<RUNTEST device="x" test="t" component="c"/>)",
       R"(<testResult device="x" test="t" component="c" currentState="failed"><error errorCode="frontEnd/frontEnd" )" +
           kNoDevice + "</testResult>"},
      {R"(<runTest device="card0" test="Scripted"/>)",
       R"(<testResult device="card0" test="Scripted" component="" currentState="failed">)"
       R"(<error errorCode="frontEnd/frontEnd" key="Test not found" detail="Scripted">Test not found</error></testResult>)"},
      {R"(<cancelTest device="x" test="t"/>)",
       R"(<testResult device="x" test="t" component=""><error errorCode="" )" + kNoDevice + "</testResult>"},
      {R"(<cancelTest device="card0" test="t"/>)",
       R"(<error errorCode="" key="Test not found" detail="t">Test not found</error>)",
       {"Error:  - Test not found;Test not found"}},
      {R"(<runDiagnosis device="x"/>)",
       R"(<diagOutput type="diagnosisResult" component="" device="x" currentState="failed">)"
       R"(<error errorCode="frontEnd/frontEnd" )" +
           kNoDevice + "</diagOutput>"},
      {R"(<deviceAction device="x"/>)", ""},
      {R"(<deviceAction device="card0">eject</deviceAction>)", "", {}, "eject"},
      {"<diagRunBegin/>", ""},
      {"<diagRunBegin><a><diagRun>now</diagRun></a></diagRunBegin>", "", {}, "begin now"},
  };
  Sample sample;
  sample.Identify();
  for (const auto& row : kCases) {
    sample.ClearEvents();
    EXPECT_EQ(sample.Execute(row.command), row.answer);
    EXPECT_EQ(sample.Story(), row.story) << row.command;
    EXPECT_EQ(sample.Hooks(), row.hooks) << row.command;
  }
}

TEST(Identification, DescribesEachDeviceWithItsTestsAndParameters) {
  Sample sample;
  // The whole element is compared, so the order of attributes counts. The silent test is taken
  // from the answer itself, which checks its position but not its content.
  EXPECT_EQ(
      sample.Device("card0").GetXmlString(),
      R"(<device name="card0" class="card" caption="First Card" description="A card" diagnosable="1">)"
      R"(<test name="scripted" caption="Scripted Test" description="" interactive="1" requiresMedia="0" )"
      R"(requiresEquipment="0" quick="1" complete="0" requiresWindow="0" localOnly="0" singleThread="0" )"
      R"(destructive="0" romTest="0" fieldtest="0">)"
      R"(<parameter name="retries" caption="Retries" description="Number of retries if test fails" type="int" )"
      R"(min="0" max="5" defaultValue="1"/>)"
      R"(<parameter name="script" caption="Script" description="What each try does" type="string" )"
      R"(defaultValue="pass"/>)"
      R"(<parameter name="size" caption="Size" description="Any number" type="int" defaultValue="64" min="10" )"
      R"(max="10000"/></test>)" +
          host::FindNamed(sample.Device("card0"), "test", "silent")->GetXmlString() +
          R"(<property name="interface" caption="Interface" value="eth1" class="0"/>)"
          R"(<interface name="bus" caption="Bus" description="Where it sits" role="sibling"/></device>)");
  EXPECT_EQ(
      host::FindNamed(*host::FindNamed(sample.Device("card0"), "test", "silent"), "parameter", "retries"),
      nullptr);
  EXPECT_THAT(sample.Story(),
              ElementsAre("Device Discovery Started: ", "Device Discovered: First Card - A card",
                          "Device Discovered: Device"));
  EXPECT_EQ(sample.Hooks(), "open close open close");
  EXPECT_EQ(sample.Events().front().GetAttributeValue("component"), "liblanprobe.so");

  sample.ClearEvents();
  // Catalog names carry no number, card instead of card0, and no device is opened for them.
  EXPECT_EQ(XmlObject(sample.Execute("<catalog/>")).GetAttributeValue("name"), "card");
  EXPECT_EQ(sample.Hooks(), "");
}

TEST(Identification, AnErrorStaysInsideItsDevice) {
  Sample sample;
  // The handler must be set before the first Device call, which starts the identification. It
  // throws for card0's event alone.
  sample.OnEvent([&](const XmlObject& event) -> std::optional<int> {
    if (event.GetAttributeValue("description") == "First Card - A card") throw ZelError("No answer");
    return std::nullopt;
  });
  ASSERT_NE(sample.Device("card0").FindFirstMatch("error"), nullptr);
  EXPECT_EQ(sample.Device("card0").FindFirstMatch("error")->GetAttributeValue("errorCode"), "card/ID");
  EXPECT_EQ(sample.Device("card1").FindFirstMatch("error"), nullptr);
  // The throw falls between card0's open and its close; card1 is still opened and closed.
  EXPECT_EQ(sample.Hooks(), "open open close");
}

}  // namespace
