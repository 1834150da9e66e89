// One try of a test, with a check that it leaves nothing behind in the host.
#pragma once

#include <gmock/gmock.h>

#include <string>

#include "platform/zelcommon/files.h"
#include "tests/support/component.h"

// "passed", or the error's message and detail as "message|detail". The calling thread is the main one.
inline std::string Outcome(support::Component& component, const std::string& test,
                           support::Attributes parameters = {}, const std::string& device = "eth0") {
  const auto children = [] { return ReadWholeFile("/proc/thread-self/children"); };
  const auto sharedBlocks = [] { return ReadWholeFile("/proc/sysvipc/shm"); };
  const auto descriptors = [] { return ListDirectory("/proc/self/fd"); };
  const auto holdings = [&] { return std::tuple(children(), sharedBlocks(), descriptors()); };

  const auto before = holdings();
  parameters.emplace("retries", "0");
  const support::TestResult result = component.Run(device, test, parameters);
  EXPECT_EQ(holdings(), before) << test;
  return result.Passed() ? "passed" : result.message + "|" + result.detail;
}
