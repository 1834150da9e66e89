// PCI names from a pci.ids of the test's own, seen in place of the system's in a child process.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/zelcommon/pci.h"
#include "platform/zelcommon/text.h"
#include "sim/machine.h"
#include "tests/support/scratch.h"

namespace {

constexpr const char* kSystemLists[] = {"/usr/share/misc/pci.ids", "/usr/share/hwdata/pci.ids",
                                        "/usr/share/pci.ids"};

// Runs `body` in a child that sees `list` as the system's pci.ids, and gives the child's exit
// status (1 when the sanitizers caught a signal), or 128 and the signal that ended it. The look-ups keep what
// they read for the life of a process, so each child starts with none.
template <typename Body>
int WithList(const std::string& list, Body body) {
  const pid_t child = fork();
  if (child == 0) {
    int status = 100;
    try {
      const sim::Machine machine{sim::MachineOptions{}};
      const char* system = nullptr;
      for (const char* path : kSystemLists) {
        if (system == nullptr && std::filesystem::exists(path)) system = path;
      }
      support::WriteFile("/tmp/pci.ids", list);
      if (system != nullptr && mount("/tmp/pci.ids", system, nullptr, MS_BIND, nullptr) == 0) status = body();
    } catch (...) {
    }
    _exit(status);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(PciNames, ALookUpSurvivesTheListBeingCutShortAfterTheFirst) {
  // Long enough that the later vendor lies many pages beyond the first.
  std::string list = "1111  First Maker\n\t0001  First Model\n";
  for (int vendor = 0x2000; vendor < 0x6000; ++vendor) {
    list += strprintf("%04x  Maker %d\n\t0001  Model\n", vendor, vendor);
  }
  list += "7777  Last Maker\n\t0002  Last Model\n";

  EXPECT_EQ(
      WithList(list,
               [] {
                 std::string name;
                 if (!kovGetPCIDeviceName(name, 0x1111, 0x0001, 0, 0) || name != "First Maker First Model")
                   return 10;
                 if (truncate("/tmp/pci.ids", 0) != 0) return 11;
                 // The list is read as far as each look-up needs, and afresh once it has changed.
                 if (kovGetPCIDeviceName(name, 0x7777, 0x0002, 0, 0)) return 12;
                 support::WriteFile("/tmp/pci.ids", "7777  New Maker\n\t0002  New Model\n");
                 if (!kovGetPCIDeviceName(name, 0x7777, 0x0002, 0, 0) || name != "New Maker New Model")
                   return 13;
                 // The list is open only while a look-up reads it.
                 for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
                   std::error_code error;
                   if (std::filesystem::read_symlink(entry.path(), error).filename() == "pci.ids") return 14;
                 }
                 return 0;
               }),
      0);
}

// The system's lists are tried in turn: one that is missing, is no file or is larger than 256 MiB
// is passed over for the next. The large ones are sparse, so they cost no room.
TEST(PciNames, TheFirstListThatCanBeReadIsUsed) {
  constexpr off_t kLargest = off_t{256} << 20;
  const auto write = [](const char* path, const std::string& list, off_t size) {
    support::WriteFile(path, list);
    return truncate(path, std::max(size, static_cast<off_t>(list.size()))) == 0;
  };
  const auto named = [](uint16_t vendor, const std::string& expected) {
    std::string name;
    return kovGetPCIDeviceName(name, vendor, 0x0001, 0, 0) && name == expected;
  };

  EXPECT_EQ(WithList("",
                     [&] {
                       if (mount("tmpfs", "/usr/share", "tmpfs", 0, nullptr) != 0) return 10;
                       std::filesystem::create_directories("/usr/share/misc");
                       std::filesystem::create_directories("/usr/share/hwdata");
                       const std::string first = "\n1001  Too Large\n\t0001  Model\n0000  End\n";
                       if (!write("/usr/share/misc/pci.ids", first, kLargest + 1) ||
                           !write("/usr/share/hwdata/pci.ids", "1001  Second\n\t0001  Model\n", 0)) {
                         return 11;
                       }
                       if (!named(0x1001, "Second Model")) return 12;

                       const std::string largest = "\n1002  Largest\n\t0001  Model\n0000  End\n";
                       if (!write("/usr/share/misc/pci.ids", largest, kLargest) ||
                           !write("/usr/share/hwdata/pci.ids", "1002  Second\n\t0001  Model\n", 0)) {
                         return 13;
                       }
                       if (!named(0x1002, "Largest Model")) return 14;

                       std::filesystem::remove("/usr/share/misc/pci.ids");
                       std::filesystem::remove("/usr/share/hwdata/pci.ids");
                       std::filesystem::create_directories("/usr/share/misc/pci.ids");
                       if (!write("/usr/share/pci.ids", "1003  Third\n\t0001  Model\n", 0)) return 15;
                       if (!named(0x1003, "Third Model")) return 16;

                       // A list that reads as empty is the list, and names nothing.
                       std::filesystem::remove("/usr/share/misc/pci.ids");
                       support::WriteFile("/usr/share/misc/pci.ids", "");
                       if (!write("/usr/share/pci.ids", "1004  Third\n\t0001  Model\n", 0)) return 17;
                       if (named(0x1004, "Third Model")) return 18;
                       return 0;
                     }),
            0);
}

// Only a regular file is a list, reached through a link too, as distributions install it. A FIFO,
// which would hold every look-up until something writes to it, or a device reads as no list. A
// hang ends the child after a few seconds.
TEST(PciNames, AListThatIsNoRegularFileIsPassedOverAtOnce) {
  const struct {
    const char* why;
    bool (*place)(const char* path);
    const char* expected;
  } kRows[] = {
      {"a FIFO", [](const char* path) { return mkfifo(path, 0644) == 0; }, "Second Model"},
      {"a device",
       [](const char* path) {
         support::WriteFile(path, "");
         return mount("/dev/null", path, nullptr, MS_BIND, nullptr) == 0;
       },
       "Second Model"},
      {"a link to a FIFO",
       [](const char* path) {
         return mkfifo("/usr/share/fifo", 0644) == 0 && symlink("/usr/share/fifo", path) == 0;
       },
       "Second Model"},
      {"a link to a list",
       [](const char* path) {
         support::WriteFile("/usr/share/linked.ids", "1001  Linked\n\t0001  Model\n");
         return symlink("/usr/share/linked.ids", path) == 0;
       },
       "Linked Model"},
  };
  for (const auto& [why, place, expected] : kRows) {
    EXPECT_EQ(WithList("",
                       [&] {
                         alarm(5);
                         if (mount("tmpfs", "/usr/share", "tmpfs", 0, nullptr) != 0) return 10;
                         std::filesystem::create_directories("/usr/share/misc");
                         std::filesystem::create_directories("/usr/share/hwdata");
                         support::WriteFile("/usr/share/hwdata/pci.ids", "1001  Second\n\t0001  Model\n");
                         if (!place("/usr/share/misc/pci.ids")) return 11;
                         std::string name;
                         return kovGetPCIDeviceName(name, 0x1001, 0x0001, 0, 0) && name == expected ? 0 : 12;
                       }),
              0)
        << why;
  }
}

// A list rewritten in place, to the same size and with its modification time put back, is no longer
// the list whose lines were noted.
TEST(PciNames, AListRewrittenInPlaceIsReadAfresh) {
  EXPECT_EQ(WithList("1111  Aaaa\n\t0001  Model\n",
                     [] {
                       std::string name;
                       // Not listed, so the whole list is read and its lines noted.
                       if (kovGetPCIDeviceName(name, 0x3333, 0x0001, 0, 0)) return 10;
                       struct stat before {};
                       if (stat("/tmp/pci.ids", &before) != 0) return 11;
                       usleep(50'000);  // past the clock's step, so that the change time moves
                       const std::string rewritten = "2222  Bbbb\n\t0001  Model\n";
                       const int file = open("/tmp/pci.ids", O_WRONLY);
                       const bool written = pwrite(file, rewritten.data(), rewritten.size(), 0) ==
                                            static_cast<ssize_t>(rewritten.size());
                       close(file);
                       const timespec times[2] = {before.st_atim, before.st_mtim};
                       if (!written || utimensat(AT_FDCWD, "/tmp/pci.ids", times, 0) != 0) return 12;
                       return kovGetPCIDeviceName(name, 0x2222, 0x0001, 0, 0) && name == "Bbbb Model" ? 0
                                                                                                      : 13;
                     }),
            0);
}

// The outline's rules, each where a look-up could go wrong: the first line of an ID counts, a section
// ends at the next unindented line, comments and blank lines stand anywhere, and a name is the rest
// of its line as it stands.
TEST(PciNames, LookUpsFollowTheOutline) {
  const std::string longName(100000, 'x');
  std::string list =
      "aaaa  Vendor On The First Line\n"
      "\t0001  Its Model\n"
      "# a comment\n"
      "\n"
      "1234  Acme\n"
      "\t0001  Widget\n"
      "# a comment inside the section\n"
      "\n"
      "\t\t1111 2222  Widget Board\n"
      "\t\t1111 2222  Second Board Of That ID\n"
      "\t0002  Gadget\r\n"
      "\t0001  Second Widget\n"
      "\t0003  Long\n"
      "\t\t3333 4444  " +
      longName +
      "\n"
      "\t0004  Board In The Next Model\n"
      "\t\t5555 6666  Of 0004\n"
      "\t0005  Bare\n"
      "1234  Acme Again\n"
      "\t0006  Under The Second Acme\n"
      "ABCD  Upper Case Is No Vendor\n"
      "\t0001  Its Model\n"
      "5678 Single Space\n"
      "9999  Repeats The First\n"
      "aaaa  Vendor On A Later Line\n"
      "\t0002  Later Model\n"
      "cccc  " +
      longName +
      "\n"
      "\t0001  Under A Long Vendor\n"
      "bbbb  Last Vendor\n"
      "\t0001  Last Line Without A Break";

  EXPECT_EQ(WithList(list,
                     [&] {
                       const struct {
                         uint16_t vendor, device, subVendor, subDevice;
                         std::string name;  // empty when there is none
                       } cases[] = {
                           {0x1234, 0x0001, 0, 0, "Acme Widget"},
                           {0x1234, 0x0001, 0x1111, 0x2222, "Acme Widget (Widget Board)"},
                           {0x1234, 0x0002, 0, 0, "Acme Gadget\r"},
                           {0x1234, 0x0002, 0x1111, 0x2222, "Acme Gadget\r"},
                           {0x1234, 0x0003, 0x3333, 0x4444, "Acme Long (" + longName + ")"},
                           {0x1234, 0x0004, 0x5555, 0x6666, "Acme Board In The Next Model (Of 0004)"},
                           {0x1234, 0x0003, 0x5555, 0x6666, "Acme Long"},
                           {0x1234, 0x0005, 0, 0, "Acme Bare"},
                           {0x1234, 0x0006, 0, 0, ""},
                           {0xabcd, 0x0001, 0, 0, ""},
                           {0x5678, 0x0001, 0, 0, ""},
                           {0xaaaa, 0x0001, 0, 0, ""},
                           {0xaaaa, 0x0002, 0, 0, "Vendor On A Later Line Later Model"},
                           {0xcccc, 0x0001, 0, 0, longName + " Under A Long Vendor"},
                           {0xbbbb, 0x0001, 0, 0, "Last Vendor Last Line Without A Break"},
                           {0x1234, 0x0001, 0x1111, 0x2222, "Acme Widget (Widget Board)"},
                       };
                       int failures = 0;
                       for (const auto& row : cases) {
                         std::string name;
                         const bool found =
                             kovGetPCIDeviceName(name, row.vendor, row.device, row.subVendor, row.subDevice);
                         if (found != !row.name.empty() || (found && name != row.name)) {
                           ADD_FAILURE() << std::hex << row.vendor << ":" << row.device << " gave "
                                         << (found ? "\"" + name.substr(0, 80) + "\"" : "nothing");
                           ++failures;
                         }
                       }
                       return failures == 0 ? 0 : 20;
                     }),
            0);
}

// The list is read in blocks, so vendors' lines fall at every place in a block and across the edge of
// one, after indented lines of every length.
TEST(PciNames, EveryVendorOfALongListIsFound) {
  std::string list;
  for (int vendor = 0x1000; vendor < 0x5000; ++vendor) {
    list += strprintf("%04x  Maker %d\n\t0001  Model %d\n", vendor, vendor, vendor) + "\t\t1111 2222  " +
            std::string(static_cast<size_t>(vendor % 97), 'b') + "\n";
  }

  EXPECT_EQ(
      WithList(list,
               [] {
                 for (const int pass : {0, 1}) {
                   for (int vendor = 0x1000; vendor < 0x5000; vendor += pass == 0 ? 1 : 7) {
                     std::string name;
                     const auto id = static_cast<uint16_t>(vendor);
                     if (!kovGetPCIDeviceName(name, id, 0x0001, 0x1111, 0x2222) ||
                         name != strprintf("Maker %d Model %d (%s)", vendor, vendor,
                                           std::string(static_cast<size_t>(vendor % 97), 'b').c_str())) {
                       return 20 + pass;
                     }
                   }
                 }
                 return 0;
               }),
      0);
}

// Likewise for the models of one vendor, behind boards' lines of every length, and for a section
// that ends in the middle of a block.
TEST(PciNames, EveryModelOfALongSectionIsFound) {
  const auto board = [](int model) { return std::string(static_cast<size_t>(model % 89), 'b'); };
  std::string list = "1234  Maker\n";
  for (int model = 0; model < 0x3000; ++model) {
    list += strprintf("\t%04x  Model %d\n", model, model);
    for (int line = 0; line < model % 3; ++line)
      list += "\t\t1111 222" + std::to_string(line) + "  " + board(model) + "\n";
  }
  list += "5678  Next Maker\n\t3000  Not Acme's\n";

  EXPECT_EQ(WithList(list,
                     [&] {
                       for (const int step : {1, -13}) {
                         for (int model = step > 0 ? 0 : 0x2fff; model >= 0 && model < 0x3000;
                              model += step) {
                           std::string name;
                           const auto id = static_cast<uint16_t>(model);
                           const std::string expected =
                               strprintf("Maker Model %d", model) +
                               (model % 3 == 2 ? " (" + board(model) + ")" : std::string());
                           if (!kovGetPCIDeviceName(name, 0x1234, id, 0x1111, 0x2221) || name != expected) {
                             return 30 + (step > 0 ? 0 : 1);
                           }
                         }
                       }
                       std::string name;
                       return kovGetPCIDeviceName(name, 0x1234, 0x3000, 0, 0) ? 32 : 0;
                     }),
            0);
}

}  // namespace
