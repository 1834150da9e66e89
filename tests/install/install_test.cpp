// The installed tree works by itself.
#include <gmock/gmock.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/paths.h"
#include "tests/support/program.h"
#include "tests/support/scratch.h"

namespace {

using support::RunProgram;
using testing::HasSubstr;

int InstallInto(const std::filesystem::path& prefix) {
  return RunProgram({CMAKE_PROGRAM, "--install", support::BuildPath(""), "--prefix", prefix}).status;
}

TEST(Install, TheHostAndAProgramBuiltWithPkgConfigRunFromThePrefix) {
  const support::ScratchDirectory prefix;
  ASSERT_EQ(InstallInto(prefix.Path()), 0);
  const auto libraries = RunProgram({"ldd", "lib/liblanprobe.so"});
  EXPECT_THAT(libraries.out, testing::Not(HasSubstr(support::BuildPath("lib"))));

  const support::ScopedVariable path("PKG_CONFIG_PATH", prefix.Path() / "lib/pkgconfig");
  const auto build = RunProgram({"sh", "-c",
                                 COMPILER " " SANITIZERS " -o example '" EXAMPLE
                                          "' $(pkg-config --cflags --libs lanprobe)"});
  ASSERT_EQ(build.status, 0) << build;

  EXPECT_THAT(RunProgram({support::SimPath(), "--adapter", "15b3:1003", "--", "./example"}).out,
              HasSubstr(R"(currentState="passed")"));
  const auto run = RunProgram(
      {support::SimPath(), "--adapter", "14e4:1639", "--", "bin/lanprobe-host", "run", "eth0", "CPUTest"});
  EXPECT_EQ(run.status, 0) << run;
}

TEST(Install, TheStandInGivesWayToBroadcomsLibrary) {
  const support::ScratchDirectory prefix;
  support::WriteFile("lib/libbmapi_x64.so.6", "theirs");
  ASSERT_EQ(InstallInto(prefix.Path()), 0);
  EXPECT_EQ(std::filesystem::file_size("lib/libbmapi_x64.so.6"), 6);
  EXPECT_FALSE(std::filesystem::exists("lib/lanprobe-stand-in"));
}

// Coverage, linters and packaging rules leave such folders out as test code.
TEST(Layout, NoProductFileLivesInAFolderThatToolsTakeForTests) {
  namespace fs = std::filesystem;
  const fs::path source = SOURCE_DIR;
  std::vector<std::string> found;
  for (auto entry = fs::recursive_directory_iterator(source); entry != fs::recursive_directory_iterator();
       ++entry) {
    if (!entry->is_directory()) continue;
    const fs::path& path = entry->path();
    const std::string name = path.filename();
    const bool outside =
        path.parent_path() == source && (name == "tests" || name[0] == '.' || name == "build");
    if (outside || fs::equivalent(path, BUILD_DIR)) {
      entry.disable_recursion_pending();
    } else if (name == "test" || name == "tests" || name == "fixtures" || name == "mocks") {
      found.push_back(fs::relative(path, source));
    }
  }
  EXPECT_THAT(found, testing::IsEmpty());
}

}  // namespace
