// Files that are replaced whole, XML files and message catalogs, in a simulated machine's scratch folder.
#include "platform/zelcommon/files.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "platform/zelcommon/translate.h"
#include "platform/zelcommon/xmlobject.h"
#include "sim/machine.h"
#include "tests/support/catalogs.h"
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

// Makes the process's file system one that cannot make a file without a name, as some cannot.
void WithoutUnnamedFiles() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_TMPFILE & ~O_DIRECTORY, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program = {.len = std::size(filter), .filter = filter};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
    _exit(3);
}

// There, the new file stands beside the name under a fixed one, of one length whatever the name's. A kill
// leaves it, and the next replacement of the same name removes it.
TEST_F(Files, WhatAKilledReplacementLeftIsRemovedByTheNext) {
  const std::string name(255, 'n');
  sim::WriteFile(name, "earlier");
  const std::vector<std::string> names = ListDirectory(".");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    WithoutUnnamedFiles();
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
