// Files that are replaced whole, XML files and message catalogs, in a simulated machine's scratch folder.
#include "platform/zelcommon/files.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>

#include "platform/zelcommon/translate.h"
#include "platform/zelcommon/xmlobject.h"
#include "sim/machine.h"
#include "tests/support/catalogs.h"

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
  const bool replaced = ReplaceWholeFile("folder/list", std::string(1000, 'x'));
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

  EXPECT_TRUE(ReplaceWholeFile("folder/list", "later"));
  EXPECT_EQ(fs::status("folder/list").permissions(), kPrivate);
  EXPECT_TRUE(ReplaceWholeFile("link", "own"));
  EXPECT_TRUE(ReplaceWholeFile("dangling", "own"));
  EXPECT_EQ(ReadWholeFile("folder/list"), "later");
  EXPECT_FALSE(fs::exists("folder/absent"));
  for (const char* path : {"link", "dangling"}) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << path;
    EXPECT_EQ(ReadWholeFile(path), "own") << path;
  }
  EXPECT_FALSE(ReplaceWholeFile("pipe", "later"));
  EXPECT_FALSE(ReplaceWholeFile("folder", "later"));
  EXPECT_TRUE(fs::is_fifo("pipe"));
}

TEST_F(Files, RegularOpeningRefusesLinksFifosAndFoldersAtOnceAndTruncatesOnlyFiles) {
  sim::WriteFile("folder/list", "earlier");
  fs::create_symlink("folder/list", "link");
  fs::create_symlink("folder/absent", "dangling");
  ASSERT_EQ(mkfifo("pipe", 0600), 0);

  for (const char* path : {"link", "dangling", "pipe", "folder"}) {
    for (const int flags : {O_RDONLY, O_WRONLY | O_CREAT | O_TRUNC, O_RDWR | O_CREAT}) {
      EXPECT_FALSE(OpenRegularFile(path, flags).IsOpen()) << path << " " << flags;
    }
    EXPECT_EQ(ReadRegularFile(path), std::nullopt) << path;
  }
  EXPECT_EQ(ReadWholeFile("folder/list"), "earlier");
  EXPECT_FALSE(fs::exists("folder/absent"));
  EXPECT_EQ(ReadWholeFile("link"), "earlier");

  EXPECT_EQ(ReadRegularFile("folder/list"), "earlier");
  const FileDescriptor emptied = OpenRegularFile("folder/list", O_WRONLY | O_TRUNC);
  ASSERT_TRUE(emptied.IsOpen());
  EXPECT_EQ(fcntl(emptied.Get(), F_GETFL) & O_NONBLOCK, 0);
  EXPECT_EQ(ReadWholeFile("folder/list"), "");
}

TEST_F(Files, XmlThatCannotBeLoadedLeavesTheElementAlone) {
  ASSERT_TRUE(XmlObject("<list><mac>1</mac></list>").SaveToFile("good.xml"));
  sim::WriteFile("./cut.xml", "<list><mac>");
  sim::WriteFile("./empty.xml", "");

  XmlObject element;
  ASSERT_TRUE(element.LoadFromFile("good.xml"));
  fs::create_symlink("good.xml", "link.xml");
  ASSERT_EQ(mkfifo("pipe.xml", 0600), 0);
  for (const char* path : {"cut.xml", "empty.xml", "absent.xml", ".", "link.xml", "pipe.xml"})
    EXPECT_FALSE(element.LoadFromFile(path)) << path;
  EXPECT_EQ(element.GetXmlString(), "<list><mac>1</mac></list>");
  EXPECT_TRUE(XmlObject().LoadFromFile("link.xml", XmlObject::Source::kSystemFile));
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
