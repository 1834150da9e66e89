// The system tools of the Intel layer, and what they say.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <tuple>

#include "intel/src/linux/library/linuxcommand.h"
#include "intel/src/naldebug.h"
#include "intel/src/nalos.h"
#include "sim/machine.h"

namespace {

// What a tool says is kept in a file of its own, which must not take the number of a stream that the
// host has closed.
TEST(Tools, WhatAHostWritesOnItsClosedStandardErrorIsNotTakenForAToolsWords) {
  const sim::Machine machine{sim::MachineOptions{.real_time = true}};
  const int saved = dup(STDERR_FILENO);
  close(STDERR_FILENO);
  _NalForgetToolMessages();
  std::thread host([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::ignore = write(STDERR_FILENO, "host\n", 5);
  });
  const bool ran = _NalRunTool("sh", "-c", "sleep 1; echo tool >&2");
  host.join();
  dup2(saved, STDERR_FILENO);
  close(saved);
  EXPECT_TRUE(ran);
  EXPECT_EQ(NalGetToolMessages(), "tool\n");
}

// A tool that the system will not start fails, and the trace names it with the reason.
TEST(Tools, AToolThatCannotBeStartedIsNamedWithWhyInTheTrace) {
  const sim::Machine machine{sim::MachineOptions{}};
  sim::WriteFile("not-a-program", "data");
  ASSERT_EQ(chmod("not-a-program", 0644), 0);
  NalDebugPrintPushMask(NAL_DBG_OS_INTERFACE);
  EXPECT_FALSE(_NalRunCommand("./no-such-tool", "-v"));
  EXPECT_FALSE(_NalRunTool("./not-a-program"));
  NalDebugPrintPopMask();
  std::ifstream log("/var/log/iqvlinux.log");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(log), {}),
            "./no-such-tool could not be run: No such file or directory\n"
            "./not-a-program could not be run: Permission denied\n");
}

}  // namespace
