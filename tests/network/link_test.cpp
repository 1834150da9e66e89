// The link and speed tests, run on a simulated machine.
#include <gmock/gmock.h>
#include <unistd.h>

#include <utility>

#include "sim/machine.h"
#include "tests/support/component.h"
#include "tests/support/program.h"

namespace {

using support::RunProgram;

TEST(LinkTest, HostsExitStatusFollowsTheLink) {
  const auto run = [](const std::string& adapter) {
    return RunProgram(
        {support::SimPath(), "--adapter", adapter, "--", support::HostPath(), "run", "eth0", "linkTest"});
  };

  const support::ProgramResult healthy = run("15b3:1003");
  EXPECT_EQ(healthy.status, 0) << healthy;

  const support::ProgramResult unplugged = run("15b3:1003,fault=no-link");
  EXPECT_EQ(unplugged.status, 1) << unplugged;
  EXPECT_THAT(unplugged.out, testing::HasSubstr("Did not detect an active link"));
}

TEST(LinkTest, InterfaceThatIsDownIsBroughtUpAndLeftUp) {
  const sim::Machine machine({"15b3:1003,name=fifteen-letters"});
  ASSERT_EQ(RunProgram({"ip", "link", "set", "fifteen-letters", "down"}).status, 0);
  support::Component component;

  const support::TestResult result = component.Run("fifteen-letters", "linkTest", {{"retries", "0"}});
  EXPECT_TRUE(result.Passed()) << result;
  EXPECT_TRUE(machine.IsInterfaceUp("fifteen-letters"));
}

TEST(LinkTest, HostWithoutStandardInputDoesNotGetTheAdapterBlamed) {
  const sim::Machine machine({"15b3:1003"});
  support::Component component;
  component.Identify();

  const int input = dup(STDIN_FILENO);
  close(STDIN_FILENO);
  EXPECT_TRUE(component.Run("eth0", "linkTest").Passed());
  dup2(input, STDIN_FILENO);
  close(input);
}

TEST(SpeedTest, ComparesTheDriversSpeedWithTheNumberThatTheParameterStartsWith) {
  const sim::Machine machine({"15b3:1003", "15b3:1003,fault=no-link"});
  support::Component component;
  const struct {
    const char* device;
    support::Attributes parameters;
    std::string detail;  // Empty for a pass.
  } cases[] = {
      {"eth0", {{"Speed", "1000"}}, ""},
      {"eth0", {{"Speed", "1000Mb"}}, ""},
      {"eth0", {{"Speed", "100"}}, "expected speed=100, actual speed=1000"},
      {"eth0", {}, "expected speed=10, actual speed=1000"},
      {"eth0", {{"Speed", " 1000"}}, "expected speed=10, actual speed=1000"},
      {"eth0", {{"Speed", "65556"}}, "expected speed=20, actual speed=1000"},
      {"eth1", {{"Speed", "65535"}}, "expected speed=65535, actual speed=0"},
  };
  for (const auto& [device, parameters, detail] : cases) {
    const support::TestResult result = component.Run(device, "speedTest", parameters);
    EXPECT_EQ(result.Passed(), detail.empty()) << result;
    EXPECT_EQ(result.message, detail.empty() ? "" : "Connection speed did not match");
    EXPECT_EQ(result.detail, detail);
  }
}

TEST(SpeedTest, CatalogEntryCarriesFlagsAndParameter) {
  const XmlObject catalog(support::Component().Execute("<catalog/>"));
  const XmlObject* test = catalog.FindFirstMatch("test", "@name='speedTest'");
  ASSERT_NE(test, nullptr);

  EXPECT_EQ(test->GetAttributeValue("singleThread"), "1");
  EXPECT_EQ(test->GetAttributeValue("fieldtest"), "0");
  ASSERT_EQ(test->Objects().size(), 2u);
  EXPECT_EQ(test->Objects()[0].GetAttributeValue("name"), "retries");
  EXPECT_EQ(
      test->Objects()[1].GetXmlString(),
      R"(<parameter name="Speed" caption="Speed" description="Specify expected speed of the network device" )"
      R"(min="0" max="10000" type="int" defaultValue="10"/>)");
}

TEST(NetworkTests, RunningTestBlocksItsOwnAdapterOnly) {
  const sim::Machine machine({"15b3:1003", "15b3:1003"});
  support::Component component;
  component.Identify();

  std::vector<std::string> states;
  bool nested = false;
  component.OnEvent([&](const XmlObject& event) {
    if (event.GetAttributeValue("currentState") == "running" && !std::exchange(nested, true)) {
      for (const char* device : {"eth0", "eth1"}) {
        states.push_back(component.Run(device, "speedTest", {{"Speed", "1000"}}).state);
      }
    }
    return std::nullopt;
  });

  EXPECT_TRUE(component.Run("eth0", "linkTest").Passed());
  EXPECT_THAT(states, testing::ElementsAre("blocked", "passed"));
}

}  // namespace
