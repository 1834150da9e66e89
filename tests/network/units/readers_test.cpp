// The readers of configuration files, interface statistics, board lists and firmware tables.
#include <gmock/gmock.h>

#include "network/basicconf.h"
#include "network/devprocfile.h"
#include "network/embeddedmac.h"
#include "network/fibernicconfig.h"
#include "platform/zelcommon/trace.h"
#include "sim/machine.h"

namespace {

using namespace std::string_literals;
using testing::ElementsAre;

// GoogleTest builds a new fixture for each test, so the machine exists before the first file is
// written and goes after the last check.
class Readers : public testing::Test {
  sim::Machine machine_{sim::MachineOptions{}};
};

struct VariableFile : BasicConfFile {
  using BasicConfFile::variables;
};

// Returns what dump() prints, which needs debug output switched on. GoogleTest allows one capture
// of stdout at a time, so calls must not nest, and each capture has to be fetched before the next
// begins.
template <class Dumpable>
std::string DumpOf(const Dumpable& object) {
  EnableDebugOutput(true);
  testing::internal::CaptureStdout();
  object.dump();
  EnableDebugOutput(false);
  return testing::internal::GetCapturedStdout();
}

TEST_F(Readers, ConfigurationLineGivesItsFirstTwoWords) {
  sim::WriteFile("./conf",
                 "#a=1\n;a=1\n  # note\n\nEMPTY=\nTWICE==1\nQUOTED=\"a b\"\nDOS = 1\r\nTWICE\t2\nLAST=x");
  VariableFile file;

  EXPECT_FALSE(file.Load("absent"));
  ASSERT_TRUE(file.Load("conf"));
  EXPECT_EQ(DumpOf(file), "# = note()\nDOS = 1()\nLAST = x()\nQUOTED = \"a()\nTWICE = 2()\n");
}

TEST_F(Readers, ConfigurationLineLosesOneCarriageReturnBeforeItsLineEnd) {
  // D ends in two carriage returns and keeps one. In F the return is no separator, so the value is
  // "4\rG" and the 5 is a third word, which is dropped. H has no line feed after its return and
  // keeps it.
  sim::WriteFile("./conf", "#A=1\r\nA=1\r\n\r\nB\r\nC=\r\nD=2\r\r\nE=3 \r\nF=4\rG=5\nH=6\r");
  VariableFile file;

  ASSERT_TRUE(file.Load("conf"));
  EXPECT_EQ(DumpOf(file), "A = 1()\nD = 2\r()\nE = 3()\nF = 4\rG()\nH = 6\r()\n");
}

TEST_F(Readers, ConfigurationEndsAfter2000LinesOfAnyKind) {
  sim::WriteFile("./conf", std::string(1999, '\n') + "IN=1\nOUT=1\n");
  VariableFile file;

  ASSERT_TRUE(file.Load("conf"));
  EXPECT_EQ(file.variables.size(), 1u);
  EXPECT_EQ(file.variables.GetValue("IN"), "1");
}

TEST(SymList, OnlyAddingAndInsertingMakeRecords) {
  symlist list;
  for (const char* name : {"b", "a", "d", "c"}) list.AddVariable(name, "old", "about");
  // Setting a value also clears the description, as the dump shows for "a". Setting or deleting a
  // name that is not there changes nothing.
  list.SetVariable("a", "set");
  // A null value is stored as an empty one.
  list.ReplaceVariable("b", nullptr, "replaced");
  // Inserting does not look for the name, so "c" now has two records, the older one first.
  list.InsertVariable("c", "second", nullptr);
  list.DeleteVariable("d");
  list.SetVariable("absent", "x");
  list.DeleteVariable("absent");
  symdata record;
  record.SetData("z", "made");
  record.SetDescription("by hand");
  // The record is listed under the name it has when it is added, "e" and not "z".
  record.Rename("e");
  list.AddVariable(record);

  EXPECT_EQ(DumpOf(list), "a = set()\nb = (replaced)\nc = old(about)\nc = second()\ne = made(by hand)\n");
}

TEST(TxtFile, IntegerAfterAKeyIsReadInCNotation) {
  // The blank after the key is skipped and the 0x prefix selects base 16; without the key the last
  // argument comes back.
  EXPECT_EQ(txtFile::GetInteger("irq=5 base= 0x1F", "base=", -1), 31);
  EXPECT_EQ(txtFile::GetInteger("irq=5", "base=", -1), -1);
}

// The order is that of the widest layout below, eight receive columns and then eight transmit
// columns, so expected values can be written down as they stand in the file.
std::vector<uint64_t> ColumnsOf(const NetworkInterface& n) {
  return {n.rx_bytes,       n.rx_packets,      n.rx_errors,         n.rx_dropped,
          n.rx_fifo_errors, n.rx_frame_errors, n.rx_compressed,     n.rx_multicast,
          n.tx_bytes,       n.tx_packets,      n.tx_errors,         n.tx_dropped,
          n.tx_fifo_errors, n.collisions,      n.tx_carrier_errors, n.tx_compressed};
}

TEST_F(Readers, StatisticsColumnsFollowTheHeadings) {
  // The heading decides how many columns there are. With "bytes" alone the compressed and
  // multicast columns are missing, so transmit begins at the 7th number; with "packets" the byte
  // counts are missing as well, and it begins at the 6th. Numbers left over are ignored.
  const std::pair<std::string, std::vector<uint64_t>> layouts[] = {
      {"bytes compressed", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
      {"bytes", {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 13, 0}},
      {"packets", {0, 1, 2, 3, 4, 5, 0, 0, 0, 6, 7, 8, 9, 10, 11, 0}},
  };
  for (const auto& [headings, columns] : layouts) {
    // The title line holds the words of the widest layout each time, so a reader that looked there
    // for the headings would fail the other two cases.
    sim::WriteFile("./dev",
                   "bytes compressed\n" + headings + "\n  eth0:1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n");
    DevProcFile file;
    ASSERT_TRUE(file.Load("dev"));
    ASSERT_NE(file.GetInterface("eth0"), nullptr);
    EXPECT_EQ(ColumnsOf(*file.GetInterface("eth0")), columns) << headings;
  }
}

TEST_F(Readers, StatisticsLineIsNotReadPastItsEnd) {
  sim::WriteFile("./dev", "title\ncompressed\nbig: 18446744073709551615 x 3\neth0: 11 22 33\nbare\nnone");
  DevProcFile file;
  ASSERT_TRUE(file.Load("dev"));

  // The largest 64-bit value survives. Reading ends at the "x", so the 3 behind it does not become
  // rx_errors.
  EXPECT_EQ(file.GetInterface("big")->Getrx_bytes(), "18446744073709551615");
  EXPECT_EQ(file.GetInterface("big")->Getrx_errors(), "0");
  // The line buffer still holds the numbers of the line before.
  EXPECT_THAT(ColumnsOf(*file.GetInterface("none")), testing::Each(0));
  EXPECT_NE(file.GetInterface("bare"), nullptr);
  EXPECT_EQ(file.GetInterface("eth"), nullptr);
  EXPECT_THAT(DumpOf(*file.GetInterface("eth0")),
              testing::StartsWith("** dump of eth0**\n rx_packets = 22\n tx_packets = 0\n rx_bytes = 11\n"));
}

TEST_F(Readers, StatisticsOfOneInterfaceAreThoseOfTheWholeFile) {
  // The two lines for eth0 differ, and one has blanks around the name. Which line wins is left
  // open here; loading one interface and loading them all must only agree.
  sim::WriteFile("./dev", "title\ncompressed\neth1: 5 6 7\n eth0 : 11 22 33\neth0: 44\nbare\n");
  DevProcFile whole;
  ASSERT_TRUE(whole.Load("dev"));
  for (const char* name : {"eth0", "eth1", "bare"}) {
    DevProcFile one;
    ASSERT_TRUE(one.Load("dev", name));
    ASSERT_NE(one.GetInterface(name), nullptr) << name;
    EXPECT_EQ(ColumnsOf(*one.GetInterface(name)), ColumnsOf(*whole.GetInterface(name))) << name;
    for (const char* other : {"eth0", "eth1", "bare"}) {
      // Compares the characters, since equal literals need not share an address.
      if (std::string_view(other) == name) continue;
      EXPECT_EQ(one.GetInterface(other), nullptr) << name << other;
    }
  }
}

TEST_F(Readers, BoardListNamesOnlyBoardsMarkedExactlyFiber) {
  const std::string boards = R"(<PCI>
      <dev id="b"><PhyType>Fiber</PhyType></dev><dev id="x"><PhyType>Fibre</PhyType></dev><dev id="y"/>
      <dev id="a"><PhyType>Fiber</PhyType></dev></PCI>)";
  // The object is made before the file and sees both later versions of it, so the list is read
  // when it is asked for and not kept.
  const FiberNicConfig config;
  EXPECT_FALSE(config.FiberNicInVector("a"));

  sim::WriteFile("./allboards.xml", "<QVBoardList>" + boards + "</QVBoardList>");
  // Boards come in the order of the file, not sorted.
  EXPECT_THAT(config.GetFiberNicVector(), ElementsAre("b", "a"));
  EXPECT_TRUE(config.FiberNicInVector("a"));
  EXPECT_FALSE(config.FiberNicInVector("A"));

  sim::WriteFile("./allboards.xml", "<Other>" + boards + "</Other>");
  EXPECT_FALSE(config.FiberNicInVector("a"));
}

// Type 0xD1, a length that counts the 4 header bytes, a handle, the entries, and two zero bytes
// for an empty string section. Two entries of 8 bytes give length 20. The s suffixes keep the zero
// bytes, at which a plain literal would be cut.
void WriteSmbiosRecord(const std::string& entries) {
  const char length = static_cast<char>(4 + entries.size());
  sim::WriteFile("/sys/firmware/dmi/tables/DMI", "\xD1"s + length + "\x01\x00"s + entries + "\0\0"s);
}

// The file system puts 4 attribute bytes before the content, which starts with its length. That
// length is passed separately so that it can disagree with the entries.
void WriteRomVariable(char announcedLength, const std::string& entries) {
  sim::WriteFile("/sys/firmware/efi/efivars/KTRMAC-00000000-0000-0000-0000-000000000000",
                 "\7\0\0\0"s + announcedLength + entries);
}

// Device and function, bus, and an address that ends with the given byte.
std::string Entry(char deviceAndFunction, char bus, char last) {
  // The first operand must be a std::string, or the two chars would be added as numbers. The
  // device sits above the three function bits: 0x11 is device 2, function 1.
  return ""s + deviceAndFunction + bus + "\x00\x1B\x21\xAA\xBB"s + last;
}

TEST_F(Readers, EmbeddedAddressComesFromSmbiosAndElseFromTheRom) {
  WriteRomVariable(16, Entry(0x01, 3, 0x0A) + Entry(0x11, 4, 0x0B));
  EXPECT_EQ(GetEmbeddedMacAddress(4, 2, 1), "") << "the variable counts only beside the record";

  WriteSmbiosRecord(Entry(0x00, 3, 0x01) + Entry(0x01, 3, 0x02));
  // The ROM variable lists this function too, with 0A at the end, but the record goes first. The
  // source also shows in the form: dashes and capitals from the record, bare lower case from the
  // ROM.
  EXPECT_EQ(GetEmbeddedMacAddress(3, 0, 1), "00-1B-21-AA-BB-02");
  EXPECT_EQ(GetEmbeddedMacAddress(4, 2, 1), "001b21aabb0b");
  EXPECT_EQ(GetEmbeddedMacAddress(4, 2, 0), "");

  // A record without entries is still a record, so the ROM variable is consulted.
  WriteSmbiosRecord("");
  EXPECT_EQ(GetEmbeddedMacAddress(3, 0, 1), "001b21aabb0a");
}

TEST_F(Readers, RomVariableIsNotReadBeyondWhatItAnnouncesOrDelivers) {
  WriteSmbiosRecord("");
  // The second entry is complete but ends at byte 16, one beyond the announced 15.
  WriteRomVariable(15, Entry(0, 1, 1) + Entry(0, 2, 2));
  EXPECT_EQ(GetEmbeddedMacAddress(2, 0, 0), "");

  // Here 255 bytes are announced and 15 delivered, so the second entry lacks its last byte.
  WriteRomVariable('\xFF', Entry(0, 1, 1) + Entry(0, 2, 2).substr(0, 7));
  EXPECT_EQ(GetEmbeddedMacAddress(2, 0, 0), "");

  // Nine complete entries, of which the ninth is not looked at: reading stops after eight,
  // whatever length is announced.
  std::string nine;
  for (char bus = 1; bus <= 9; ++bus) nine += Entry(0, bus, bus);
  WriteRomVariable('\xFF', nine);
  EXPECT_EQ(GetEmbeddedMacAddress(8, 0, 0), "001b21aabb08");
  EXPECT_EQ(GetEmbeddedMacAddress(9, 0, 0), "");
}

}  // namespace
