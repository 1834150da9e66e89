// The simulator's promises: it runs any program, touches nothing outside, and stops stray DMA.
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <filesystem>

#include "sim/driver/driver.h"
#include "sim/driver/requests.h"
#include "sim/hardware/host_memory.h"
#include "tests/support/paths.h"
#include "tests/support/program.h"
#include "tests/support/scratch.h"

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

// Puts the simulator's path in front of the options and the script behind "--", so that a script
// can't be mistaken for an option. The result's status is then the script's own, unless the
// simulator itself refuses to run.
support::ProgramResult Simulate(std::vector<std::string> options, const std::string& script) {
  options.insert(options.begin(), support::SimPath());
  options.insert(options.end(), {"--", "sh", "-c", script});
  return support::RunProgram(options);
}

TEST(Simulator, OrdinaryToolsSeeTheAdapterAndThePeerAndTheStatusComesBack) {
  const auto run = Simulate({"--adapter", "8086:105e,mac=02:00:00:00:00:07,ip=10.1.2.3,slot=0", "--peer",
                             "echo greetings >hello; busybox httpd -p 8080"},
                            "PATH=$PATH:/usr/sbin; lspci -n; ethtool -i eth0; ip address show eth0; cat "
                            "/sys/bus/pci/slots/*/address;"
                            "sleep 3000;"
                            "busybox wget -qO- http://10.1.2.1:8080/hello; exit 7");
  // 7 is the script's own exit status, handed on by the simulator.
  EXPECT_EQ(run.status, 7) << run;
  for (const char* text : {"01:00.0 0200: 8086:105e", "bus-info: 0000:01:00.0", "02:00:00:00:00:07",
                           "0000:01:00\n", "greetings"}) {
    EXPECT_THAT(run.out, HasSubstr(text));
  }
}

TEST(Simulator, FixedFilesArePrivateWhileTheChosenDirectoryIsReal) {
  const support::ScratchDirectory scratch;
  const std::vector<std::string> folders = {"/tmp", "/root", "/etc", "/dev", "/var/log", "/sys/firmware"};
  // Made from the scratch directory's name, so that a file already in one of these folders isn't
  // taken for the marker.
  const std::string name = scratch.Path().filename().string() + ".marker";
  // With set -e the first touch that fails ends the script with an error. Without it, a folder
  // that can't be written would pass the test below, since no marker would appear outside either.
  std::string script = "set -e; touch result";
  for (const std::string& folder : folders) script += "; touch " + folder + "/" + name;

  const auto run = Simulate({"--dir", scratch.Path()}, script);
  EXPECT_EQ(run.status, 0) << run;
  // The path is relative, so the script started in the directory given by --dir, and what it wrote
  // there is real.
  EXPECT_TRUE(fs::exists("result"));
  for (const std::string& folder : folders) EXPECT_FALSE(fs::exists(fs::path(folder) / name)) << folder;
  EXPECT_EQ(Simulate({"--dir", "/tmp"}, "true").status, 2) << "what is written there would be lost";
}

// The pipe closes only when all that the command and the peer started have ended.
TEST(Simulator, NothingOutlivesItAndTheCommandDecidesWhatASignalMeans) {
  // A killed simulator gives 137, which is the shell's 128 plus signal 9. TERM reaches the
  // command, whose trap prints "caught" and picks the status 5.
  const struct { const char *signal, *output; } kRows[] = {{"KILL", "137\n"}, {"TERM", "caught\n5\n"}};
  // $0 is the simulator and $1 the signal. Reading from the fifo blocks until the command has set
  // its trap, so the signal can't come too early. Both sleepers would print "survived" after 20
  // real seconds if they were left alive, and as long as one of them holds the pipe, cat doesn't
  // end.
  constexpr char kScript[] = R"(
      { "$0" --real-time --peer 'busybox httpd -p 80; sleep 20; echo survived' --dir . -- sh -c \
            'trap "echo caught; exit 5" TERM; (sleep 20; echo survived) & echo >ready; wait' &
        read line <ready; kill -$1 $!; wait $!; echo $?; } | cat)";
  const support::ScratchDirectory scratch;
  ASSERT_EQ(mkfifo("ready", 0600), 0);
  for (const auto& [signal, output] : kRows) {
    EXPECT_EQ(support::RunProgram({"sh", "-c", kScript, support::SimPath(), signal}).out, output);
  }
}

TEST(Simulator, TheCommandGetsItsWordsAsTheyStand) {
  // Only the first "--" belongs to the simulator. printf repeats its format for each argument, so
  // the output shows where every word begins and ends, and that a later "--adapter" or "-h" isn't
  // taken as an option.
  const auto run = support::RunProgram(
      {support::SimPath(), "--", "printf", "%s|", "[", "a,b", "]", "[x]", "--", "--adapter", "-h"});
  EXPECT_EQ(run.status, 0) << run;
  EXPECT_EQ(run.out, "[|a,b|]|[x]|--|--adapter|-h|");
}

TEST(Simulator, RefusesBadDescriptions) {
  for (const char* adapter : {"8086", "8086:105e,fault=bent", "8086:105e,mac=1:2", "8086:105e,pci=00:00.0",
                              "8086:105e,ip=10.0.0.1", "8086:105e,slot=-1"}) {
    // The command would return 0, so a 2 can only come from the simulator.
    EXPECT_EQ(Simulate({"--adapter", adapter}, "true").status, 2) << adapter;
  }
}

TEST(Simulator, SaysSoWhereNamespacesAreNotAllowed) {
  // One simulator runs inside another: the script first sets the limit on user namespaces to 0,
  // then starts the inner one. Its status 125 comes back through the outer one.
  const auto run =
      Simulate({}, "echo 0 >/proc/sys/user/max_user_namespaces && " + support::SimPath() + " true");
  EXPECT_EQ(run.status, 125);
  EXPECT_THAT(run.err, HasSubstr("does not allow"));
}

TEST(SimulatorDeathTest, DmaOutsideAllocatedMemoryAbortsTheRun) {
  sim::HostMemory memory;
  const sim::u64 block = memory.Allocate(100, 0, false);
  // Allocated with the last argument true, this block lies above 4 GiB. An address cut to its low
  // 32 bits must therefore miss it, as checked below.
  const sim::u64 high = memory.Allocate(100, 0, true);
  // From offset 1 the block has 99 bytes left, so this range just fits, and one byte more runs
  // over the end.
  EXPECT_EQ(memory.At(block + 1, 99).size(), 99);
  // EXPECT_DEATH runs its statement in a child process, so the memory here stays usable for the
  // next checks.
  EXPECT_DEATH(memory.At(block + 1, 100), "outside allocated memory");
  EXPECT_DEATH(memory.At(high & 0xFFFFFFFF, 1), "outside allocated memory");
  memory.Free(block);
  EXPECT_DEATH(memory.At(block, 1), "outside allocated memory");
}

// A driver request: its header, then the data part, where byte n of the block is data[n - 16].
struct Block {
  // The header takes 8 + 4 + 4 = 16 bytes, hence the 16 subtracted wherever a test gives an offset
  // in the whole block. The size counts only the data part, which has room for the largest request
  // used here, 104 bytes.
  sim::u64 function;
  sim::u32 size;
  sim::u32 unused;
  sim::u8 data[104];
};

TEST(SimulatorDeathTest, DriverRequestOfAnotherSizeAbortsTheRun) {
  sim::PciBus bus;
  sim::HostMemory memory;
  sim::Driver driver(bus, memory);
  Block userCount{.function = 5, .size = 4};  // 0x804: the driver's user count
  EXPECT_TRUE(driver.Serve(0x804, &userCount));
  Block unknown{.function = 8, .size = 4};
  // A function number that isn't known is answered with false; only a known one with the wrong
  // size aborts.
  EXPECT_FALSE(driver.Serve(0x804, &unknown));
  Block registerRead{.function = 15, .size = 24};  // 0x801: a register read takes 16
  EXPECT_DEATH(driver.Serve(0x801, &registerRead), "24 bytes of data where it takes 16");
  Block regions{.function = 3, .size = 40};
  EXPECT_DEATH(driver.Serve(0x804, &regions), "40 bytes of data where it takes 104");
}

TEST(SimulatorDeathTest, DriverRequestWithAFieldOutOfPlaceAbortsTheRun) {
  sim::PciBus bus;
  sim::HostMemory memory;
  sim::Driver driver(bus, memory);
  Block claim{.function = 2, .size = 24};  // 0x804: location at 16, wanted state at 33
  claim.data[33 - 16] = 1;
  EXPECT_TRUE(driver.Serve(0x804, &claim));
  // The first data byte, at 16 in the block, is the status. The handle's byte 112 is data[96].
  Block release{.function = 4, .size = 104, .data = {1}};  // 0x804: status preset 1, handle at 112
  release.data[112 - 16] = 0xAB;
  EXPECT_TRUE(driver.Serve(0x804, &release));

  // Each row is right but for one thing. Byte 112, which may be set in function 4 above, is stray
  // in function 3, so the check must go by the function and not by the offset alone. The third row
  // fails because its status is left at 0.
  const struct {
    unsigned long group;
    Block block;
    size_t byte;  // set to 1, or 0 for none
    const char* fault;
  } rows[] = {
      {0x801, {.function = 15, .size = 16}, 18, "a byte where nothing is passed is set at byte 18"},
      {0x801, {.function = 7, .size = 16}, 25, "a byte where nothing is passed is set at byte 25"},
      {0x801, {.function = 25, .size = 40}, 0, "a status that is not preset to 1 at byte 16"},
      {0x804, {.function = 3, .size = 104, .data = {1}}, 112, "nothing is passed is set at byte 112"},
      {0x802, {.function = 4, .size = 32}, 44, "nothing is passed is set at byte 44"},
      {0x804,
       {.function = 5, .size = 4, .unused = 1},
       0,
       "a header field that is not used is set at byte 12"},
  };
  // A copy, because the table is const while the row's block is changed and passed on as writable.
  for (auto row : rows) {
    if (row.byte != 0) row.block.data[row.byte - 16] = 1;
    EXPECT_DEATH(driver.Serve(row.group, &row.block), row.fault) << row.fault;
  }
}

// Each byte of each function's data part, set on its own: the word-wise check finds what the
// byte-wise reference finds, at the same offset, and a byte inside a passed field is never stray.
TEST(DriverRequestLayout, WordWiseCheckFindsEachStrayByteWhereTheReferenceDoes) {
  for (const unsigned long group : {0x801ul, 0x802ul, 0x804ul, 0x803ul}) {
    // The range also takes in numbers that the driver doesn't serve, such as 8 of group 0x804; the
    // two lookups must agree on those too.
    for (sim::u64 function = 0; function < 80; ++function)
      EXPECT_EQ(sim::LayoutOf(group, function), sim::SearchLayout(group, function))
          << group << " " << function;
  }
  for (const sim::RequestLayout& layout : sim::kRequestLayouts) {
    // Where the status has to be 1, its four bytes are left out: changing them would be a fault of
    // the status and not a stray byte.
    const size_t first = 16 + (layout.status_preset_to_one ? 4 : 0);
    for (size_t byte = first; byte < 16 + layout.size; ++byte) {
      // A field covers the bytes from its offset up to, but not including, offset + width: one of
      // width 4 at 20 takes 20 to 23.
      const bool passed = std::any_of(layout.in.begin(), layout.in.end(), [&](const sim::InField& in) {
        return byte >= in.offset && byte < size_t{in.offset} + in.width;
      });
      // The lowest bit, the highest bit and all bits of the byte, so that a mask that covers only
      // part of it is noticed.
      for (const sim::u8 value : {0x01, 0x80, 0xFF}) {
        // Built anew for each value, so that one byte at most is stray and the expected offset is
        // unambiguous.
        Block block{
            .function = layout.function, .size = layout.size, .data = {sim::u8{layout.status_preset_to_one}}};
        block.data[byte - 16] = value;
        const auto* bytes = reinterpret_cast<const sim::u8*>(&block);
        const std::optional<size_t> expected = passed ? std::nullopt : std::optional(byte);
        EXPECT_EQ(sim::StrayByte(layout, bytes), expected)
            << layout.group << " " << layout.function << " " << byte;
        EXPECT_EQ(sim::StrayByteEachByte(layout, bytes), expected) << layout.group << " " << layout.function;
      }
    }
  }
}

TEST(SimulatorDeathTest, DriverCheckingAsBeforeAbortsOnTheSameStrayByte) {
  sim::PciBus bus;
  sim::HostMemory memory;
  sim::Driver driver(bus, memory);
  // With this setting too, a valid request must pass and the stray byte be reported at the same
  // offset.
  driver.set_checks_as_before(true);
  Block release{.function = 4, .size = 104, .data = {1}};  // 0x804: status preset 1, handle at 112
  release.data[112 - 16] = 0xAB;
  EXPECT_TRUE(driver.Serve(0x804, &release));
  // Byte 111 is the last one before the handle, so this also checks that the handle's field
  // doesn't start too early.
  release.data[111 - 16] = 1;
  EXPECT_DEATH(driver.Serve(0x804, &release), "a byte where nothing is passed is set at byte 111");
}

}  // namespace
