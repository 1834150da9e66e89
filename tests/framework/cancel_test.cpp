// A cancel from another thread, which the host may send at any moment of the component's life.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <thread>
#include <utility>
#include <vector>

#include "sim/machine.h"
#include "tests/framework/samplefixture.h"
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

// A windowed host hands each event from its callback to its UI thread and waits until that thread has
// dealt with it, here for at most this long. The operator presses Cancel meanwhile.
constexpr auto kPatience = std::chrono::seconds(5);
constexpr auto kAtOnce = std::chrono::seconds(1);
constexpr char kSampleCancel[] = R"(<cancelTest device="card0" test="scripted"/>)";

template <class Call>
std::chrono::steady_clock::duration TimeOf(Call call) {
  const auto started = std::chrono::steady_clock::now();
  call();
  return std::chrono::steady_clock::now() - started;
}

TEST(Cancel, FromAnotherThreadIsAnsweredAtOnceWhileIdentificationWaitsForIt) {
  Sample sample;
  std::future<std::string> fromUi;
  std::string fromCallback;
  sample.OnEvent([&](const XmlObject& event) {
    if (event.GetAttributeValue("caption") == "Device Discovered" && !fromUi.valid()) {
      fromUi = std::async(std::launch::async, [&] { return sample.Execute(kSampleCancel); });
      fromUi.wait_for(kPatience);
      fromCallback = sample.Execute(kSampleCancel);
    }
    return std::nullopt;
  });

  EXPECT_LT(TimeOf([&] { EXPECT_EQ(sample.Identify().GetTag(), "idResult"); }), kAtOnce);
  ASSERT_TRUE(fromUi.valid());
  EXPECT_THAT(fromUi.get(), testing::HasSubstr(R"(key="Device not found")")) << "there is nothing to cancel";
  EXPECT_EQ(fromCallback, R"(<diagOutput loop="0" recordNum="0" type="cancelTest" status="Success"/>)")
      << "on the thread of id, a cancel still finds the test that id has just made";
}

// A cancel of another thread sends the error of a test that does not exist, and its callback waits for
// the main thread, which first tries to replace the component and then identifies the devices.
TEST(Cancel, NothingWaitsForAnotherThreadsCancelInTheCallbackAndTheComponentStays) {
  Sample sample;
  sample.Identify();
  std::promise<void> parked;
  std::promise<void> released;
  const std::shared_future<void> release = released.get_future().share();
  sample.OnEvent([&, main = std::this_thread::get_id()](const XmlObject& event) {
    if (std::this_thread::get_id() != main && event.GetAttributeValue("caption") == "Error") {
      parked.set_value();
      release.wait_for(kPatience);
    }
    return std::nullopt;
  });
  auto cancel = std::async(std::launch::async,
                           [&] { return sample.Execute(R"(<cancelTest device="card0" test="none"/>)"); });
  ASSERT_EQ(parked.get_future().wait_for(kPatience), std::future_status::ready);

  const host::Library& functions = sample.Session().Functions();
  const struct {
    const char* name;
    std::function<void()> call;
  } kReplacements[] = {
      {"Uninitialize", [&] { functions.Uninitialize(nullptr); }},
      {"Initialize", [&] { functions.Initialize("<configuration/>"); }},
  };
  for (const auto& row : kReplacements) {
    EXPECT_LT(TimeOf(row.call), kAtOnce) << row.name << " waited for the callback";
    EXPECT_TRUE(functions.IsInitialized()) << row.name;
  }
  std::string identification;
  EXPECT_LT(TimeOf([&] { identification = sample.Execute("<id/>"); }), kAtOnce)
      << "id waited for the callback";
  EXPECT_THAT(identification, testing::HasSubstr("<idResult>"));
  released.set_value();
  EXPECT_THAT(cancel.get(), testing::HasSubstr("Test not found"));

  sample.OnEvent(nullptr);
  EXPECT_EQ(sample.Play("pass").state, "passed") << "the component is still there and runs its tests";
}

// A busy host: many threads cancel without pause while another replaces the component and identifies
// its devices. A cancel that comes once a change has begun must not hold the change up, so none is
// refused and none waits for more than a look-up, which is far below this.
constexpr auto kLongestChange = std::chrono::milliseconds(500);

TEST(Cancel, AStreamOfCancelsFromOtherThreadsNeitherRefusesNorHoldsUpAChange) {
  const host::Library library(SamplePath());
  Open(library, "<configuration/>");
  ASSERT_THAT(Execute(library, "<id/>"), testing::HasSubstr("<idResult>"));

  constexpr int kCancelers = 32;
  std::atomic<bool> done = false;
  std::atomic<int> confirmations = 0;
  std::atomic<int> streaming = 0;  // Cancelers that have found the test once.
  std::vector<std::thread> cancelers;
  for (int thread = 0; thread < kCancelers; ++thread) {
    cancelers.emplace_back([&] {
      for (bool found = false; !done;) {
        const bool confirmed = Execute(library, kSampleCancel).starts_with("<diagOutput");
        if (confirmed && !std::exchange(found, true)) ++streaming;
        confirmations += confirmed;
      }
    });
  }
  // On a loaded machine the cancelers may start late, or miss the moment between an id and the next
  // change: each Initialize begins only once they find the test again, in the midst of their look-ups.
  const auto awaitStream = [&](const std::function<bool()>& flowing) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!flowing() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    return flowing();
  };
  const bool allStreaming = awaitStream([&] { return streaming == kCancelers; });
  int refusedInitializations = 0;
  int refusedIdentifications = 0;
  std::chrono::steady_clock::duration slowest{};
  bool testThere = true;
  for (int round = 0; round < 10; ++round) {
    const int before = confirmations;
    if (testThere) awaitStream([&] { return confirmations >= before + kCancelers; });
    slowest = std::max(slowest, TimeOf([&] { library.Initialize("<configuration/>"); }));
    // A new component has found no device yet; the one that a refusal leaves still finds the test.
    const bool initializationRefused =
        Execute(library, kSampleCancel).find("Device not found") == std::string::npos;
    refusedInitializations += initializationRefused;
    library.SetCallback(IgnoreEvent);
    library.FreeLastSetCallbackResult();
    std::string identification;
    slowest = std::max(slowest, TimeOf([&] { identification = Execute(library, "<id/>"); }));
    const bool identified = identification.find("<idResult>") != std::string::npos;
    refusedIdentifications += !identified;
    testThere = identified || initializationRefused;
  }
  done = true;
  for (std::thread& canceler : cancelers) canceler.join();
  library.Uninitialize(nullptr);

  EXPECT_EQ(refusedInitializations, 0);
  EXPECT_EQ(refusedIdentifications, 0);
  EXPECT_LT(slowest, kLongestChange);
  EXPECT_TRUE(allStreaming) << "every canceler found the test before the changes began";
  EXPECT_GT(confirmations, 0) << "the cancels found the test between the changes";
}

}  // namespace
