// A cancel from another thread, which the host may send at any moment of the component's life.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <thread>

#include "sim/machine.h"
#include "tests/support/component.h"

namespace {

using testing::AnyOf;
using testing::Contains;
using testing::Each;
using testing::Key;

constexpr char kSaved[] = R"(<configuration persistentFilename="state"/>)";
constexpr char kRun[] = R"(<runTest device="eth0" test="MACaddrVerifyTest"/>)";
constexpr char kCancel[] = R"(<cancelTest device="eth0" test="MACaddrVerifyTest"/>)";
constexpr char kConfirmation[] = R"(<diagOutput loop="0" recordNum="0" type="cancelTest" status="Success"/>)";
constexpr char kUninitialized[] =
    R"(<error errorCode="" key="Uninitialized Test Component" detail="">Uninitialized Test Component</error>)";
constexpr char kNoDevice[] =
    R"(<testResult device="eth0" test="MACaddrVerifyTest" component=""><error errorCode="" )"
    R"(key="Device not found" detail="eth0">Device not found</error></testResult>)";

char* IgnoreEvent(const char* /*eventXml*/) { return nullptr; }

std::string Execute(const host::Library& library, const char* command) {
  std::string answer = library.ExecuteXMLCommand(command);
  library.FreeLastExecuteXMLCommandResult();
  return answer;
}

void Open(const host::Library& library, const char* configuration) {
  library.Initialize(configuration);
  library.SetCallback(IgnoreEvent);
  library.FreeLastSetCallbackResult();
}

// Repeats the cycle while another thread sends cancels, and counts the answers to them. Nothing orders
// the two threads, so the sanitizers judge every moment that the cancels fall on.
std::map<std::string, int> CancelThroughout(const host::Library& library, int cycles,
                                            const std::function<void()>& cycle) {
  std::atomic<bool> done = false;
  std::map<std::string, int> answers;
  std::thread canceler([&] {
    while (!done) ++answers[Execute(library, kCancel)];
  });
  for (int round = 0; round < cycles; ++round) cycle();
  done = true;
  canceler.join();
  return answers;
}

TEST(Cancel, FromAnotherThreadIsSafeWhileTheComponentIsReloadedRunAndDeleted) {
  const sim::Machine machine({"8086:105e"});
  const host::Library library(support::LibraryPath());
  Open(library, kSaved);
  ASSERT_THAT(Execute(library, "<id/>"), testing::HasSubstr("MACaddrVerifyTest"));
  library.Uninitialize(kSaved);

  std::map<std::string, int> states;
  int refusedUninitializations = 0;
  const auto answers = CancelThroughout(library, 2000, [&] {
    Open(library, kSaved);
    ++states[XmlObject(Execute(library, kRun)).GetAttributeValue("currentState")];
    library.Uninitialize(kSaved);
    refusedUninitializations += library.IsInitialized();
  });

  EXPECT_EQ(refusedUninitializations, 0);
  EXPECT_THAT(states, Each(Key(AnyOf("passed", "canceled"))));
  EXPECT_THAT(states, Contains(Key("canceled"))) << "a cancel does not wait for the run";
  EXPECT_THAT(answers, Each(Key(AnyOf(kConfirmation, kUninitialized))));
  EXPECT_THAT(answers, Contains(Key(kConfirmation)));
}

// A second identification replaces the tests of the devices that the first one made.
TEST(Cancel, FromAnotherThreadIsSafeWhileIdentificationReplacesTheTests) {
  const sim::Machine machine({"8086:105e"});
  const host::Library library(support::LibraryPath());
  const auto answers = CancelThroughout(library, 100, [&] {
    Open(library, "<configuration/>");
    for (int round = 0; round < 2; ++round) Execute(library, "<id/>");
    library.Uninitialize(nullptr);
  });
  EXPECT_THAT(answers, Each(Key(AnyOf(kConfirmation, kUninitialized, kNoDevice))));
  EXPECT_THAT(answers, Contains(Key(kConfirmation)));
}

}  // namespace
