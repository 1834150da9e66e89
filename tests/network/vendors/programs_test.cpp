// The self-tests that go through the vendors' diagnostic programs.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "framework/scopeexit.h"
#include "platform/zelcommon/trace.h"
#include "tests/network/vendors/vendormachine.h"

namespace {

namespace fs = std::filesystem;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;

// Common to the bnx2 and tg3 programs; the NetXen tests have messages of their own.
constexpr char kLoopbackFailed[] = "Loopback test failed";

TEST(VendorPrograms, TheVerdictIsThatOfTheTestedPortAlone) {
  for (const std::string& adapter : {kBnx2Adapter, kTg3Adapter, kNetXenAdapter}) {
    const std::string message =
        adapter == kNetXenAdapter ? "NetXen External loopback test failed" : kLoopbackFailed;
    // bench.Run tests the adapter listed last. A fault on the first must therefore not reach the
    // verdict, while the same fault on the last must.
    EXPECT_THAT(VendorMachine({adapter + ",fault=vendor-test", adapter}).Run("ExtLoopbackTest"), Passed());
    EXPECT_THAT(VendorMachine({adapter, adapter + ",fault=vendor-test"}).Run("ExtLoopbackTest"),
                FailedWith(message));
    EXPECT_THAT(VendorMachine({adapter + ",plug=0"}).Run("ExtLoopbackTest"), FailedWith(message));
  }
}

TEST(VendorPrograms, XdiagRunsBetweenTwoModuleSwapsAndRecordsItsListing) {
  VendorMachine bench({kBnx2Adapter});
  ASSERT_THAT(bench.Run("ExtLoopbackTest"), Passed());
  std::vector<std::string> expected;
  // The listing and the test each get a whole swap of their own: five commands before the program
  // and six from its end on count the program itself out, so the log has 22 lines for two runs of
  // xdiag.
  for (const char* program : {"xdiag -ver", "xdiag -t abcd -T D3 -c 0"}) {
    expected.insert(expected.end(), {"rmmod bnx2", "insmod bxbdrv.ko", "insmod b06kdiag.ko",
                                     "mknod /dev/bcm_diag c 240 0", "lsmod", program, "rmmod b06kdiag",
                                     "rmmod bxbdrv", "rmmod bnx2", "modprobe bnx2", "lsmod"});
  }
  EXPECT_EQ(bench.machine.CommandLog(), expected);
  EXPECT_THAT(bench.Run("NicFirmwareTest", {{"Firmware", "bc 5.2.3"}}), Not(Passed())) << "xdiag says 5.2.3";
}

TEST(VendorPrograms, B57ldiagGetsAScriptThatSelectsTheAdaptersPort) {
  VendorMachine bench({kTg3Adapter, kTg3Adapter});
  ASSERT_THAT(bench.Run("ExtLoopbackTest"), Passed());
  // Unlike xdiag, both programs run within a single swap: b57ldiagi lists the ports, then
  // b57ldiagi64 tests one. The interface is brought up on the diagnostic driver first, and again
  // once tg3 is back.
  EXPECT_THAT(bench.machine.CommandLog(),
              ElementsAre("rmmod tg3", "insmod tg3d.ko", "lsmod", "ifconfig eth1 up", "b57ldiagi",
                          "b57ldiagi64", "rmmod tg3d", "modprobe tg3", "lsmod", "ifconfig eth1 up"));
  // The script is still there after the run. Devices count from 0, so the second adapter, eth1, is
  // device 1.
  EXPECT_THAT(sim::ReadLines("/tmp/_vizeduzev_b57ldiag_test"),
              ElementsAre("device 1 ", "pkttest -e -n10", "A", "q"));
}

TEST(VendorPrograms, TheEleventhPortIsNotTakenForTheSecond) {
  const std::string& sound = kTg3Adapter;
  // The last port has index 10, and its number begins like that of the second port, index 1.
  // Matching on the first digit alone would test a sound port and pass; only the port without its
  // plug gives the failure expected here.
  VendorMachine bench(
      {sound, sound, sound, sound, sound, sound, sound, sound, sound, sound, sound + ",plug=0"});
  EXPECT_THAT(bench.Run("ExtLoopbackTest"), FailedWith(kLoopbackFailed));
}

TEST(VendorPrograms, RunInAHostThatHasClosedItsInput) {
  VendorMachine bench({kBnx2Adapter});
  bench.component.Identify();
  const int input = dup(STDIN_FILENO);
  // With descriptor 0 free, the next file or pipe that this process opens gets that number.
  // Starting a program must cope with one of its own descriptors being the standard input.
  close(STDIN_FILENO);
  EXPECT_THAT(bench.Run("ExtLoopbackTest"), Passed());
  // The tests share one process, so the input has to be put back for those that follow.
  dup2(input, STDIN_FILENO);
  close(input);
}

TEST(VendorPrograms, RunInAHostThatCollectsEveryChild) {
  VendorMachine bench({kNetXenAdapter});
  // The handler may take the program's exit status before the component waits for it, and the test
  // must still pass. It loops because one SIGCHLD can stand for several ended children; WNOHANG
  // keeps it from blocking on those still alive.
  const auto previous = std::signal(SIGCHLD, [](int) {
    while (waitpid(-1, nullptr, WNOHANG) > 0) continue;
  });
  EXPECT_THAT(bench.Run("ExtLoopbackTest"), Passed());
  std::signal(SIGCHLD, previous);
}

// Alive and not yet a zombie: whoever reaps the orphans of this process may take a while.
bool IsRunning(pid_t process) {
  // A process that is gone has no such file, so the read fails and the answer is false.
  std::ifstream facts("/proc/" + std::to_string(process) + "/stat");
  std::string line;
  if (!std::getline(facts, line) || line.rfind(')') == std::string::npos) return false;
  // The state follows the program's name, which is in parentheses and may hold blanks and
  // parentheses itself, hence the search from the end. In "41 (a) b) S 1" the last ')' is at 8 and
  // the state, S, at 10.
  const char state = line[line.rfind(')') + 2];
  return state != 'Z' && state != 'X';
}

// The scripts below start a program of their own, `sleep 1000`, and leave its number in /tmp/own.
constexpr char kOwnProgram[] = "sleep 1000 & echo $! >/tmp/own";

// 0 when none was started within half a minute.
pid_t OwnProgram() {
  pid_t own = 0;
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
       own == 0 && std::chrono::steady_clock::now() < until;) {
    // A missing or still empty file leaves the number at 0, and the loop opens it afresh 10 ms
    // later.
    std::ifstream("/tmp/own") >> own;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return own;
}

// Kills it at last, whatever the answer.
bool EndsWithinASecond(pid_t process) {
  // The process must be a real number above 0: kill with 0 would strike the caller's whole process
  // group. The callers assert that before they come here.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (IsRunning(process) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Settled before the kill, which would otherwise make every process look as if it had ended by
  // itself.
  const bool ended = !IsRunning(process);
  kill(process, SIGKILL);
  return ended;
}

// A vendor's program, or a module tool, waits for a program of its own when the host is killed outright:
// that one goes too.
TEST(VendorPrograms, AHostKilledOutrightLeavesNothingThatItsProgramsStartedRunning) {
  const std::string tools = std::string(sim::kToolsFolder) + "/";
  // The condition picks the call that hangs: xdiag's listing, or the unloading of iqvlinux. In
  // that call the script starts its sleep and waits for it, so the host is sure to be in the
  // middle of a run when it is killed. Any other call goes through to the real program.
  const struct {
    std::string adapter, test, program, when;
  } kRows[] = {
      {kBnx2Adapter, "ExtLoopbackTest", "./xdiag", R"([ "$1" = -ver ])"},
      {"8086:105e", "MACRegTest", tools + "rmmod", R"([ "$1" = iqvlinux ])"},
  };
  for (const auto& [adapter, test, program, when] : kRows) {
    VendorMachine bench(sim::MachineOptions{.adapters = {adapter}, .real_time = true});
    // The replacement sources the original under this name, so it has to be moved aside before the
    // new script takes its place.
    fs::rename(program, program + ".kept");
    VendorMachine::ReplaceProgram(program,
                                  "if " + when + "; then " + kOwnProgram + "; wait; fi\n. \"$0.kept\"");
    // The child plays the host. It leaves by _exit, so that it neither destroys the parent's bench
    // nor goes on with the remaining tests.
    const pid_t host = fork();
    ASSERT_GE(host, 0);
    if (host == 0) {
      bench.component.Run(bench.Config().name, test, {{"retries", "0"}});
      _exit(0);
    }
    // The number is awaited before the kill, as proof that the program is under way. It is
    // asserted only after the host is killed and reaped, so that a failed assertion leaves no host
    // behind.
    const pid_t own = OwnProgram();
    kill(host, SIGKILL);
    waitpid(host, nullptr, 0);
    ASSERT_GT(own, 0) << program << " never started its own";
    EXPECT_TRUE(EndsWithinASecond(own)) << program;
  }
}

// What a program leaves running when it ends, or when it has printed too much, ends with it.
TEST(VendorPrograms, WhatAProgramStartedEndsWithIt) {
  // The first script starts its sleep and then does the real work, ending normally. The second
  // turns into an endless printer of prompts, which has to be stopped from outside.
  const struct {
    std::string adapter, program, script;
  } kRows[] = {
      {kNetXenAdapter, "./nxudiag", kOwnProgram + std::string("\n. ./nxudiag.kept")},
      {kTg3Adapter, "./b57ldiagi64", kOwnProgram + std::string("; exec yes 'cmd>'")},
  };
  for (const auto& [adapter, program, script] : kRows) {
    VendorMachine bench(sim::MachineOptions{.adapters = {adapter}, .real_time = true});
    fs::rename(program, program + ".kept");
    VendorMachine::ReplaceProgram(program, script);
    // The verdict does not matter here, only what is still running afterwards.
    bench.Run("ExtLoopbackTest");
    const pid_t own = OwnProgram();
    ASSERT_GT(own, 0) << program << " never started its own";
    EXPECT_TRUE(EndsWithinASecond(own)) << program;
  }
}

TEST(VendorPrograms, AProgramThatDidNotReportIsNoPass) {
  // Answers -ver with a good line and exits, so that what a row appends runs only for the test
  // itself. The xdiag rows without it spoil the listing instead: one lacks the :C0, the other the
  // version at the end.
  const std::string listing = R"([ "$1" = -ver ] && echo '0:5709:C0 001B213C4D10 5.2.3' && exit; )";
  // The ways not to report: ending with 0 but silent, being killed after the first words, refusing
  // the card, or printing prompts without end, on either output. The two b57ldiagi rows fail
  // earlier, at the listing: one shows another adapter's address, the other has a blank before the
  // number.
  const struct {
    std::string adapter, program, script;
  } kRows[] = {
      {kBnx2Adapter, "xdiag", listing + "true"},
      {kBnx2Adapter, "xdiag", listing + "echo testing; kill -KILL $$"},
      {kBnx2Adapter, "xdiag", listing + "echo Invalid card"},
      {kBnx2Adapter, "xdiag", "echo '0:5709 001B213C4D10 5.2.3'"},
      {kBnx2Adapter, "xdiag", "echo '0:5709:C0 001B213C4D10'"},
      {kTg3Adapter, "b57ldiagi64", "true"},
      {kTg3Adapter, "b57ldiagi64", "exec yes 'cmd>'"},
      {kTg3Adapter, "b57ldiagi64", "echo testing; exec yes 'cmd>' >&2"},
      {kTg3Adapter, "b57ldiagi64", "echo testing; kill -KILL $$"},
      {kTg3Adapter, "b57ldiagi", "echo '0 5704C 001B21FFFFFF'"},
      {kTg3Adapter, "b57ldiagi", "echo ' 0 5704C 001B213C4D10'"},
  };
  for (const auto& [adapter, program, script] : kRows) {
    VendorMachine bench({adapter});
    script.empty() ? void(fs::remove(program)) : VendorMachine::ReplaceProgram(program, script);
    EXPECT_THAT(bench.Run("ExtLoopbackTest"), FailedWith(kLoopbackFailed)) << program << ": " << script;
  }
}

TEST(VendorPrograms, AProgramThatCannotBeRunIsNamedAndTheAdapterNotBlamed) {
  const struct {
    std::string adapter, program, message;
    bool present;  // but not executable
  } kRows[] = {
      {kBnx2Adapter, "xdiag", "Executable not found", false},
      {kBnx2Adapter, "xdiag", "Executable not found", true},
      {kTg3Adapter, "b57ldiagi", "Executable not found", false},
      {kTg3Adapter, "b57ldiagi64", "Executable not found", false},
      {kTg3Adapter, "b57ldiagi64", "Executable not found", true},
      {kNetXenAdapter, "nxudiag", "NetXen Executable not found", false},
      {kNetXenAdapter, "nxudiag", "NetXen Executable not found", true},
  };
  for (const auto& [adapter, program, message, present] : kRows) {
    VendorMachine bench({adapter});
    fs::remove(program);
    // A shell that was handed this file would run it and end with 0. The expected message is that
    // of a missing file, so a program without leave to execute counts as not there.
    if (present) sim::WriteFile(program, "#!/bin/sh\necho 'Invalid option'\n");
    EXPECT_THAT(bench.Run("ExtLoopbackTest"), FailedWith(message, "./" + program)) << program << present;
  }
}

// As a program would be; found missing before the operating system's driver is unloaded, so that the
// machine is left as it was. A FIFO or a folder under the name is no module either; nor under the name of
// the NetXen program, which is looked for before anything runs.
TEST(VendorPrograms, AMissingModuleFileIsNamedAndNoDriverIsUnloaded) {
  const struct {
    // Rows that give no message get this one.
    std::string adapter, module, message = "Executable not found";
  } kRows[] = {
      {kTg3Adapter, "tg3d.ko"},
      {kBnx2Adapter, "bxbdrv.ko"},
      {kBnx2Adapter, "b06kdiag.ko"},
      {kNetXenAdapter, "nxudiag", "NetXen Executable not found"},
  };
  // Opening a FIFO to read blocks until someone writes, so a check that simply opened the file
  // would hang on the second way; one that only asked whether the name exists would accept the
  // last two.
  const std::pair<const char*, void (*)(const std::string&)> kInTheWay[] = {
      {"nothing", [](const std::string&) {}},
      {"a FIFO", [](const std::string& name) { ASSERT_EQ(mkfifo(name.c_str(), 0755), 0); }},
      {"a folder", [](const std::string& name) { fs::create_directory(name); }},
  };
  for (const auto& [adapter, module, message] : kRows) {
    for (const auto& [what, put] : kInTheWay) {
      VendorMachine bench({adapter});
      fs::remove(module);
      put(module);
      EXPECT_THAT(bench.Run("ExtLoopbackTest"), FailedWith(message, "./" + module)) << module << ": " << what;
      // Not even the first rmmod may have run.
      EXPECT_THAT(bench.machine.CommandLog(), IsEmpty()) << module << ": " << what;
    }
  }
}

TEST(VendorPrograms, XdiagThatCannotBeUsedIsFollowedByTheResumesOfAFailedRun) {
  // The two halves of a swap, five commands each; log strings them together. A listing that fails
  // early thus expects 20 lines: one suspend and three resumes, the repeated ones being run
  // although the driver is already back.
  const std::vector<std::string> suspend = {"rmmod bnx2", "insmod bxbdrv.ko", "insmod b06kdiag.ko",
                                            "mknod /dev/bcm_diag c 240 0", "lsmod"};
  const std::vector<std::string> resume = {"rmmod b06kdiag", "rmmod bxbdrv", "rmmod bnx2", "modprobe bnx2",
                                           "lsmod"};
  auto log = [](std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> lines;
    for (const auto& part : parts) lines.insert(lines.end(), part.begin(), part.end());
    return lines;
  };
  const struct {
    const char* why;
    void (*prepare)();
    std::vector<std::string> expected;
  } kRows[] = {
      // Before the listing: as a listing without the adapter, less the listing.
      {"missing", [] { fs::remove("xdiag"); }, log({suspend, resume, resume, resume})},
      {"working file", [] { fs::create_directory("/tmp/mac.txt"); }, log({suspend, resume, resume, resume})},
      // Before the test: its own resume, the back-end's once more, the caller's.
      {"gone after the listing",
       [] {
         // The script deletes itself and then sources the original, so the listing succeeds and is
         // logged, while the second start finds no xdiag.
         fs::rename("xdiag", "xdiag.kept");
         VendorMachine::ReplaceProgram("xdiag", "rm -f \"$0\"\n. ./xdiag.kept");
       },
       log({suspend, {"xdiag -ver"}, resume, suspend, resume, resume, resume})},
  };
  for (const auto& [why, prepare, expected] : kRows) {
    VendorMachine bench({kBnx2Adapter});
    prepare();
    EXPECT_THAT(bench.Run("ExtLoopbackTest"), Not(Passed())) << why;
    EXPECT_EQ(bench.machine.CommandLog(), expected) << why;
  }
}

TEST(VendorPrograms, ADiagnosticDriverThatStaysLoadedIsNotTakenForTg3) {
  VendorMachine bench({kTg3Adapter});
  // The resume now loads tg3d where tg3 was asked for. Since the one name begins with the other, a
  // search of the module list for "tg3" would be content; after a proper resume, ifconfig would be
  // the last command instead of lsmod.
  VendorMachine::ReplaceProgram(std::string(sim::kToolsFolder) + "/modprobe", "insmod tg3d.ko");
  bench.component.Run("eth0", "ExtLoopbackTest");
  EXPECT_EQ(bench.machine.CommandLog().back(), "lsmod") << "the interface was brought up on tg3d";
}

TEST(VendorPrograms, NetXenTestsPassOnlyOnTheirOwnSection) {
  VendorMachine bench({kNetXenAdapter});
  for (const char* test : {"MACRegTest", "InterruptTest", "EEPROMTest"})
    EXPECT_THAT(bench.Run(test), Passed());
  // The runs above have to clear away the program's output file.
  EXPECT_FALSE(fs::exists("/tmp/output"));

  // The hardware section fails with exit code 0, and the flash section passes. The last command
  // gives 1 only when the third argument is -F, as in the EEPROM test, so that test has a good
  // section and a bad exit code; a pass needs both.
  VendorMachine::ReplaceProgram("nxudiag",
                                "echo 'Hardware: FAILED'; echo 'FLASH/NVRAM: PASSED'; [ $3 != -F ]");
  EXPECT_THAT(bench.Run("MACRegTest"), FailedWith("NetXen MAC Register test failed"));
  EXPECT_THAT(bench.Run("InterruptTest"), FailedWith("NetXen Interrupt test failed"));
  EXPECT_THAT(bench.Run("EEPROMTest"), FailedWith("NetXen EEPROM test failed")) << "the exit code was 1";

  fs::remove("nxudiag");
  EXPECT_THAT(bench.Run("MACRegTest"), FailedWith("NetXen Executable not found", "./nxudiag"));
}

TEST(VendorPrograms, AnInterfaceNameIsNeverACommand) {
  for (const std::string& adapter : {kTg3Adapter, kNetXenAdapter}) {
    // Pasted into a shell's command line, this name would end the command at the semicolon and run
    // touch, creating the file x. It has to arrive at ifconfig as one argument, unexpanded.
    VendorMachine bench({adapter + ",name=e;touch${IFS}x"});
    EXPECT_THAT(bench.Run("ExtLoopbackTest"), Passed());
    EXPECT_THAT(bench.machine.CommandLog(), Contains("ifconfig e;touch${IFS}x up"));
    EXPECT_FALSE(fs::exists("x"));
  }
}

TEST(VendorPrograms, WorkingFilesAreNeverWrittenThroughAPlantedLink) {
  for (const std::string& adapter : {kBnx2Adapter, kTg3Adapter, kNetXenAdapter}) {
    VendorMachine bench({adapter});
    sim::WriteFile("/root/victim", "precious");
    // The names cover all three programs, so each adapter finds links at its own. A run must
    // replace them with files of its own: it passes, and the file they point to keeps its line.
    for (const char* name : {"mac.txt", "mac.err", "input", "output", "_b57ldiagi_verinput",
                             "_b57ldiagi_veroutput", "_b57ldiagi_vererr", "_vizeduzev_b57ldiag_test"}) {
      fs::create_symlink("/root/victim", fs::path("/tmp") / name);
    }
    EXPECT_THAT(bench.Run("ExtLoopbackTest"), Passed());
    EXPECT_THAT(sim::ReadLines("/root/victim"), ElementsAre("precious"));

    for (const char* path : {"/tmp/mac.txt", "/tmp/input", "/tmp/_vizeduzev_b57ldiag_test"}) {
      // This takes away the link or the file left by the run. The folder put there instead cannot
      // be replaced by unlinking the name, so the run must not pass.
      fs::remove(path);
      fs::create_directory(path);
    }
    EXPECT_THAT(bench.Run("ExtLoopbackTest"), Not(Passed())) << "a working file could not be made";
  }
}

TEST(VendorPrograms, AWorkingFileInTheWayIsNamedAndTheAdapterNotBlamed) {
  const struct {
    std::string adapter, test, path;
  } kRows[] = {
      {kBnx2Adapter, "ExtLoopbackTest", "/tmp/mac.txt"},
      {kBnx2Adapter, "ExtLoopbackTest", "/tmp/mac.err"},
      {kTg3Adapter, "ExtLoopbackTest", "/tmp/_b57ldiagi_verinput"},
      {kTg3Adapter, "ExtLoopbackTest", "/tmp/_b57ldiagi_veroutput"},
      {kTg3Adapter, "ExtLoopbackTest", "/tmp/_b57ldiagi_vererr"},
      {kTg3Adapter, "ExtLoopbackTest", "/tmp/_vizeduzev_b57ldiag_test"},
      {kNetXenAdapter, "MACRegTest", "/tmp/input"},
      {kNetXenAdapter, "MACRegTest", "/tmp/output"},
      {kNetXenAdapter, "ExtLoopbackTest", "/tmp/input"},
      {kNetXenAdapter, "ExtLoopbackTest", "/tmp/output"},
  };
  for (const auto& [adapter, test, path] : kRows) {
    VendorMachine bench({adapter});
    // A folder with something in it can be removed neither as a file nor as an empty folder, so
    // the name stays blocked whoever runs the test.
    fs::create_directories(fs::path(path) / "made-by-another-user");
    EXPECT_THAT(bench.Run(test), FailedWith("Working file could not be used", path)) << path;
  }
}

TEST(VendorPrograms, TheModuleToolsSpeakOnlyInTheDebugTrace) {
  const struct {
    std::string adapter, test, message;
  } kRows[] = {
      {"8086:105e", "MACRegTest", "iqvlinux.ko: File exists"},  // the driver is loaded before the start
      {kBnx2Adapter, "ExtLoopbackTest", "/dev/bcm_diag: File exists"},  // the node stays from the first swap
  };
  // The debug switch belongs to the whole process, so it is turned off again however this test
  // ends.
  const ScopeExit quiet([] { EnableDebugOutput(false); });
  for (const auto& [adapter, test, message] : kRows) {
    for (const bool debug : {false, true}) {
      // Without this, a round with debug off could still speak because of the row before.
      EnableDebugOutput(false);
      VendorMachine bench({adapter}, {{"debugEnabled", debug ? "1" : "0"}});
      // The capture starts after the bench is made, so only what the run itself prints is counted.
      testing::internal::CaptureStderr();
      const support::TestResult result = bench.Run(test);
      const std::string errors = testing::internal::GetCapturedStderr();
      EXPECT_THAT(result, Passed());
      // One check for both ways: the complaint must be found with debug on and be absent with it
      // off.
      EXPECT_EQ(errors.find(message) != std::string::npos, debug) << adapter << " debug " << debug << ":\n"
                                                                  << errors;
    }
  }
}

// A module that is there but will not load, one built for another kernel say.
TEST(VendorPrograms, AModuleToolThatDecidesTheFailureIsHeardInItsDetail) {
  // The bnx2 row has two complaints, in the order of the commands: the module did not load, so
  // mknod then finds no driver for its number. The tg3 swap makes no node and has only the first.
  const struct {
    std::string adapter, module, detail;
  } kRows[] = {
      {kBnx2Adapter, "b06kdiag.ko",
       "insmod: b06kdiag.ko: Invalid module format; mknod: no driver has the major number 240"},
      {kTg3Adapter, "tg3d.ko", "insmod: tg3d.ko: Invalid module format"},
  };
  const std::string insmod = std::string(sim::kToolsFolder) + "/insmod";
  for (const auto& [adapter, module, detail] : kRows) {
    VendorMachine bench({adapter});
    fs::rename(insmod, insmod + ".kept");
    // Only the named module is refused, with the complaint on the error output and exit code 1.
    // For others, such as bxbdrv.ko, the test fails and the real insmod runs.
    VendorMachine::ReplaceProgram(insmod,
                                  "[ \"$1\" = " + module +
                                      " ] && echo \"insmod: $1: Invalid module format\" >&2 && exit 1\n"
                                      ". \"$0.kept\"");
    EXPECT_THAT(bench.Run("ExtLoopbackTest"), FailedWith(kLoopbackFailed, detail)) << module;
  }
}

TEST(VendorPrograms, TheOperatorIsAskedForThePlugBeforeASecondTry) {
  VendorMachine bench({kNetXenAdapter + ",plug=0"});
  bench.Run("ExtLoopbackTest");
  // The events add up over both runs. The first try fails for want of the plug but asks nothing;
  // one retry then brings the total to exactly 1.
  EXPECT_EQ(bench.component.Events("diagPrompt").size(), 0);
  bench.Run("ExtLoopbackTest", {{"retries", "1"}});
  EXPECT_EQ(bench.component.Events("diagPrompt").size(), 1);
}

}  // namespace
