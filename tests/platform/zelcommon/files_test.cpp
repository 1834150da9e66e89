// Files that are replaced whole, XML files and message catalogs, in a simulated machine's scratch folder.
#include "platform/zelcommon/files.h"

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

TEST_F(Files, ReplacementKeepsLinksAndPermissionsAndSparesWhatIsNoFile) {
  constexpr fs::perms kPrivate = fs::perms::owner_read | fs::perms::owner_write;
  sim::WriteFile("folder/list", "earlier");
  fs::permissions("folder/list", kPrivate);
  fs::create_symlink("folder/list", "link");
  ASSERT_EQ(mkfifo("pipe", 0600), 0);

  EXPECT_TRUE(ReplaceWholeFile("link", "later"));
  EXPECT_EQ(ReadWholeFile("folder/list"), "later");
  EXPECT_EQ(fs::status("folder/list").permissions(), kPrivate);
  EXPECT_FALSE(ReplaceWholeFile("pipe", "later"));
  EXPECT_TRUE(fs::is_fifo("pipe"));
}

TEST_F(Files, XmlThatCannotBeLoadedLeavesTheElementAlone) {
  ASSERT_TRUE(XmlObject("<list><mac>1</mac></list>").SaveToFile("good.xml"));
  sim::WriteFile("./cut.xml", "<list><mac>");
  sim::WriteFile("./empty.xml", "");

  XmlObject element;
  ASSERT_TRUE(element.LoadFromFile("good.xml"));
  for (const char* path : {"cut.xml", "empty.xml", "absent.xml", "."})
    EXPECT_FALSE(element.LoadFromFile(path)) << path;
  EXPECT_EQ(element.GetXmlString(), "<list><mac>1</mac></list>");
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

}  // namespace
