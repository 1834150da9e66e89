// Running the Intel layers on a simulated machine, and tables of self-tests with their outcomes.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "intel/src/cudl.h"
#include "sim/machine.h"

namespace inteltest {

enum class AccessMode { kDriver, kDirect };
enum class SelfTest { kRegisters, kInterrupt, kPhyLoopback, kExternalLoopback, kFifo, kEeprom };

inline const std::vector<SelfTest> kAllSelfTests = {SelfTest::kRegisters,   SelfTest::kInterrupt,
                                                    SelfTest::kPhyLoopback, SelfTest::kExternalLoopback,
                                                    SelfTest::kFifo,        SelfTest::kEeprom};
inline constexpr char kPassed[] = "Success";

// What the user is shown for a status; its number when it has no text.
std::string Text(NAL_STATUS status);

NAL_DEVICE_LOCATION LocationOf(const sim::Adapter& adapter);

// The access core, started for as long as this lives. Make it after the machine. When it goes, the
// test fails if anything is left in the driver.
class AccessLayer {
 public:
  explicit AccessLayer(sim::Machine& machine, AccessMode mode = AccessMode::kDriver);
  ~AccessLayer();
  AccessLayer(const AccessLayer&) = delete;
  AccessLayer& operator=(const AccessLayer&) = delete;

  NAL_STATUS status() const { return status_; }

 private:
  sim::Machine& machine_;
  NAL_STATUS status_;
};

// One of the machine's adapters, opened as a self-test opens it, with the access core started. When it
// goes, the test also fails if the adapter's interface is not as it was.
class OpenAdapter {
 public:
  explicit OpenAdapter(sim::Machine& machine, AccessMode mode = AccessMode::kDriver,
                       u32 initFlags = NAL_INIT_FULL, size_t index = 0);
  ~OpenAdapter();

  // Of the start, the scan or the open, whichever failed first.
  NAL_STATUS status() const { return status_; }
  // Null when the scan did not list the adapter, and when it is not open.
  _ADAPTER_LIST* node() const { return node_; }
  NAL_ADAPTER_HANDLE handle() const { return CudlGetAdapterHandle(node_); }

  // The outcome's text: kPassed, the test's failure, or that of the open.
  std::string Run(SelfTest test);
  // What the last run said beyond its status.
  u32 failing_register() const { return failing_register_; }
  std::string sentence() const { return sentence_; }

 private:
  bool IsInterfaceUp() const;

  sim::Machine& machine_;
  const sim::Adapter& adapter_;
  bool was_up_;
  AccessLayer layer_;
  NAL_STATUS status_;
  _ADAPTER_LIST* list_ = nullptr;
  _ADAPTER_LIST* node_ = nullptr;
  u32 failing_register_ = 0;
  char sentence_[CUDL_EXTERNAL_LOOPBACK_TEXT_SIZE] = "";
};

// One whole self-test, asked of the built library as a host asks it; returns kPassed or the failure's
// detail. Either way the test fails unless the adapter's NVM, its interface and the driver are as before.
std::string RunSelfTest(sim::Machine& machine, SelfTest test, AccessMode mode = AccessMode::kDriver,
                        size_t index = 0);

// One row of a table of self-tests.
struct SelfTestCase {
  std::string adapter;  // "8086:105e,fault=no-link"
  SelfTest test;
  std::string expected = kPassed;
  AccessMode mode = AccessMode::kDriver;
  // For a fault that the adapter's description cannot say: what it is called, and how it is placed.
  std::string label = {};
  std::function<void(sim::Machine&)> prepare = {};
};

// A passing row for each adapter with each test.
std::vector<SelfTestCase> Healthy(const std::vector<std::string>& adapters,
                                  const std::vector<SelfTest>& tests, AccessMode mode = AccessMode::kDriver);

void RunCase(const SelfTestCase& row);
std::string CaseName(const testing::TestParamInfo<SelfTestCase>& info);
void PrintTo(const SelfTestCase& row, std::ostream* out);

}  // namespace inteltest

// Makes a test of each row of a std::vector<SelfTestCase>:
//   SELF_TEST_TABLE(GigabitFaults, kFaultRows);
//   SELF_TEST_TABLE(GigabitHealthy, Healthy({"8086:105e", "8086:100e"}, kAllSelfTests));
#define SELF_TEST_TABLE(Name, ...)                                        \
  class Name : public testing::TestWithParam<inteltest::SelfTestCase> {}; \
  TEST_P(Name, EndsAsExpected) { inteltest::RunCase(GetParam()); }        \
  INSTANTIATE_TEST_SUITE_P(, Name, testing::ValuesIn(__VA_ARGS__), inteltest::CaseName)
