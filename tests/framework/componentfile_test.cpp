// The component file: what survives it, and what a damaged one may not do.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <vector>

#include "framework/scopeexit.h"
#include "platform/zelcommon/files.h"
#include "tests/framework/samplefixture.h"
#include "tests/support/filesystem.h"
#include "tests/support/planted.h"
#include "tests/support/scratch.h"

namespace {

using testing::HasSubstr;

const support::Attributes kSettings = {{"persistentFilename", "state"}};
constexpr char kConfiguration[] = R"(<configuration persistentFilename="state"/>)";

class ComponentFile : public testing::Test {
 protected:
  ComponentFile() {
    Sample(kSettings).Play("error", {{"loop", "5"}, {"recordNum", "6"}});
    saved = ReadWholeFile("state").value();
  }

  support::ScratchDirectory scratch;
  std::string saved;
};

TEST_F(ComponentFile, TheObjectGraphComesBackWithoutDiscovery) {
  { const Sample untouched(kSettings); }
  EXPECT_EQ(ReadWholeFile("state"), saved);

  Sample sample(kSettings);
  EXPECT_THAT(sample.Execute(R"(<cancelTest device="card0" test="scripted"/>)"),
              HasSubstr(R"(loop="5" recordNum="6")"));
  EXPECT_THAT(sample.Execute(R"(<runDiagnosis device="card0"/>)"), HasSubstr("It is dusty"));

  // The second test is blocked only if both have come back pointing to one device.
  std::string meanwhile;
  sample.OnEvent([&](const XmlObject& event) -> std::optional<int> {
    if (event.GetTag() != "diagPrompt") return std::nullopt;
    meanwhile = sample.Session().RunTest("card0", "silent").state;
    return 1;
  });
  EXPECT_EQ(sample.Session().RunTest("card0", "scripted", {{"script", "ask"}}).state, "passed");
  EXPECT_EQ(meanwhile, "blocked");
  EXPECT_THAT(sample.Device("card0").GetXmlString(),
              HasSubstr(R"(description="Where it sits" role="sibling")"));
}

TEST_F(ComponentFile, ADamagedFileIsRefusedAndLeftAlone) {
  const auto replaced = [&](const std::string& from, const std::string& to) {
    return std::string(saved).replace(saved.find(from), from.size(), to);
  };
  const auto counted = [](const std::string& text) {
    return static_cast<char>(text.size()) + std::string(7, '\0') + text;
  };
  std::vector<std::string> damaged = {
      saved + "x",
      std::string(8, '\0'),
      replaced("ScriptedTest", "UnknownClass"),
      replaced(counted("SampleComponent"), counted("Interface")),
      replaced(counted("ScriptedTest"), counted("Advice")),
      replaced("card1", "card0"),
      replaced(counted("card0"), std::string(7, '\xff') + "\x7f" + "card0"),
  };
  for (size_t length = 0; length < saved.size(); length += 7) damaged.push_back(saved.substr(0, length));

  const host::Library library(SamplePath());
  testing::internal::CaptureStderr();
  for (const std::string& content : damaged) {
    support::WriteFile("state", content);
    library.Initialize(kConfiguration);
    EXPECT_FALSE(library.IsInitialized()) << testing::PrintToString(content);
    library.Uninitialize(kConfiguration);
    EXPECT_EQ(ReadWholeFile("state"), content);
  }
  // A directory is no file to read a component from, nor to save one to.
  library.Initialize(R"(<configuration persistentFilename="."/>)");
  EXPECT_TRUE(library.IsInitialized());
  library.Uninitialize(R"(<configuration persistentFilename="."/>)");
  const std::string reported = testing::internal::GetCapturedStderr();
  EXPECT_THAT(reported, HasSubstr("state: it names an unknown class"));
  EXPECT_THAT(reported, HasSubstr("Initialize: .: a directory; a new component is made instead"));
  EXPECT_THAT(reported, HasSubstr("Uninitialize: "));
  library.Uninitialize(nullptr);
}

// A file that is there but cannot be read whole, here one larger than any component file may be, is
// damaged: no component is made, standard error says why, and the file is not replaced.
TEST_F(ComponentFile, AFileThatCannotBeReadWholeIsKept) {
  constexpr off_t kLarge = off_t{300} << 20;
  ASSERT_EQ(truncate("state", kLarge), 0);
  struct stat before {};
  ASSERT_EQ(stat("state", &before), 0);
  const host::Library library(SamplePath());
  testing::internal::CaptureStderr();
  library.Initialize(kConfiguration);
  EXPECT_FALSE(library.IsInitialized());
  library.Uninitialize(kConfiguration);
  EXPECT_THAT(
      testing::internal::GetCapturedStderr(),
      HasSubstr(
          R"x(key="Could not read the persistent file" detail="state: it cannot be read whole (File too large)")x"));
  struct stat after {};
  ASSERT_EQ(stat("state", &after), 0);
  EXPECT_EQ(std::tuple(after.st_ino, after.st_size, after.st_mtim.tv_nsec),
            std::tuple(before.st_ino, kLarge, before.st_mtim.tv_nsec));
}

// On a network file system whose credentials have run out, the file opens but cannot be read. Whatever
// the read's error, the file is damaged, not absent: no component is made, standard error says why, and
// the file is kept as it is, not replaced by a new component's.
TEST_F(ComponentFile, AFileThatOpensButCannotBeReadIsKept) {
  struct stat before {};
  ASSERT_EQ(stat("state", &before), 0);
  for (const int error : {EACCES, EPERM, ENOENT, ELOOP, EIO}) {
    const std::string reason = std::strerror(error);
    ASSERT_EQ(support::InChild([&] {
                if (!std::freopen("reported", "w", stderr)) return 9;
                support::AsIfReadsFailed("/state", error);
                const host::Library library(SamplePath());
                library.Initialize(kConfiguration);
                const bool initialized = library.IsInitialized();
                library.Uninitialize(kConfiguration);
                return initialized ? 1 : 0;
              }),
              0)
        << reason;
    EXPECT_THAT(ReadWholeFile("reported").value_or(""),
                HasSubstr("detail=\"state: it cannot be read whole (" + reason + ")\""));
    struct stat after {};
    ASSERT_EQ(stat("state", &after), 0);
    EXPECT_EQ(ReadWholeFile("state"), saved) << reason;
    EXPECT_EQ(std::tuple(after.st_ino, after.st_mtim.tv_nsec),
              std::tuple(before.st_ino, before.st_mtim.tv_nsec))
        << reason;
  }
}

// The file is another user's, and he holds a lease on it for writing, which would hold its open up until
// the kernel breaks it, 45 s by default. The component waits 10 s at most: then it is not made, standard
// error says why, and the file is kept, not replaced by a new component's.
TEST_F(ComponentFile, AFileThatAnotherUsersLeaseHoldsIsWaitedForTenSecondsAndKept) {
  using namespace std::chrono_literals;
  if (support::ForeignPlants().size() == 1) GTEST_SKIP() << "files cannot be given to another user here";
  const support::Deadline deadline(30);
  const host::Library library(SamplePath());
  testing::internal::CaptureStderr();
  const auto started = std::chrono::steady_clock::now();
  {
    const support::ForeignLease lease("state", support::ForeignLease::Kind::kForWriting, false);
    library.Initialize(kConfiguration);
    EXPECT_FALSE(library.IsInitialized());
    library.Uninitialize(kConfiguration);
  }
  const auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              HasSubstr(R"(detail="state: a file that a lease of another process held for over 10 s")"));
  EXPECT_GE(waited, 10s);
  EXPECT_LT(waited, 11s);
  EXPECT_EQ(ReadWholeFile("state"), saved);
}

// Someone who shares the working directory puts a link or a FIFO under the file's name, or a link to a
// FIFO. Through the link, the component would be made of whatever file it leads to, and saved there: it
// is made anew instead, is not saved, and standard error says why, both times.
TEST_F(ComponentFile, PlantedFileIsRefusedAndWhatItLeadsToIsKept) {
  std::filesystem::remove("state");
  const auto madeAnew = [](const std::string& description) {
    testing::internal::CaptureStderr();
    {
      Sample sample(kSettings);
      EXPECT_THAT(sample.Execute("<id/>"), HasSubstr(R"(name="card0")")) << description;
    }
    return testing::internal::GetCapturedStderr();
  };
  for (const support::Plant plant : support::ForeignPlants()) {
    const support::PlantedName planted("state", plant, saved);
    const support::Deadline deadline(60);
    const std::string why = plant == support::Plant::kFifo ? "a FIFO" : "a link that belongs to another user";
    const std::string reported = madeAnew(planted.Describe());
    EXPECT_THAT(reported, HasSubstr("Initialize: state: " + why + "; a new component")) << planted.Describe();
    EXPECT_THAT(reported, HasSubstr("Uninitialize: <error")) << planted.Describe();
    EXPECT_THAT(reported, HasSubstr(R"(detail="state: )" + why + '"')) << planted.Describe();
    EXPECT_TRUE(planted.LeadsWhereItDid()) << planted.Describe();
    EXPECT_TRUE(planted.StandsUnderItsName()) << planted.Describe();
  }

  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  std::filesystem::create_symlink("pipe", "state");
  const support::Deadline deadline(60);
  EXPECT_THAT(madeAnew("a link to a FIFO"),
              HasSubstr("Initialize: state: a link to a FIFO; a new component"));
  EXPECT_TRUE(std::filesystem::is_symlink("state"));
  EXPECT_TRUE(std::filesystem::is_fifo("pipe"));
}

// A site keeps the file as a link to a copy elsewhere: the component comes from there and goes back.
TEST_F(ComponentFile, FileKeptAsTheSitesOwnLinkIsReadAndWrittenWhereItLeads) {
  const host::Library library(SamplePath());
  library.Initialize(kConfiguration);
  library.Uninitialize(kConfiguration);
  const std::string resaved = ReadWholeFile("state").value();
  std::filesystem::remove("state");

  for (const support::Plant plant : support::kOwnLinks) {
    const support::PlantedName planted("state", plant, saved);
    library.Initialize(kConfiguration);
    EXPECT_TRUE(library.IsInitialized()) << planted.Describe();
    library.Uninitialize(kConfiguration);
    EXPECT_TRUE(planted.StandsUnderItsName()) << planted.Describe();
    EXPECT_TRUE(std::filesystem::is_regular_file(planted.Target())) << planted.Describe();
    if (plant == support::Plant::kLink) {
      EXPECT_EQ(ReadWholeFile(planted.Target()), resaved);
    }
  }
}

// Small steps turn one object's number into another's; the sanitizers are the judges.
TEST_F(ComponentFile, NoChangedByteBreaksTheProcess) {
  const host::Library library(SamplePath());
  int accepted = 0;
  for (size_t at = 0; at < saved.size(); ++at) {
    for (const int step : {1, -1}) {
      std::string content = saved;
      content[at] = static_cast<char>(content[at] + step);
      support::WriteFile("state", content);
      library.Initialize(kConfiguration);
      accepted += library.IsInitialized();
    }
  }
  library.Uninitialize(nullptr);
  EXPECT_GT(accepted, 0);
}

// Takes every descriptor that the process may open but `free` of them.
void LeaveFree(int free) {
  const rlimit few{256, 256};
  setrlimit(RLIMIT_NOFILE, &few);
  std::vector<int> taken;
  for (int file = dup(STDERR_FILENO); file >= 0; file = dup(STDERR_FILENO)) taken.push_back(file);
  for (; free > 0 && !taken.empty(); --free, taken.pop_back()) close(taken.back());
}

// On a file system without unnamed files, a component file made anew is made beside its name and given
// its permissions at the end. With few descriptors free, the umask can be read neither from /proc nor
// from a child: the file is then its owner's alone, never more open than the umask lets it be.
TEST_F(ComponentFile, AFileMadeAnewIsNeverMoreOpenThanTheUmaskHoweverFewDescriptorsAreFree) {
  int made = 0;
  for (const bool proc : {true, false}) {
    for (int free = 1; free <= 6; ++free) {
      std::filesystem::remove("state");
      ASSERT_EQ(support::InChild([&] {
                  if (!proc && !support::AsIfProcWereNotMounted()) return 9;
                  support::AsIfTheFileSystemLacked({});
                  umask(077);
                  const host::Library library(SamplePath());
                  library.Initialize(kConfiguration);
                  LeaveFree(free);
                  library.Uninitialize(kConfiguration);
                  return 0;
                }),
                0);
      struct stat status {};
      if (stat("state", &status) != 0) continue;
      ++made;
      EXPECT_EQ(status.st_mode & 07777, 0600u)
          << free << " free, " << (proc ? "with" : "without") << " /proc";
    }
  }
  EXPECT_GE(made, 6);
}

TEST_F(ComponentFile, AFailedSaveKeepsTheEarlierFileAndTheComponent) {
  const host::Library library(SamplePath());
  library.Initialize(kConfiguration);
  {
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    const rlimit fullDisk{100, before.rlim_max};
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    const ScopeExit restore([&] {
      setrlimit(RLIMIT_FSIZE, &before);
      std::signal(SIGXFSZ, handler);
    });
    setrlimit(RLIMIT_FSIZE, &fullDisk);
    library.Uninitialize(kConfiguration);
  }
  EXPECT_TRUE(library.IsInitialized());
  EXPECT_EQ(ReadWholeFile("state"), saved);
  EXPECT_THAT(ListDirectory("."), testing::ElementsAre("state"));
  library.Uninitialize(nullptr);
}

}  // namespace
