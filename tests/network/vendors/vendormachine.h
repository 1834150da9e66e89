// A simulated machine with the component loaded on it, for the vendors' self-tests.
#pragma once

#include <gmock/gmock.h>

#include <filesystem>

#include "platform/bmapi/bmapi.h"
#include "sim/machine.h"
#include "sim/models/broadcom/broadcom_adapter.h"
#include "sim/network_drivers.h"
#include "tests/support/component.h"

// Puts adapters given by id into a simulated machine, loads the component there and runs one named
// self-test at a time. Run hands the test to the component, then inspects the machine and the
// library for anything left behind before returning the result. The matchers at the end judge that
// result.
inline const std::string kBnx2Adapter = "14e4:1639";
inline const std::string kTg3Adapter = "14e4:1648";
inline const std::string kNetXenAdapter = "4040:0100";

// Tests run on the last adapter.
class VendorMachine {
 public:
  explicit VendorMachine(std::initializer_list<std::string> adapters,
                         const support::Attributes& settings = {})
      : machine(adapters), component(settings) {}
  explicit VendorMachine(const sim::MachineOptions& options) : machine(options) {}

  // Runs one try, and checks that the adapter is the operating system's again.
  support::TestResult Run(const std::string& test, support::Attributes parameters = {}) {
    parameters.emplace("retries", "0");
    const support::TestResult result = component.Run(Config().name, test, parameters);

    EXPECT_TRUE(machine.IsModuleLoaded(sim::NetworkDriverOf(Config())));
    for (const char* module : {"tg3d", "bxbdrv", "b06kdiag"})
      EXPECT_FALSE(machine.IsModuleLoaded(module)) << module;
    // Closing is expected to fail here: success would mean the test had left the library open.
    EXPECT_NE(BmapiUninitialize(), kBmapiOk) << "the library was left open";
    // Broadcom() asks for the adapter as a BroadcomAdapter, so other vendors' adapters must not
    // get there.
    if (Config().vendor == sim::kBroadcomVendor) {
      EXPECT_FALSE(Broadcom().driverSuspended);
      EXPECT_FALSE(Broadcom().inDiagnosticMode);
    }
    return result;
  }

  // With two adapters the index is 2 - 1 = 1; the machine needs at least one.
  const sim::AdapterConfig& Config() const { return machine.adapter(machine.adapter_count() - 1).config(); }
  BmapiSimulatedAdapter& Broadcom() {
    return machine.adapter<sim::BroadcomAdapter>(machine.adapter_count() - 1).library_view();
  }

  static void ReplaceProgram(const std::string& path, const std::string& script) {
    sim::WriteFile(path, "#!/bin/sh\n" + script + "\n");
    // Sets the mode to 0700, since the script needs the execute bit to be started by its path.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }

  // Declared before the component, so it is built first and destroyed last.
  sim::Machine machine;
  support::Component component;
};

MATCHER(Passed, "") { return arg.Passed(); }
MATCHER_P(FailedWith, message, "") { return arg.state == "failed" && arg.message == message; }
MATCHER_P2(FailedWith, message, detail, "") {
  return arg.state == "failed" && arg.message == message && arg.detail == detail;
}
