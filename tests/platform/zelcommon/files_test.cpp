// Files that are replaced whole, XML files and message catalogs, in a simulated machine's scratch folder.
#include "platform/zelcommon/files.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <thread>

#include "platform/zelcommon/translate.h"
#include "platform/zelcommon/xmlobject.h"
#include "sim/machine.h"
#include "tests/support/catalogs.h"
#include "tests/support/filesystem.h"
#include "tests/support/planted.h"

namespace {

namespace fs = std::filesystem;

class Files : public testing::Test {
  sim::Machine machine_{sim::MachineOptions{}};
};

TEST_F(Files, FailedReplacementLeavesTheEarlierFileAndNothingElse) {
  sim::WriteFile("folder/list", "earlier");
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit usual{};
  getrlimit(RLIMIT_FSIZE, &usual);
  const rlimit tight{100, usual.rlim_max};

  setrlimit(RLIMIT_FSIZE, &tight);
  const bool replaced = WriteAfresh("folder/list", std::string(1000, 'x'));
  setrlimit(RLIMIT_FSIZE, &usual);

  EXPECT_FALSE(replaced);
  EXPECT_EQ(ReadWholeFile("folder/list"), "earlier");
  EXPECT_THAT(ListDirectory("folder"), testing::ElementsAre("list"));
}

TEST_F(Files, ReplacementKeepsPermissionsReplacesLinksAndSparesWhatIsNoFile) {
  constexpr fs::perms kPrivate = fs::perms::owner_read | fs::perms::owner_write;
  sim::WriteFile("folder/list", "earlier");
  fs::permissions("folder/list", kPrivate);
  fs::create_symlink("folder/list", "link");
  fs::create_symlink("folder/absent", "dangling");
  ASSERT_EQ(mkfifo("pipe", 0600), 0);

  EXPECT_TRUE(WriteAfresh("folder/list", "later"));
  EXPECT_EQ(fs::status("folder/list").permissions(), kPrivate);
  EXPECT_TRUE(WriteAfresh("link", "own"));
  EXPECT_TRUE(WriteAfresh("dangling", "own"));
  EXPECT_EQ(ReadWholeFile("folder/list"), "later");
  EXPECT_FALSE(fs::exists("folder/absent"));
  for (const char* path : {"link", "dangling"}) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << path;
    EXPECT_EQ(ReadWholeFile(path), "own") << path;
  }
  EXPECT_FALSE(WriteAfresh("pipe", "later"));
  EXPECT_FALSE(WriteAfresh("folder", "later"));
  EXPECT_TRUE(fs::is_fifo("pipe"));
}

TEST_F(Files, RegularOpeningRefusesFifosAndFoldersAtOnceAndTruncatesOnlyFiles) {
  sim::WriteFile("folder/list", "earlier");
  fs::create_symlink("folder/absent", "dangling");
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  fs::create_symlink("pipe", "link to pipe");

  const std::pair<const char*, const char*> refused[] = {{"pipe", "a FIFO"},
                                                         {"folder", "a directory"},
                                                         {"link to pipe", "a link to a FIFO"},
                                                         {"/dev/null", "a device"}};
  for (const auto& [path, reason] : refused) {
    for (const int flags : {O_RDONLY, O_WRONLY | O_CREAT | O_TRUNC, O_RDWR | O_CREAT}) {
      std::string why;
      EXPECT_FALSE(OpenByLinkRule(path, flags, 0666, &why).IsOpen()) << path << " " << flags;
      EXPECT_EQ(why, reason) << path;
    }
    EXPECT_EQ(ReadByLinkRule(path), std::nullopt) << path;
  }
  std::string why;
  EXPECT_EQ(ReadByLinkRule("dangling", &why), std::nullopt);
  EXPECT_EQ(why, "");
  EXPECT_EQ(errno, ENOENT);
  EXPECT_TRUE(OpenByLinkRule("dangling", O_WRONLY | O_CREAT).IsOpen());
  EXPECT_TRUE(fs::is_regular_file("folder/absent"));

  EXPECT_EQ(ReadByLinkRule("folder/list"), "earlier");
  const FileDescriptor emptied = OpenByLinkRule("folder/list", O_WRONLY | O_TRUNC);
  ASSERT_TRUE(emptied.IsOpen());
  EXPECT_EQ(fcntl(emptied.Get(), F_GETFL) & O_NONBLOCK, 0);
  EXPECT_EQ(ReadWholeFile("folder/list"), "");
}

// Somebody swaps a FIFO with the file under the name, again and again, to have it there between the
// look and the opening. It is never opened: a writer that waits for its reader waits on.
TEST_F(Files, FifoSwappedInUnderTheNameIsNeverOpened) {
  using namespace std::chrono_literals;
  sim::WriteFile("list", "list");
  ASSERT_EQ(mkfifo("swapped", 0600), 0);
  ASSERT_EQ(link("swapped", "writer's end"), 0);
  std::atomic<bool> released = false;
  std::thread writer([&] {
    const FileDescriptor end(open("writer's end", O_WRONLY | O_CLOEXEC));
    released = true;
  });
  std::atomic<bool> swapping = true;
  std::thread swapper([&] {
    while (swapping) (void)renameat2(AT_FDCWD, "list", AT_FDCWD, "swapped", RENAME_EXCHANGE);
  });

  for (const auto end = std::chrono::steady_clock::now() + 2s;
       !released && std::chrono::steady_clock::now() < end;) {
    for (const char* name : {"list", "swapped"}) {
      const std::optional<std::string> content = ReadByLinkRule(name);
      EXPECT_TRUE(!content || content == "list") << name;
    }
  }
  swapping = false;
  swapper.join();
  EXPECT_FALSE(released);
  const FileDescriptor reader(open("writer's end", O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  writer.join();
}

// A site keeps a shared copy and links to it; somebody else plants a link to make root read or
// write where it leads. Only a link of the user's own, or of the folder's owner, is followed.
TEST_F(Files, LinksAreFollowedOnlyWhenTheyBelongToTheUserOrTheFoldersOwner) {
  if (support::ForeignPlants().size() == 1) GTEST_SKIP() << "files cannot be given to another user here";
  constexpr char kForeign[] = "a link that belongs to another user";
  const auto link = [](const fs::path& target, const fs::path& name, bool foreign = false) {
    fs::create_symlink(target, name);
    if (foreign) {
      ASSERT_EQ(lchown(name.c_str(), support::kForeignUser, static_cast<gid_t>(-1)), 0);
    }
  };
  sim::WriteFile("shared/list", "shared");
  sim::WriteFile("theirs/.keep", "");
  ASSERT_EQ(chown("theirs", support::kForeignUser, static_cast<gid_t>(-1)), 0);
  link("shared/list", "own");
  link("list", "shared/relative");  // Leads to shared/list, beside it.
  link("shared/list", "foreign", true);
  link("../shared/list", "theirs/foreign", true);  // Their own folder: followed.
  link("foreign", "own to foreign");
  link("own", "own to own");
  link("shared/list", "chain0");
  for (int i = 1; i <= kLinksFollowed; ++i)
    link("chain" + std::to_string(i - 1), "chain" + std::to_string(i));
  // A link to a file is followed only as far as the links in the way of its target let it.
  link("shared", "own folder");
  link("shared", "foreign folder", true);
  link("own folder/list", "own through own folder");
  link("foreign folder/list", "own through foreign folder");
  link(fs::absolute("foreign folder/list"), "own through foreign folder absolutely");
  link("foreign folder/../shared/list", "own through foreign folder and back");

  const std::pair<const char*, const char*> cases[] = {
      {"own", ""},
      {"shared/relative", ""},
      {"theirs/foreign", ""},
      {"own to own", ""},
      {"foreign", kForeign},
      {"own to foreign", kForeign},
      {"chain7", ""},
      {"chain8", "a chain of too many links"},
      {"own through own folder", ""},
      {"own through foreign folder", kForeign},
      {"own through foreign folder absolutely", kForeign},
      {"own through foreign folder and back", kForeign},
  };
  for (const auto& [path, reason] : cases) {
    std::string why = "not cleared";
    EXPECT_EQ(ReadByLinkRule(path, &why), *reason ? std::nullopt : std::optional<std::string>("shared"))
        << path;
    EXPECT_EQ(why, reason) << path;
    EXPECT_EQ(RewriteByLinkRule(path, "shared", &why), !*reason) << path;
    EXPECT_EQ(why, reason) << path;
    EXPECT_TRUE(fs::is_symlink(path)) << path;
  }
  EXPECT_THAT(ListDirectory("shared"), testing::ElementsAre("list", "relative"));
}

// Another user of a working folder that anybody may write to swaps his link to a root-only file with the
// site's link, from a process of his own, while the component reads and rewrites through the site's. He
// swaps the link to the file, or a link to a folder on its way.
TEST_F(Files, AnotherUsersLinkIsNeverFollowedHoweverHeSwapsNames) {
  if (support::ForeignPlants().size() == 1) GTEST_SKIP() << "files cannot be given to another user here";
  constexpr int kReads = 20000, kRewrites = 5000;
  sim::WriteFile("shared/list", "shared");
  fs::create_directory("work");
  fs::permissions("work", fs::perms::all);
  fs::create_symlink("folder/list", "work/list");
  fs::create_symlink(fs::absolute("shared"), "work/folder");
  for (const auto& [target, name] :
       {std::pair{"private/list", "work/evil"}, {"private", "work/evil folder"}}) {
    fs::create_symlink(fs::absolute(target), name);
    ASSERT_EQ(lchown(name, support::kForeignUser, static_cast<gid_t>(-1)), 0);
  }
  for (const auto& [ours, theirs] : {std::pair{"list", "evil"}, {"folder", "evil folder"}}) {
    sim::WriteFile("private/list", "secret");
    fs::permissions("private/list", fs::perms::owner_read | fs::perms::owner_write);
    struct stat secret {};
    ASSERT_EQ(stat("private/list", &secret), 0);
    const pid_t swapper = fork();
    ASSERT_GE(swapper, 0);
    if (swapper == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (chdir("work") != 0 ||
          setresuid(support::kForeignUser, support::kForeignUser, support::kForeignUser) != 0)
        _exit(1);
      for (;;) renameat2(AT_FDCWD, ours, AT_FDCWD, theirs, RENAME_EXCHANGE);
    }
    int secretsRead = 0, sharedRead = 0;
    for (int i = 0; i < kReads; ++i) {
      const std::optional<std::string> content = ReadByLinkRule("work/list");
      secretsRead += content == "secret";
      sharedRead += content == "shared";
    }
    for (int i = 0; i < kRewrites; ++i) std::ignore = RewriteByLinkRule("work/list", "shared");
    kill(swapper, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(swapper, &status, 0), swapper);
    EXPECT_TRUE(WIFSIGNALED(status)) << ours << ": the swapper could not begin";
    const fs::path under = fs::path("work") / ours;
    struct stat link {};
    if (lstat(under.c_str(), &link) == 0 && link.st_uid != geteuid()) {
      ASSERT_EQ(
          renameat2(AT_FDCWD, under.c_str(), AT_FDCWD, (fs::path("work") / theirs).c_str(), RENAME_EXCHANGE),
          0);
    }

    EXPECT_EQ(secretsRead, 0) << ours;
    EXPECT_GT(sharedRead, 0) << ours;
    struct stat after {};
    ASSERT_EQ(stat("private/list", &after), 0);
    EXPECT_EQ(ReadWholeFile("private/list"), "secret") << ours;
    EXPECT_EQ(std::tuple(after.st_ino, after.st_uid, after.st_mode),
              std::tuple(secret.st_ino, secret.st_uid, secret.st_mode))
        << ours;
    EXPECT_THAT(ListDirectory("private"), testing::ElementsAre("list")) << ours;
  }
}

// On a file system without unnamed files, the new file stands beside the name under a name of its own, of
// one length whatever the name's. A kill leaves it, and the next replacement of the same name removes it.
TEST_F(Files, WhatAKilledReplacementLeftIsRemovedByTheNext) {
  const std::string name(255, 'n');
  sim::WriteFile(name, "earlier");
  const std::vector<std::string> names = ListDirectory(".");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    support::AsIfTheFileSystemLacked({});
    if (!WriteAfresh(name, "replaced")) _exit(4);
    if (ReadWholeFile(name) != "replaced") _exit(5);
    if (ListDirectory(".") != names) _exit(6);
    FileReplacement killed = FileReplacement::Afresh(name);
    if (!killed.Write("half")) _exit(1);
    kill(getpid(), SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the replacement failed: " << WEXITSTATUS(status);
  EXPECT_EQ(ListDirectory(".").size(), names.size() + 1);

  EXPECT_TRUE(WriteAfresh(name, "later"));
  EXPECT_EQ(ReadWholeFile(name), "later");
  EXPECT_EQ(ListDirectory("."), names);
}

// Runs the work in a child, on a file system with or without unnamed files; the child's exit code.
template <class Work>
int InChild(bool unnamedFiles, Work work) {
  return support::InChild([&] {
    if (!unnamedFiles) support::AsIfTheFileSystemLacked({});
    return work();
  });
}

// The name of its own that a replacement of the name, killed before its commit on a file system
// without unnamed files, leaves beside it.
std::string LeftBesideByAKill(const std::string& name) {
  const std::vector<std::string> before = ListDirectory(".");
  std::ignore = InChild(false, [&] {
    FileReplacement killed = FileReplacement::Afresh(name);
    if (killed.Write("half")) kill(getpid(), SIGKILL);
    return 1;
  });
  std::vector<std::string> left;
  std::ranges::set_difference(ListDirectory("."), before, std::back_inserter(left));
  return left.size() == 1 ? left.front() : "";
}

// Runs `work` in `processes` processes of their own at once, each where /proc is not mounted, and adds up
// the failures that each counts; one that could not run counts 1000.
int FailuresAtOnceWithoutProc(int processes, const std::function<int()>& work) {
  std::vector<pid_t> children;
  for (int process = 0; process < processes; ++process) {
    const pid_t child = fork();
    if (child < 0) return 1000;
    if (child == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (!support::AsIfProcWereNotMounted()) _exit(100);
      _exit(std::min(work(), 99));
    }
    children.push_back(child);
  }
  int failed = 0;
  for (const pid_t child : children) {
    int status = 0;
    failed += waitpid(child, &status, 0) != child || !WIFEXITED(status) ? 1000 : WEXITSTATUS(status);
  }
  return failed;
}

class ReplacementsAtOnce : public testing::TestWithParam<bool> {
  sim::Machine machine_{sim::MachineOptions{}};
};

// Writers in processes of their own replace one name again and again, while it is read: none fails, each
// reading finds one whole file, and nothing is left beside the name.
TEST_P(ReplacementsAtOnce, AllSucceedAndEveryReaderGetsOneWholeFile) {
  constexpr int kWriters = 3, kReplacements = 400;
  const auto content = [](int writer) { return std::string(20000, static_cast<char>('a' + writer)); };
  sim::WriteFile("component", content(0));
  const std::vector<std::string> names = ListDirectory(".");
  std::vector<pid_t> writers;
  for (int writer = 1; writer <= kWriters; ++writer) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (!GetParam()) support::AsIfTheFileSystemLacked({});
      int failed = 0;
      for (int i = 0; i < kReplacements; ++i) failed += !RewriteByLinkRule("component", content(writer));
      _exit(std::min(failed, 100));
    }
    writers.push_back(child);
  }
  int torn = 0, reads = 0, failed = 0;
  for (size_t ended = 0; ended < writers.size();) {
    const std::optional<std::string> read = ReadByLinkRule("component");
    ++reads;
    torn += !read || read->size() != 20000 || read->find_first_not_of(read->front()) != std::string::npos;
    int status = 0;
    if (waitpid(-1, &status, WNOHANG) <= 0) continue;
    ++ended;
    failed += WIFEXITED(status) ? WEXITSTATUS(status) : 1000;
  }
  EXPECT_EQ(failed, 0) << "replacements failed";
  EXPECT_EQ(torn, 0) << "of " << reads << " readings were no whole file";
  EXPECT_EQ(ListDirectory("."), names);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutUnnamedFiles, ReplacementsAtOnce, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& unnamed) {
                           return unnamed.param ? "UnnamedFiles" : "NoUnnamedFiles";
                         });

// Where /proc is not mounted, a file is opened by its name again after the look: updates in processes of
// their own, each reading the file and writing it back one byte longer, all succeed, and so does every
// reading between them, however the replacements of the others fall.
TEST_F(Files, UpdatesAtOnceWithoutProcAllSucceed) {
  using std::chrono_literals::operator""s;
  constexpr int kUpdaters = 4, kUpdates = 150;
  sim::WriteFile("list", "");
  EXPECT_EQ(FailuresAtOnceWithoutProc(kUpdaters,
                                      [] {
                                        int failed = 0;
                                        for (int i = 0; i < kUpdates; ++i) {
                                          std::string why;
                                          FileUpdate update = FileUpdate::ByLinkRule("list", 10s, &why);
                                          failed += update.Result() != FileUpdate::Reading::kRead ||
                                                    update.Commit(update.Content() + 'x', &why) !=
                                                        FileUpdate::Committing::kDone;
                                          failed += !ReadByLinkRule("list", &why);
                                        }
                                        return failed;
                                      }),
            0);
  EXPECT_EQ(ReadWholeFile("list").value_or("").size(), size_t{kUpdaters * kUpdates});
}

// In a folder that anybody may write to, another user puts a folder, a file, a link, a FIFO of his own and
// a hard link to a file of the component's user under names that replacements of a name use beside it,
// beforehand. None of them makes a replacement fail, and all of them stay as they were, the hard link's
// target with both its links.
TEST_F(Files, WhatAnotherUserPutsBesideANameBlocksNothingAndStaysHis) {
  if (support::ForeignPlants().size() == 1) GTEST_SKIP() << "files cannot be given to another user here";
  fs::permissions(".", fs::perms::all | fs::perms::sticky_bit);
  for (const char* name : {"component", "list"}) sim::WriteFile(name, "earlier");
  sim::WriteFile("root's", "root's own");
  ASSERT_EQ(chmod("root's", 0666), 0);  // Protected hard links let him link only what he may write.
  std::vector<std::string> planted;
  for (const char* name : {"component", "list", "new"}) {
    const std::string beside = LeftBesideByAKill(name);
    ASSERT_FALSE(beside.empty()) << name;
    ASSERT_EQ(unlink(beside.c_str()), 0);
    planted.push_back(beside);
    std::string other = beside;
    other.back() = other.back() == '0' ? '1' : '0';
    planted.push_back(other);
    planted.push_back(beside.substr(0, beside.rfind('-')));  // As a name of one length for each name.
  }
  ASSERT_EQ(InChild(true,
                    [&] {
                      if (setresuid(support::kForeignUser, support::kForeignUser, support::kForeignUser) != 0)
                        return 1;
                      for (size_t i = 0; i < planted.size(); ++i) {
                        const char* name = planted[i].c_str();
                        const int made = i % 5 == 0   ? mkdir(name, 0777)
                                         : i % 5 == 1 ? close(open(name, O_WRONLY | O_CREAT | O_EXCL, 0666))
                                         : i % 5 == 2 ? symlink("/etc/shadow", name)
                                         : i % 5 == 3 ? mkfifo(name, 0666)
                                                      : link("root's", name);
                        if (made != 0) return 2;
                      }
                      return 0;
                    }),
            0);
  const auto described = [&] {
    std::vector<std::tuple<std::string, ino_t, uid_t, nlink_t>> all;
    for (const std::string& name : planted) {
      struct stat status {};
      all.emplace_back(name, lstat(name.c_str(), &status) == 0 ? status.st_ino : 0, status.st_uid,
                       status.st_nlink);
    }
    return all;
  };
  const auto before = described();

  for (const bool unnamedFiles : {true, false}) {
    EXPECT_EQ(InChild(unnamedFiles,
                      [] {
                        return RewriteByLinkRule("component", "later") &&
                                       RewriteByLinkRule("list", "later") && WriteAfresh("new", "made") &&
                                       WriteAfresh("component", "again")
                                   ? 0
                                   : 1;
                      }),
              0)
        << (unnamedFiles ? "with" : "without") << " unnamed files";
  }
  EXPECT_EQ(described(), before);
  EXPECT_EQ(ReadWholeFile("component"), "again");
  EXPECT_EQ(ReadWholeFile("new"), "made");
}

// Where the new file stands under a name for a while, it is open to nobody else until it takes the
// target's name; its permissions come last.
TEST_F(Files, ANewFileIsOpenToItsOwnerAloneUntilItHasItsName) {
  sim::WriteFile("secret", "earlier");
  ASSERT_EQ(chmod("secret", 0640), 0);
  const auto permissions = [](const std::string& name) {
    struct stat status {};
    return lstat(name.c_str(), &status) == 0 ? status.st_mode & 07777 : 07777;
  };
  // Without /proc too, where the umask is asked of a child.
  for (const bool proc : {true, false}) {
    const std::string fresh = proc ? "new" : "new without proc";
    const mode_t mask = proc ? 022 : 027;
    EXPECT_EQ(InChild(false,
                      [&] {
                        if (!proc && !support::AsIfProcWereNotMounted()) return 9;
                        umask(mask);
                        const std::vector<std::string> before = ListDirectory(".");
                        for (const auto& [name, mode] :
                             {std::pair<std::string, mode_t>{"secret", 0640}, {fresh, 0666 & ~mask}}) {
                          FileReplacement replacement = FileReplacement::ByLinkRule(name);
                          if (!replacement.Write(std::string(100000, 'x'))) return 1;
                          std::vector<std::string> beside;
                          std::ranges::set_difference(ListDirectory("."), before, std::back_inserter(beside));
                          if (beside.size() != 1 || permissions(beside.front()) != 0600) return 2;
                          if (!replacement.Commit() || permissions(name) != mode) return 3;
                        }
                        return 0;
                      }),
              0)
        << (proc ? "with" : "without") << " /proc";
  }
}

// A file that another user left under a name, with permissions and attributes of his choosing, is
// replaced by the component's own, with the permissions that the umask gives.
TEST_F(Files, AFileMadeAfreshOverAnotherUsersHasTheUmasksPermissions) {
  if (support::ForeignPlants().size() == 1) GTEST_SKIP() << "files cannot be given to another user here";
  const mode_t usual = umask(027);
  for (const char* name : {"theirs", "own"}) {
    sim::WriteFile(name, "earlier");
    ASSERT_EQ(chmod(name, 0666), 0);
  }
  ASSERT_EQ(chown("theirs", support::kForeignUser, static_cast<gid_t>(-1)), 0);
  const bool attributes = setxattr("theirs", "user.theirs", "x", 1, 0) == 0;

  for (const bool unnamedFiles : {true, false}) {
    EXPECT_EQ(InChild(unnamedFiles,
                      [] { return WriteAfresh("theirs", "ours") && WriteAfresh("own", "ours") ? 0 : 1; }),
              0);
    struct stat theirs {
    }, own{};
    ASSERT_EQ(stat("theirs", &theirs), 0);
    ASSERT_EQ(stat("own", &own), 0);
    EXPECT_EQ(std::tuple(theirs.st_uid, theirs.st_mode & 07777), std::tuple(geteuid(), 0640u))
        << unnamedFiles;
    EXPECT_EQ(own.st_mode & 07777, 0666u) << "the component's own file keeps its permissions";
    if (attributes) {
      EXPECT_LT(getxattr("theirs", "user.theirs", nullptr, 0), 0);
    }
    ASSERT_EQ(chown("theirs", support::kForeignUser, static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(chmod("theirs", 0666), 0);
  }
  umask(usual);
}

// How long the call took, in real time.
template <class Call>
std::chrono::milliseconds Timed(Call call) {
  const auto start = std::chrono::steady_clock::now();
  call();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

// Another writer holds the file locked for ever: an update gives up only once its bound has passed, and
// names no more than has passed.
TEST_F(Files, AnUpdateGivesUpOnlyOnceTheBoundThatItNamesHasPassed) {
  using namespace std::chrono_literals;
  sim::WriteFile("list", "earlier");
  const support::HeldLock lock("list", support::HeldLock::Kind::kByAWriter);
  const std::pair<std::chrono::milliseconds, const char*> bounds[] = {
      {1000ms, "1 s"}, {1500ms, "1 s"}, {300ms, "300 ms"}};
  for (const auto& [bound, named] : bounds) {
    std::string why;
    std::optional<FileUpdate> update;
    const std::chrono::milliseconds waited =
        Timed([&] { update.emplace(FileUpdate::ByLinkRule("list", bound, &why)); });
    EXPECT_EQ(update->Result(), FileUpdate::Reading::kBusy);
    EXPECT_EQ(why, std::string("a file that other writers held for over ") + named);
    EXPECT_GE(waited, bound);
    EXPECT_LT(waited, bound + 500ms);
  }
}

// Another user holds a lease on a file of his, which would hold an open up until the kernel breaks it, 45 s
// by default. No open waits for it: what his lease for reading lets through is read at once, a file that
// his lease for writing holds is tried again for 10 s, then given up and not waited for so long again, and
// an update gives up on either once its bound has passed. A holder that lets go when asked holds nothing
// up, also after another's lease has outlasted a wait.
TEST_F(Files, AnotherUsersLeaseHoldsNoCallPastItsBound) {
  using namespace std::chrono_literals;
  using Kind = support::ForeignLease::Kind;
  if (support::ForeignPlants().size() == 1) GTEST_SKIP() << "files cannot be given to another user here";
  constexpr char kLeased[] = "a file that a lease of another process held for over ";
  const support::Deadline deadline(60);
  for (const char* name : {"list", "kept", "let go"}) sim::WriteFile(name, "his");
  const auto updated = [](const char* name, std::string& why) {
    return FileUpdate::ByLinkRule(name, 1000ms, &why).Result();
  };
  {
    const support::ForeignLease lease("list", Kind::kForReading, false);
    std::optional<std::string> read;
    EXPECT_LT(Timed([&] { read = ReadByLinkRule("list"); }), 1s);
    EXPECT_EQ(read, "his");
    std::string why;
    FileUpdate::Reading result{};
    const std::chrono::milliseconds waited = Timed([&] { result = updated("list", why); });
    EXPECT_EQ(result, FileUpdate::Reading::kBusy);
    EXPECT_EQ(why, std::string(kLeased) + "1 s");
    EXPECT_GE(waited, 1s);
    EXPECT_LT(waited, 2s);
  }
  {
    const support::ForeignLease lease("kept", Kind::kForWriting, false);
    for (const bool first : {true, false}) {
      std::string why;
      std::optional<std::string> read = "not read";
      const std::chrono::milliseconds waited = Timed([&] { read = ReadByLinkRule("kept", &why); });
      EXPECT_EQ(std::pair(read, errno), std::pair(std::optional<std::string>(), EWOULDBLOCK)) << first;
      EXPECT_EQ(why, std::string(kLeased) + "10 s") << first;
      EXPECT_GE(waited, first ? 10s : 0s);
      EXPECT_LT(waited, first ? 11s : 1s);
    }
  }
  {
    // The lease that outlasted a wait has gone, and a holder who lets go when asked has taken another.
    const support::ForeignLease lease("kept", Kind::kForWriting, true);
    std::string why;
    std::optional<std::string> read;
    EXPECT_LT(Timed([&] { read = ReadByLinkRule("kept", &why); }), 1s);
    EXPECT_EQ(read, "his") << why;
  }
  EXPECT_EQ(ReadByLinkRule("kept"), "his") << "once the lease has gone";
  {
    const support::ForeignLease lease("let go", Kind::kForWriting, true);
    std::optional<std::string> read;
    EXPECT_LT(Timed([&] { read = ReadByLinkRule("let go"); }), 1s);
    EXPECT_EQ(read, "his");
  }
  {
    const support::ForeignLease lease("let go", Kind::kForReading, true);
    std::string why;
    FileUpdate::Reading result{};
    EXPECT_LT(Timed([&] { result = updated("let go", why); }), 1s);
    EXPECT_EQ(result, FileUpdate::Reading::kRead) << why;
  }
}

// Another of the host's threads may fork while an update, or a replacement, holds its lock: the child
// keeps a copy of the descriptor, for as long as it lives, but the lock ends with the update all the same.
TEST_F(Files, ALockEndsWithItsUpdateThoughAForkedChildKeepsTheDescriptor) {
  using std::chrono_literals::operator""ms;
  sim::WriteFile("list", "earlier");
  std::vector<pid_t> children;
  const auto forkedMeanwhile = [&] {
    const pid_t child = fork();
    if (child == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      pause();
      _exit(0);
    }
    children.push_back(child);
  };
  const auto nextUpdate = [] {
    std::string why;
    const FileUpdate next = FileUpdate::ByLinkRule("list", 200ms, &why);
    return next.Result() == FileUpdate::Reading::kRead ? std::string("read") : why;
  };
  {
    std::string why;
    const FileUpdate update = FileUpdate::ByLinkRule("list", 200ms, &why);
    ASSERT_EQ(update.Result(), FileUpdate::Reading::kRead) << why;
    forkedMeanwhile();
  }  // Read and left as it was.
  EXPECT_EQ(nextUpdate(), "read") << "after an update";
  {
    FileReplacement replacement = FileReplacement::ByLinkRule("list");
    ASSERT_TRUE(replacement.Write("later"));
    forkedMeanwhile();
    ASSERT_TRUE(replacement.Commit());
  }
  EXPECT_EQ(nextUpdate(), "read") << "after a replacement";
  for (const pid_t child : children) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
}

// An access ACL as the system stores it: the owner may read and write, the group read, user 65534 write
// too, so that the mask allows writing; others nothing.
std::string AclWithAWritingUser() {
  struct Entry {
    std::uint16_t tag, permissions;
    std::uint32_t id;
  };
  const std::uint32_t version = 2;
  const Entry entries[] = {
      {0x01, 6, ~0u}, {0x02, 6, support::kForeignUser}, {0x04, 4, ~0u}, {0x10, 6, ~0u}, {0x20, 0, ~0u}};
  std::string acl(reinterpret_cast<const char*>(&version), sizeof version);
  acl.append(reinterpret_cast<const char*>(entries), sizeof entries);
  return acl;
}

// Where /proc is not mounted, a file rewritten through a link keeps its attributes and its ACL all the
// same: they are read through a descriptor of the file's own. So it does while other hosts rewrite it at
// once, each replacing the file that another has just read them from.
TEST_F(Files, ARewrittenFileKeepsItsAttributesWithoutProc) {
  sim::WriteFile("shared/list", "earlier");
  fs::create_symlink("shared/list", "link");
  const std::string acl = AclWithAWritingUser();
  const struct { int writers, rewrites; } cases[] = {{1, 1}, {2, 300}};
  for (const auto [writers, rewrites] : cases) {
    ASSERT_EQ(chmod("shared/list", 0640), 0);
    if (setxattr("shared/list", "system.posix_acl_access", acl.data(), acl.size(), 0) != 0 ||
        setxattr("shared/list", "user.site", "kept", 4, 0) != 0) {
      GTEST_SKIP() << "this file system keeps no ACL or attributes: " << std::strerror(errno);
    }
    EXPECT_EQ(FailuresAtOnceWithoutProc(writers,
                                        [rewrites] {
                                          int failed = 0;
                                          for (int i = 0; i < rewrites; ++i)
                                            failed += !RewriteByLinkRule("link", "later");
                                          return failed;
                                        }),
              0)
        << writers << " at once";
    std::string value(256, '\0');
    const ssize_t size = getxattr("shared/list", "user.site", value.data(), value.size());
    EXPECT_EQ(value.substr(0, std::max<ssize_t>(size, 0)), "kept") << writers << " at once";
    const ssize_t aclSize = getxattr("shared/list", "system.posix_acl_access", value.data(), value.size());
    EXPECT_EQ(value.substr(0, std::max<ssize_t>(aclSize, 0)), acl) << writers << " at once";
    struct stat status {};
    ASSERT_EQ(stat("shared/list", &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0660u) << "the group's bits are the ACL's mask";
    EXPECT_EQ(ReadWholeFile("shared/list"), "later");
  }
}

// Without /proc, a rewrite that another writer overtook takes the permissions from the file that it takes
// the attributes from, the one now under the name: the earlier file's bits, where its ACL's mask stood
// for the group, with the later file's lack of an ACL would let the group write.
TEST_F(Files, AnOvertakenRewriteWithoutProcTakesPermissionsAndAttributesFromOneFile) {
  sim::WriteFile("shared/list", "earlier");
  sim::WriteFile("shared/later", "later by another writer");
  fs::create_symlink("shared/list", "link");
  const std::string acl = AclWithAWritingUser();  // the bits show the mask, rw
  ASSERT_EQ(chmod("shared/list", 0640), 0);
  ASSERT_EQ(chmod("shared/later", 0644), 0);
  if (setxattr("shared/list", "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
    GTEST_SKIP() << "this file system keeps no ACL: " << std::strerror(errno);
  ASSERT_EQ(InChild(true,
                    [] {
                      if (!support::AsIfProcWereNotMounted()) return 1;
                      FileReplacement rewrite = FileReplacement::ByLinkRule("link");
                      if (!rewrite.Write("rewritten")) return 2;
                      if (rename("shared/later", "shared/list") != 0) return 3;
                      return rewrite.Commit() ? 0 : 4;
                    }),
            0);
  EXPECT_EQ(ReadWholeFile("shared/list"), "rewritten");
  struct stat status {};
  ASSERT_EQ(stat("shared/list", &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0644u) << "the group may not write";
  EXPECT_LT(getxattr("shared/list", "system.posix_acl_access", nullptr, 0), 0);
}

// Written through a link, the file at its end is replaced whole: the link stays, and so do the target's
// permissions; a link that leads nowhere yet makes the file where it leads.
TEST_F(Files, ReplacementThroughALinkReplacesWhereItLeads) {
  constexpr fs::perms kPrivate = fs::perms::owner_read | fs::perms::owner_write;
  sim::WriteFile("shared/list", "earlier");
  fs::permissions("shared/list", kPrivate);
  fs::create_hard_link("shared/list", "shared/other name");
  fs::create_symlink("shared/list", "link");
  fs::create_symlink("shared/new", "dangling");

  EXPECT_TRUE(RewriteByLinkRule("link", "later"));
  EXPECT_TRUE(RewriteByLinkRule("dangling", "new"));
  EXPECT_TRUE(fs::is_symlink("link"));
  EXPECT_TRUE(fs::is_symlink("dangling"));
  EXPECT_EQ(ReadWholeFile("shared/list"), "later");
  EXPECT_EQ(ReadWholeFile("shared/new"), "new");
  EXPECT_EQ(ReadWholeFile("shared/other name"), "earlier");
  EXPECT_EQ(fs::status("shared/list").permissions(), kPrivate);
  EXPECT_THAT(ListDirectory("shared"), testing::ElementsAre("list", "new", "other name"));
  for (const std::string& name : ListDirectory("."))
    EXPECT_FALSE(name.starts_with("link.") || name.starts_with("dangling.")) << name;
}

// A shared copy rewritten through a link stays the site's; a file made afresh is the component's own.
TEST_F(Files, RewrittenFileKeepsItsOwnerAndAFileMadeAfreshDoesNot) {
  if (support::ForeignPlants().size() == 1) GTEST_SKIP() << "files cannot be given to another user here";
  const auto owner = [](const char* path) {
    struct stat status {};
    return stat(path, &status) == 0 ? status.st_uid : static_cast<uid_t>(-1);
  };
  for (const char* path : {"shared/list", "afresh"}) {
    sim::WriteFile(path, "earlier");
    ASSERT_EQ(chown(path, support::kForeignUser, static_cast<gid_t>(-1)), 0);
  }
  fs::create_symlink("shared/list", "link");

  EXPECT_TRUE(RewriteByLinkRule("link", "later"));
  EXPECT_TRUE(WriteAfresh("afresh", "later"));
  EXPECT_EQ(owner("shared/list"), support::kForeignUser);
  EXPECT_EQ(owner("afresh"), geteuid());
}

TEST_F(Files, XmlThatCannotBeLoadedLeavesTheElementAlone) {
  ASSERT_TRUE(XmlObject("<list><mac>1</mac></list>").SaveToFile("good.xml"));
  sim::WriteFile("./cut.xml", "<list><mac>");
  sim::WriteFile("./empty.xml", "");

  XmlObject element;
  ASSERT_TRUE(element.LoadFromFile("good.xml"));
  fs::create_symlink("pipe.xml", "link.xml");
  ASSERT_EQ(mkfifo("pipe.xml", 0600), 0);
  for (const char* path : {"cut.xml", "empty.xml", "absent.xml", ".", "link.xml", "pipe.xml"})
    EXPECT_FALSE(element.LoadFromFile(path)) << path;
  EXPECT_EQ(element.GetXmlString(), "<list><mac>1</mac></list>");
  fs::create_symlink("good.xml", "own.xml");
  EXPECT_TRUE(XmlObject().LoadFromFile("own.xml"));
  EXPECT_TRUE(XmlObject().LoadFromFile("own.xml", XmlObject::Source::kSystemFile));
}

TEST_F(Files, FirstCatalogThatKnowsATextTranslatesItIntoUtf8) {
  const std::string latin1 = R"(msgid "" msgstr "Content-Type: text/plain; charset=ISO-8859-1\n" )";
  const support::GermanCatalogs catalogs({
      {"first", latin1 + R"(msgid "Slot" msgstr "Steckplatz")"},
      {"second", latin1 + R"(msgid "Slot" msgstr "Schlitz" msgid "Device" msgstr "Ger\344t")"},
  });

  TranslatorInitialize(fs::current_path());
  for (const char* catalog : {"absent", "first", "second"}) TranslatorAddCatalog(catalog);

  EXPECT_EQ(Translate("Slot"), "Steckplatz");
  EXPECT_EQ(Translate("Device"), "Ger\u00e4t");
  EXPECT_EQ(Translate("Bus"), "Bus");
  EXPECT_EQ(Translate(""), "");
  EXPECT_STREQ(std::setlocale(LC_MESSAGES, nullptr), "C");
}

TEST_F(Files, TranslationsFollowLaterCatalogsAndTheLanguage) {
  const support::GermanCatalogs catalogs({
      {"first", R"(msgid "Slot" msgstr "Steckplatz")"},
      {"second", R"(msgid "Device" msgstr "Karte" msgid "Port" msgstr "Anschluss")"},
  });

  TranslatorInitialize(fs::current_path());
  TranslatorAddCatalog("first");
  EXPECT_EQ(Translate("Slot"), "Steckplatz");
  EXPECT_EQ(Translate("Device"), "Device");
  TranslatorAddCatalog("second");
  EXPECT_EQ(Translate("Device"), "Karte");
  {
    const support::ScopedVariable french("LANGUAGE", "fr");
    EXPECT_EQ(Translate("Port"), "Port");
  }
  EXPECT_EQ(Translate("Port"), "Anschluss");
  TranslatorInitialize("/nonexistent");
  TranslatorAddCatalog("third");
  EXPECT_EQ(Translate("Slot"), "Slot");
}

}  // namespace
