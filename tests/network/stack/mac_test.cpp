// The tests of the MAC address against lists.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <new>
#include <string_view>
#include <thread>
#include <tuple>

#include "sim/machine.h"
#include "tests/network/stack/outcome.h"
#include "tests/support/filesystem.h"
#include "tests/support/planted.h"
#include "tests/support/scratch.h"

namespace {

class MacTests : public testing::Test {
 protected:
  sim::Machine machine{"15b3:1003,mac=00:1a:2b:3c:4d:5e", "15b3:1003,mac=00:1a:2b:3c:4d:5f"};
  support::Component component;
};

TEST_F(MacTests, RangeListComparesTwoOctetsAndBadListFour) {
  std::filesystem::create_directory("/tmp/lists");
  const support::ScopedVariable directory("RUDEZODADUVUZUZOZ", "/tmp/lists/");
  EXPECT_EQ(Outcome(component, "MACRangeTest"), "File not found|/tmp/lists/macrange.xml");
  EXPECT_EQ(Outcome(component, "MACBadAddrTest"), "File not found|/tmp/lists/mallist.xml");

  const std::pair<const char*, const char*> ranges[] = {
      {"<maclist><mac>00-1B-2B</mac><mac>00-1A-FF</mac><mac>short</mac></maclist>", "passed"},
      {"<maclist><mac>00-1a-2b</mac><mal>00-1A-2B</mal></maclist>", "Did not match range|"},
      {"<maclist><mac>00-1A-2</mac><mac>00-1A-2B</mac></maclist>",
       "Invalid MAC format|/tmp/lists/macrange.xml"},
      {"<mallist><mac>00-1A-2B</mac></mallist>", "Maclist tag not found|"},
  };
  for (const auto& [list, outcome] : ranges) {
    sim::WriteFile("/tmp/lists/macrange.xml", list);
    EXPECT_EQ(Outcome(component, "MACRangeTest"), outcome) << list;
  }

  const std::pair<const char*, const char*> badAddresses[] = {
      {"<mallist><mal>00-1A-2B-3D-4D-5E</mal><mal>00-1A-2B-3C</mal></mallist>", "passed"},
      {"<mallist><mal>00-1A-2B-3C-00-00</mal></mallist>", "Bad MAC Address found|"},
  };
  for (const auto& [list, outcome] : badAddresses) {
    sim::WriteFile("/tmp/lists/mallist.xml", list);
    EXPECT_EQ(Outcome(component, "MACBadAddrTest"), outcome) << list;
  }
}

TEST_F(MacTests, WhiteSpaceAroundAListEntryIsNoPartOfIt) {
  std::filesystem::create_directory("/tmp/lists");
  const support::ScopedVariable directory("RUDEZODADUVUZUZOZ", "/tmp/lists/");
  struct Case {
    const char* test;
    const char* list;
    const char* outcome;
  };
  const Case cases[] = {
      {"MACRangeTest", "<maclist>\n  <mac>\n    00-1A-2B\n  </mac>\n</maclist>", "passed"},
      {"MACRangeTest", "<maclist><mac>\t00-1A-2B-3C-4D-5E\t</mac></maclist>", "passed"},
      {"MACRangeTest", "<maclist>\r\n<mac>\r\n00-1A-2B\r\n</mac>\r\n</maclist>", "passed"},
      {"MACRangeTest", "<maclist><mac>00-1A-2B</mac></maclist>", "passed"},
      {"MACRangeTest", "<maclist><mac> 00 -1A-2B </mac></maclist>", "Did not match range|"},
      {"MACRangeTest", "<maclist><mac>  \t \r\n \t  </mac><mac>00-1A-2B</mac></maclist>",
       "Invalid MAC format|/tmp/lists/macrange.xml"},
      {"MACBadAddrTest", "<mallist>\n  <mal>\n    00-1A-2B-3C-4D-10\n  </mal>\n</mallist>",
       "Bad MAC Address found|"},
      {"MACBadAddrTest", "<mallist><mal>\t\t00-1A-2B-3C-00-00</mal></mallist>", "Bad MAC Address found|"},
      {"MACBadAddrTest", "<mallist>\r\n  <mal>\r\n00-1A-2B-3C-4D-5E\r\n</mal>\r\n</mallist>",
       "Bad MAC Address found|"},
      {"MACBadAddrTest", "<mallist><mal>00-1A-2B-3C-FF-FF</mal></mallist>", "Bad MAC Address found|"},
      {"MACBadAddrTest", "<mallist>\n  <mal>\n    00-1A-2B-3D-4D-5E\n  </mal>\n</mallist>", "passed"},
      {"MACBadAddrTest", "<mallist><mal>\n\t\t\t\t\t\t\t\n</mal></mallist>",
       "Invalid MAC format|/tmp/lists/mallist.xml"},
  };
  for (const auto& [test, list, outcome] : cases) {
    const bool range = std::string(test) == "MACRangeTest";
    sim::WriteFile(range ? "/tmp/lists/macrange.xml" : "/tmp/lists/mallist.xml", list);
    EXPECT_EQ(Outcome(component, test), outcome) << list;
  }
}

TEST_F(MacTests, DuplicateListRecordsEachAddressOnce) {
  for (const char* device : {"eth0", "eth1", "eth0"}) {
    EXPECT_EQ(Outcome(component, "dupMacTest", {}, device), "passed");
  }
  EXPECT_THAT(*ReadWholeFile("dupmaclist.xml"),
              testing::HasSubstr(R"(<DUPMACAddressList><MACAddress Index="1" MAC="00-1A-2B-3C-4D-5E"/>)"
                                 R"(<MACAddress Index="2" MAC="00-1A-2B-3C-4D-5F"/></DUPMACAddressList>)"));
}

TEST_F(MacTests, DuplicateListKeepsItsDeclarationAndComments) {
  const std::string known = R"(<MACAddress Index="1" MAC="00-1A-2B-3C-4D-01"/>)";
  const std::string added = R"(<MACAddress Index="2" MAC="00-1A-2B-3C-4D-5E"/>)";
  const std::string first = R"(<MACAddress Index="1" MAC="00-1A-2B-3C-4D-5E"/>)";
  const std::pair<std::string, std::string> lists[] = {
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- lines 3 and 4 -->\n<DUPMACAddressList>\n"
       "  <!-- line 3 -->\n  " +
           known + "\n</DUPMACAddressList>\n<!-- checked -->\n",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- lines 3 and 4 -->\n<DUPMACAddressList>\n"
       "  <!-- line 3 -->\n  " +
           known + "\n  " + added + "\n</DUPMACAddressList>\n<!-- checked -->\n"},
      {"<?xml version='1.0'?><DUPMACAddressList />",
       "<?xml version='1.0'?><DUPMACAddressList >" + first + "</DUPMACAddressList>"},
      {"<DUPMACAddressList><!-- <MACAddress MAC=\"00-1A-2B-3C-4D-5E\"/></DUPMACAddressList> -->"
       "</DUPMACAddressList>\n",
       "<DUPMACAddressList><!-- <MACAddress MAC=\"00-1A-2B-3C-4D-5E\"/></DUPMACAddressList> -->" + first +
           "</DUPMACAddressList>\n"},
      {"<DUPMACAddressList note='a > b'>\r\n\t<line><MACAddress MAC='00-1A-2B-3C-4D-01'/></line><![CDATA[<]]>"
       "\r\n</DUPMACAddressList><!--x-->",
       "<DUPMACAddressList note='a > b'>\r\n\t<line><MACAddress MAC='00-1A-2B-3C-4D-01'/></line>" + added +
           "<![CDATA[<]]>\r\n</DUPMACAddressList><!--x-->"},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><!-- Gr\xFC\xDF"
       "e --><DUPMACAddressList></DUPMACAddressList>",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><!-- Gr\xFC\xDF"
       "e --><DUPMACAddressList>" +
           first + "</DUPMACAddressList>"},
      {"<DUPMACAddressList>\n  " + known + "\n</DUPMACAddressList>\n",
       "<DUPMACAddressList>" + known + added + "</DUPMACAddressList>\n"},
  };
  for (const auto& [list, extended] : lists) {
    sim::WriteFile("./dupmaclist.xml", list);
    EXPECT_EQ(Outcome(component, "dupMacTest"), "passed") << list;
    EXPECT_EQ(ReadWholeFile("dupmaclist.xml"), extended) << list;
  }
}

TEST_F(MacTests, DuplicateListThatFailsTheTestStaysAsItIs) {
  const std::string entry = R"(<MACAddress MAC="00-1A-2B-3C-4D-5E"/>)";
  const std::pair<std::string, const char*> cases[] = {
      {"<DUPMACAddressList>" + entry + entry + "</DUPMACAddressList>", "Duplicate mac address found|"},
      {"<DUPMACAddressList>" + entry, "Invalid xml format|"},
      {"<Other/>", "Invalid xml format|"},
      {"", "Invalid xml format|"},
  };
  for (const auto& [list, outcome] : cases) {
    sim::WriteFile("./dupmaclist.xml", list);
    EXPECT_EQ(Outcome(component, "dupMacTest"), outcome) << list;
    EXPECT_EQ(ReadWholeFile("dupmaclist.xml"), list);
  }
}

struct ListCase {
  const char *test, *name, *list, *message;
};
const ListCase kListCases[] = {
    {"MACRangeTest", "macrange.xml", "<maclist><mac>00-1A-2B</mac></maclist>", "File not found"},
    {"MACBadAddrTest", "mallist.xml", "<mallist/>", "File not found"},
    {"dupMacTest", "dupmaclist.xml", "<DUPMACAddressList/>", "Invalid xml format"},
};

// Someone who shares the working directory puts a link or a FIFO under a list's name. The linked
// lists would pass, and the duplicate list would gain the address.
TEST_F(MacTests, PlantedListIsRefusedAndWhatItLeadsToIsKept) {
  for (const auto& [test, name, list, message] : kListCases) {
    for (const support::Plant plant : support::ForeignPlants()) {
      const support::PlantedName planted(name, plant, list);
      const support::Deadline deadline(60);
      const char* why = plant == support::Plant::kFifo ? "a FIFO" : "a link that belongs to another user";
      EXPECT_EQ(Outcome(component, test), std::string(message) + "|./" + name + ": " + why)
          << planted.Describe();
      EXPECT_TRUE(planted.LeadsWhereItDid()) << planted.Describe();
    }
  }
}

// A site keeps one shared copy of each list and links to it: the lists are read there, and the
// duplicate list gains each address there, the link staying a link.
TEST_F(MacTests, ListsKeptAsTheSitesOwnLinksAreReadAndWrittenWhereTheyLead) {
  for (const auto& [test, name, list, message] : kListCases) {
    const support::PlantedName planted(name, support::Plant::kLink, list);
    EXPECT_EQ(Outcome(component, test), "passed") << test;
    EXPECT_TRUE(planted.StandsUnderItsName()) << test;
  }

  // A list with notes is extended in its own text; one that does not exist yet begins where the link leads.
  for (const support::Plant plant : support::kOwnLinks) {
    const support::PlantedName planted("dupmaclist.xml", plant, "<!-- shared -->\n<DUPMACAddressList/>\n");
    EXPECT_EQ(Outcome(component, "dupMacTest"), "passed");
    EXPECT_EQ(Outcome(component, "dupMacTest", {}, "eth1"), "passed");
    EXPECT_EQ(Outcome(component, "dupMacTest"), "passed");
    EXPECT_TRUE(planted.StandsUnderItsName()) << planted.Describe();
    const std::string shared = ReadWholeFile(planted.Target()).value_or("");
    EXPECT_EQ(shared.starts_with("<!-- shared -->"), plant == support::Plant::kLink) << shared;
    EXPECT_THAT(shared, testing::HasSubstr(R"(<MACAddress Index="1" MAC="00-1A-2B-3C-4D-5E"/>)"));
    EXPECT_THAT(shared, testing::HasSubstr(R"(<MACAddress Index="2" MAC="00-1A-2B-3C-4D-5F"/>)"));
    EXPECT_EQ(ListDirectory(planted.Target().parent_path()).size(), 1u) << planted.Describe();
  }
}

// An access ACL as the kernel stores it: the owner may read and write, the group only read, user 65534
// read and write, so the mask, which the group's permission bits show, allows writing.
std::string AccessAcl() {
  struct Entry {
    uint16_t tag, permissions;
    uint32_t id;
  };
  constexpr uint32_t kVersion = 2, kNone = ~0u;
  const Entry entries[] = {{0x01, 6, kNone},
                           {0x02, 6, support::kForeignUser},
                           {0x04, 4, kNone},
                           {0x10, 6, kNone},
                           {0x20, 4, kNone}};
  std::string acl(reinterpret_cast<const char*>(&kVersion), sizeof kVersion);
  return acl.append(reinterpret_cast<const char*>(entries), sizeof entries);
}

// A site's shared list, kept as a link, with an ACL and an attribute of its own, and a set-user-ID bit:
// the list that gains an address keeps the ACL and the attribute, and drops the bit.
TEST_F(MacTests, DuplicateListKeptAsALinkKeepsItsAttributes) {
  const support::PlantedName planted("dupmaclist.xml", support::Plant::kLink, "<DUPMACAddressList/>");
  const std::string target = planted.Target(), acl = AccessAcl();
  ASSERT_EQ(chmod(target.c_str(), 04664), 0);
  if (setxattr(target.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0 ||
      setxattr(target.c_str(), "user.site", "kept", 4, 0) != 0) {
    GTEST_SKIP() << "this file system keeps no ACL or attributes: " << std::strerror(errno);
  }
  const auto attribute = [&](const char* name) {
    std::string value(256, '\0');
    const ssize_t size = getxattr(target.c_str(), name, value.data(), value.size());
    return size < 0 ? std::string("none") : value.substr(0, size);
  };
  const std::string keptAcl = attribute("system.posix_acl_access");

  EXPECT_EQ(Outcome(component, "dupMacTest"), "passed");
  EXPECT_THAT(ReadWholeFile(target).value_or(""), testing::HasSubstr(R"(MAC="00-1A-2B-3C-4D-5E")"));
  EXPECT_EQ(attribute("system.posix_acl_access"), keptAcl);
  EXPECT_EQ(attribute("user.site"), "kept");
  struct stat status {};
  ASSERT_EQ(stat(target.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0664u);
}

// Another user of a working folder that anybody may write to keeps exchanging a list of his own with the
// site's link to its shared copy while dupMacTest runs. The list that gains the address is the one that
// was read: the shared copy never takes his entries, and his file never takes the shared ones.
TEST_F(MacTests, DuplicateListIsWrittenBackWhereItWasReadHoweverNamesAreSwapped) {
  namespace fs = std::filesystem;
  if (support::ForeignPlants().size() == 1) GTEST_SKIP() << "files cannot be given to another user here";
  constexpr int kRuns = 1000;
  constexpr char kShared[] = R"(<DUPMACAddressList><MACAddress Index="1" MAC="SHARED"/></DUPMACAddressList>)";
  constexpr char kTheirs[] = R"(<DUPMACAddressList><MACAddress Index="1" MAC="THEIRS"/></DUPMACAddressList>)";
  fs::create_directory("shared");
  fs::permissions(".", fs::perms::all);

  // The swapper holds still while `hold` is set, and says so in `held`.
  struct Switches {
    std::atomic<bool> hold{true}, held{false};
  };
  void* page = mmap(nullptr, sizeof(Switches), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(page, MAP_FAILED);
  Switches& switches = *new (page) Switches;
  const pid_t swapper = fork();
  ASSERT_GE(swapper, 0);
  if (swapper == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (setresuid(support::kForeignUser, support::kForeignUser, support::kForeignUser) != 0) _exit(1);
    for (;;) {
      switches.held = switches.hold.load();
      if (!switches.held) renameat2(AT_FDCWD, "dupmaclist.xml", AT_FDCWD, "mine", RENAME_EXCHANGE);
    }
  }
  const std::unique_ptr<const pid_t, void (*)(const pid_t*)> ended(&swapper, [](const pid_t* child) {
    kill(*child, SIGKILL);
    waitpid(*child, nullptr, 0);
  });
  const auto hold = [&](bool still) {
    switches.hold = still;
    const support::Deadline deadline(10);
    while (switches.held != still) std::this_thread::yield();
  };

  int crossed = 0;
  for (int run = 0; run < kRuns; ++run) {
    hold(true);
    fs::remove("dupmaclist.xml");
    fs::create_symlink(fs::absolute("shared/list"), "dupmaclist.xml");
    fs::remove("mine");
    sim::WriteFile("shared/list", kShared);
    sim::WriteFile("mine", kTheirs);
    ASSERT_EQ(chown("mine", support::kForeignUser, static_cast<gid_t>(-1)), 0);
    hold(false);
    std::ignore = Outcome(component, "dupMacTest");  // Passed, or refused for a list swapped meanwhile.
    hold(true);
    bool leaked = false;
    for (const char* name : {"dupmaclist.xml", "mine"}) {
      if (fs::is_regular_file(fs::symlink_status(name)))
        leaked |= ReadWholeFile(name).value_or("").find("SHARED") != std::string::npos;
    }
    crossed += leaked || ReadWholeFile("shared/list").value_or("").find("THEIRS") != std::string::npos;
  }
  EXPECT_EQ(crossed, 0);
}

constexpr int kHosts = 8;

std::vector<std::string> EightAdapters() {
  std::vector<std::string> adapters;
  for (int i = 0; i < kHosts; ++i) adapters.push_back("15b3:1003,mac=00:1a:2b:3c:4d:6" + std::to_string(i));
  return adapters;
}

// What hosts of their own, one on each adapter, leave when they run the test at once on one list, on a
// file system that lacks what it is told.
struct AtOnce {
  std::vector<std::string> passed;  // The addresses of the hosts whose test passed, sorted.
  int failed = 0;                   // Hosts whose test failed otherwise than `refusal` says.
  std::vector<std::string> kept;    // The addresses in the list, sorted; "<none>" when it is no list.
};

// Hosts whose test may fail with `refusal`, as a detail, count as neither passed nor failed.
AtOnce RunAtOnce(support::Lacking lacking, const std::string& refusal = "") {
  constexpr int kRefused = 2;
  AtOnce result;
  std::vector<pid_t> hosts;
  for (int host = 0; host < kHosts; ++host) {
    const pid_t child = fork();
    if (child < 0) return {{}, kHosts, {}};
    if (child == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      support::AsIfTheFileSystemLacked(lacking);
      support::Component own;
      const support::TestResult run = own.Run("eth" + std::to_string(host), "dupMacTest", {{"retries", "0"}});
      if (run.Passed()) _exit(0);
      if (!refusal.empty() && run.detail == refusal) _exit(kRefused);
      std::fprintf(stderr, "eth%d: %s: %s\n", host, run.message.c_str(), run.detail.c_str());
      _exit(1);
    }
    hosts.push_back(child);
  }
  for (int host = 0; host < kHosts; ++host) {
    int status = 0;
    const bool ended = waitpid(hosts[host], &status, 0) == hosts[host] && WIFEXITED(status);
    if (ended && WEXITSTATUS(status) == 0) result.passed.push_back("00-1A-2B-3C-4D-6" + std::to_string(host));
    result.failed += !ended || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != kRefused);
  }
  const XmlObject list(ReadWholeFile("dupmaclist.xml").value_or("<none/>"));
  if (list.GetTag() != "DUPMACAddressList") return {result.passed, result.failed, {"<none>"}};
  for (const XmlObject* entry : list.FindMatchingObjects("MACAddress"))
    result.kept.push_back(entry->GetAttributeValue("MAC"));
  std::ranges::sort(result.kept);
  return result;
}

constexpr char kOneEntry[] =
    R"(<DUPMACAddressList><MACAddress Index="1" MAC="00-1A-2B-3C-4D-00"/></DUPMACAddressList>)";

// The addresses of a list that held one entry, or none, and then every host's.
std::vector<std::string> EveryAddress(bool fromOne) {
  std::vector<std::string> expected;
  if (fromOne) expected.push_back("00-1A-2B-3C-4D-00");
  for (int host = 0; host < kHosts; ++host) expected.push_back("00-1A-2B-3C-4D-6" + std::to_string(host));
  return expected;
}

class DuplicateListOfManyHosts : public testing::TestWithParam<bool> {
 protected:
  sim::Machine machine{sim::MachineOptions{.adapters = EightAdapters()}};
};

// Hosts of their own, one on each adapter, run the test at once on one list, that holds an entry already
// or is not there yet: every test passes, and the list ends whole, with every address once.
TEST_P(DuplicateListOfManyHosts, AllPassAndEveryAddressIsKept) {
  for (const bool fromOne : {true, true, true, false, false}) {
    std::filesystem::remove("dupmaclist.xml");
    if (fromOne) sim::WriteFile("dupmaclist.xml", kOneEntry);
    const AtOnce round = RunAtOnce({.unnamedFiles = !GetParam()});
    EXPECT_EQ(std::pair(round.passed.size(), round.failed), std::pair(size_t{kHosts}, 0))
        << (fromOne ? "from one entry" : "from none");
    EXPECT_EQ(round.kept, EveryAddress(fromOne)) << (fromOne ? "from one entry" : "from none");
  }
}

// Where the file system takes no locks, a host may lose the address of another that passed, and a host
// whose list another replaced while it read it fails and says so. But the list ends whole, with no address
// twice: one host's whole list replaces another's.
TEST_P(DuplicateListOfManyHosts, WithoutLocksTheListEndsWhole) {
  int lost = 0;
  for (const bool fromOne : {true, true, true, false, false}) {
    std::filesystem::remove("dupmaclist.xml");
    if (fromOne) sim::WriteFile("dupmaclist.xml", kOneEntry);
    const AtOnce round = RunAtOnce({.unnamedFiles = !GetParam(), .locks = true},
                                   "./dupmaclist.xml: a list that was replaced while it was read");
    EXPECT_EQ(round.failed, 0) << (fromOne ? "from one entry" : "from none");
    const std::vector<std::string> every = EveryAddress(fromOne);
    std::vector<std::string> strays;
    std::ranges::set_difference(round.kept, every, std::back_inserter(strays));
    EXPECT_THAT(strays, testing::IsEmpty()) << "twice, or from nowhere";
    std::vector<std::string> missing;
    std::ranges::set_difference(round.passed, round.kept, std::back_inserter(missing));
    lost += static_cast<int>(missing.size());
  }
  RecordProperty("lost", lost);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutUnnamedFiles, DuplicateListOfManyHosts, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& unnamed) {
                           return unnamed.param ? "UnnamedFiles" : "NoUnnamedFiles";
                         });

// On a file system without hard links or unnamed files, as FAT, the list is made where there is none,
// and added to afterwards.
TEST_F(MacTests, DuplicateListIsMadeOnAFileSystemWithoutHardLinks) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    support::AsIfTheFileSystemLacked({.unnamedFiles = true, .hardLinks = true});
    for (const char* device : {"eth0", "eth1"}) {
      if (const std::string outcome = Outcome(component, "dupMacTest", {}, device); outcome != "passed") {
        std::fprintf(stderr, "%s: %s\n", device, outcome.c_str());
        _exit(1);
      }
    }
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadWholeFile("dupmaclist.xml"),
            R"(<DUPMACAddressList><MACAddress Index="1" MAC="00-1A-2B-3C-4D-5E"/>)"
            R"(<MACAddress Index="2" MAC="00-1A-2B-3C-4D-5F"/></DUPMACAddressList>)"
            "\n");
}

// Who holds the list locked while the test runs: another host that writes it, or another user who may
// only read it, for ever or a while.
struct Holding {
  const char* who;
  bool foreign;
  std::chrono::milliseconds held;  // Zero: until the end of the test.
  const char* outcome;
};

class DuplicateListHeld : public MacTests, public testing::WithParamInterface<Holding> {};

// A lock is waited for, whoever holds it: hosts that went on without it could each write back the list
// that they read and lose the others' addresses. Past 10 seconds the test fails and says why, and the
// list stays as it was.
TEST_P(DuplicateListHeld, IsWaitedForTenSecondsAtMost) {
  const Holding& holding = GetParam();
  if (holding.foreign && support::ForeignPlants().size() == 1)
    GTEST_SKIP() << "files cannot be given to another user here";
  constexpr char kList[] =
      R"(<DUPMACAddressList><MACAddress Index="1" MAC="00-1A-2B-3C-4D-01"/></DUPMACAddressList>)";
  std::filesystem::permissions(".", std::filesystem::perms::all);
  sim::WriteFile("dupmaclist.xml", kList);
  ASSERT_EQ(chmod("dupmaclist.xml", 0644), 0);
  const support::HeldLock lock(
      "dupmaclist.xml",
      holding.foreign ? support::HeldLock::Kind::kByAnotherUsersReader : support::HeldLock::Kind::kByAWriter,
      holding.held);

  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(Outcome(component, "dupMacTest"), holding.outcome);
  const auto waited = std::chrono::steady_clock::now() - started;
  const auto least = holding.held.count() == 0 ? std::chrono::milliseconds(10000) : holding.held;
  EXPECT_GE(waited, least) << "the bound that the detail names has passed";
  EXPECT_LT(waited, least + std::chrono::seconds(5));
  if (holding.held.count() == 0) {
    EXPECT_EQ(ReadWholeFile("dupmaclist.xml"), kList);
  } else {
    EXPECT_THAT(ReadWholeFile("dupmaclist.xml").value_or(""),
                testing::HasSubstr(R"(<MACAddress Index="2" MAC="00-1A-2B-3C-4D-5E"/>)"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    ByAHostOrAReader, DuplicateListHeld,
    testing::Values(Holding{"Writer", false, std::chrono::milliseconds(0),
                            "Error open file|./dupmaclist.xml: a file that other writers held for over 10 s"},
                    Holding{
                        "Reader", true, std::chrono::milliseconds(0),
                        "Error open file|./dupmaclist.xml: a file that readers held locked for over 10 s"},
                    Holding{"ReaderForASecond", true, std::chrono::milliseconds(1000), "passed"}),
    [](const testing::TestParamInfo<Holding>& holding) { return std::string(holding.param.who); });

// Another user's lease on his list, held for ever, or let go when asked, and what dupMacTest comes to.
struct Leasing {
  const char* who;
  support::ForeignLease::Kind kind;
  bool letGoWhenAsked;
  bool listed;  // Whether the list holds the adapter's address already.
  const char* outcome;
};

class DuplicateListLeased : public MacTests, public testing::WithParamInterface<Leasing> {};

// Another user's lease on the list would hold an open up until the kernel breaks it, 45 s by default. No
// open waits for it: a list that his lease lets be read and that holds the address is read and left at
// once; a list that must be written is waited for 10 seconds at most, as for a lock, and the failure says
// what held it. A holder that lets go when asked holds nothing up.
TEST_P(DuplicateListLeased, HoldsTheTestNoLongerThanTenSeconds) {
  using namespace std::chrono_literals;
  const Leasing& leasing = GetParam();
  if (support::ForeignPlants().size() == 1) GTEST_SKIP() << "files cannot be given to another user here";
  const std::string list = std::string(R"(<DUPMACAddressList><MACAddress Index="1" MAC=")") +
                           (leasing.listed ? "00-1A-2B-3C-4D-5E" : "00-1A-2B-3C-4D-01") +
                           R"("/></DUPMACAddressList>)";
  std::filesystem::permissions(".", std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
  sim::WriteFile("dupmaclist.xml", list);
  const support::Deadline deadline(30);
  std::chrono::steady_clock::duration waited{};
  {
    const support::ForeignLease lease("dupmaclist.xml", leasing.kind, leasing.letGoWhenAsked);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(Outcome(component, "dupMacTest", {{"retries", "0"}}), leasing.outcome);
    waited = std::chrono::steady_clock::now() - started;
  }
  const bool held = std::string_view(leasing.outcome) != "passed";
  EXPECT_GE(waited, held ? 10s : 0s);
  EXPECT_LT(waited, held ? 11s : 1s);
  if (held || leasing.listed) {
    EXPECT_EQ(ReadWholeFile("dupmaclist.xml"), list);
  } else {
    EXPECT_THAT(ReadWholeFile("dupmaclist.xml").value_or(""),
                testing::HasSubstr(R"(<MACAddress Index="2" MAC="00-1A-2B-3C-4D-5E"/>)"));
  }
}

constexpr char kLeaseHeldTheList[] =
    "Error open file|./dupmaclist.xml: a file that a lease of another process held for over 10 s";
INSTANTIATE_TEST_SUITE_P(
    ForReadingOrWriting, DuplicateListLeased,
    testing::Values(
        // The wait to read the list at a glance and the wait to update it are one wait.
        Leasing{"ForWritingThenForReading", support::ForeignLease::Kind::kForWritingThenForReading, false,
                false, kLeaseHeldTheList},
        Leasing{"ForReadingAndListed", support::ForeignLease::Kind::kForReading, false, true, "passed"},
        Leasing{"ForReading", support::ForeignLease::Kind::kForReading, false, false, kLeaseHeldTheList},
        Leasing{"ForWriting", support::ForeignLease::Kind::kForWriting, false, true, kLeaseHeldTheList},
        Leasing{"ForReadingLetGo", support::ForeignLease::Kind::kForReading, true, false, "passed"}),
    [](const testing::TestParamInfo<Leasing>& leasing) { return std::string(leasing.param.who); });

TEST_F(MacTests, AddressThatCannotBeRecordedFails) {
  std::filesystem::current_path("/proc");
  EXPECT_EQ(Outcome(component, "dupMacTest"), "Error open file|./dupmaclist.xml");
}

}  // namespace
