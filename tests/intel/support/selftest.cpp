// Running the Intel layers on a simulated machine.
#include "tests/intel/support/selftest.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "tests/support/component.h"

namespace inteltest {

namespace {

// Indexed by SelfTest.
constexpr const char* kTestNames[] = {"MACRegTest",      "InterruptTest", "PhyLoopbackTest",
                                      "ExtLoopbackTest", "NicFIFOTest",   "EEPROMTest"};

// Serves as both the case name and the printed value, so it has to differ between the rows of a
// table. Driver access adds nothing to the text, direct access adds " direct".
std::string Describe(const SelfTestCase& row) {
  return row.adapter + (row.label.empty() ? "" : " " + row.label) + " " +
         kTestNames[static_cast<int>(row.test)] + (row.mode == AccessMode::kDirect ? " direct" : "");
}

// Both modes write the variable and overwrite it, so the choice of an earlier test cannot carry
// over.
void Choose(AccessMode mode) { setenv("MAP_USER_MODE", mode == AccessMode::kDirect ? "1" : "0", 1); }

// The mode has to be chosen before the access core starts.
NAL_STATUS Start(AccessMode mode) {
  Choose(mode);
  const NAL_STATUS status = NalInitializeOs();
  if (status == NAL_SUCCESS) {
    // Without this check a direct case could run through the driver unnoticed. It applies only
    // after a successful start; a failure is left to the caller.
    EXPECT_EQ(NalCanMapMemoryToUserSpace(), mode == AccessMode::kDirect);
  }
  return status;
}

}  // namespace

std::string Text(NAL_STATUS status) {
  const char* text = NalGetStatusCodeDescription(status);
  return text != nullptr ? text : "status " + std::to_string(status);
}

NAL_DEVICE_LOCATION LocationOf(const sim::Adapter& adapter) {
  const sim::PciAddress address = adapter.address();
  return NAL_DEVICE_LOCATION::At(0, address.bus, address.device, address.function);
}

AccessLayer::AccessLayer(sim::Machine& machine, AccessMode mode) : machine_(machine), status_(Start(mode)) {}

// The leftovers are looked at after the exit, so what the access core releases on its way out is
// not reported.
AccessLayer::~AccessLayer() {
  NalExitOs();
  EXPECT_THAT(machine_.driver().Leftovers(), testing::IsEmpty());
}

// The interface's state is recorded before `layer_` starts the access core, which depends on the
// order in which the class declares its members. `status_` keeps the first failure, and `node_`
// stays null if the start or the scan fails.
OpenAdapter::OpenAdapter(sim::Machine& machine, AccessMode mode, u32 initFlags, size_t index)
    : machine_(machine),
      adapter_(machine.adapter(index)),
      was_up_(IsInterfaceUp()),
      layer_(machine, mode),
      status_(layer_.status()) {
  if (status_ == NAL_SUCCESS) status_ = CudlGenerateAdapterList(CUDL_SCAN_SUPPORTED, false, &list_);
  if (status_ != NAL_SUCCESS) return;
  // The adapter is found by its PCI address, because the scan lists only supported devices and a
  // position in the machine need not match one in the list.
  node_ = list_;
  while (node_ != nullptr && !node_->DeviceLocation.IsSameFunction(LocationOf(adapter_))) node_ = node_->Next;
  status_ = CudlInitializeAdapter(initFlags, node_);
}

// This body runs before the members are destroyed, so the list is freed while the access core is
// still up. Only then does `layer_` exit and check the driver.
OpenAdapter::~OpenAdapter() {
  CudlFreeAdapterList(&list_);
  EXPECT_EQ(IsInterfaceUp(), was_up_) << "the interface is not as it was";
}

bool OpenAdapter::IsInterfaceUp() const {
  // An adapter without a driver counts as down both before and after, so the comparison in the
  // destructor holds for it.
  return adapter_.config().has_driver && machine_.IsInterfaceUp(adapter_.config().name);
}

std::string OpenAdapter::Run(SelfTest test) {
  // A failed open is returned as the outcome, so a mismatch in a test shows the real reason.
  if (status_ != NAL_SUCCESS) return Text(status_);
  constexpr u32 kFrameCounts[] = {10, 100, 1000, 10000};
  u32 cancel = 0;
  switch (test) {
    case SelfTest::kRegisters:
      // Only this test sets the failing register, and only the external loopback fills the
      // sentence; the others leave the values of an earlier run in place.
      return Text(CudlTestAdapterRegisters(node_, &failing_register_, &cancel));
    case SelfTest::kInterrupt:
      return Text(CudlTestAdapterInterrupt(node_));
    case SelfTest::kPhyLoopback:
      return Text(CudlPreconfiguredPhyLoopbackTest(node_, &cancel));
    case SelfTest::kExternalLoopback:
      return Text(CudlTestExternalLoopback(node_, kFrameCounts, sentence_, nullptr));
    case SelfTest::kFifo:
      return Text(CudlTestFifo(node_, &cancel));
    case SelfTest::kEeprom:
      return Text(CudlTestEeprom(node_));
  }
  return "no such test";
}

std::string RunSelfTest(sim::Machine& machine, SelfTest test, AccessMode mode, size_t index) {
  const sim::Adapter& adapter = machine.adapter(index);
  const std::string& interface = adapter.config().name;
  // Image and interface state are taken before the run and compared after it, whether the test
  // passes or fails.
  const auto image = adapter.NvmImage();
  const bool wasUp = machine.IsInterfaceUp(interface);

  Choose(mode);
  // A second try would hide a fault that passes with time.
  const support::TestResult result =
      support::Component().Run(interface, kTestNames[static_cast<int>(test)], {{"retries", "0"}});

  // Compared inside EXPECT_TRUE so that a difference does not print two whole images.
  EXPECT_TRUE(adapter.NvmImage() == image) << "the NVM has changed";
  EXPECT_EQ(machine.IsInterfaceUp(interface), wasUp) << "the interface is not as it was";
  EXPECT_THAT(machine.driver().Leftovers(), testing::IsEmpty());
  if (result.Passed()) return kPassed;
  // Without a detail the outcome is built from state and message, so a failure never returns an
  // empty text.
  return result.detail.empty() ? result.state + ": " + result.message : result.detail;
}

std::vector<SelfTestCase> Healthy(const std::vector<std::string>& adapters,
                                  const std::vector<SelfTest>& tests, AccessMode mode) {
  std::vector<SelfTestCase> rows;
  for (const std::string& adapter : adapters) {
    for (const SelfTest test : tests) rows.push_back({adapter, test, kPassed, mode});
  }
  return rows;
}

void RunCase(const SelfTestCase& row) {
  sim::Machine machine({row.adapter});
  // The fault is placed before the library first sees the adapter. Every row has a new machine, so
  // no fault reaches the next one.
  if (row.prepare) row.prepare(machine);
  EXPECT_EQ(RunSelfTest(machine, row.test, row.mode), row.expected);
}

std::string CaseName(const testing::TestParamInfo<SelfTestCase>& info) {
  // GoogleTest accepts only letters, digits and underscores in a name, and no duplicates.
  // "8086:105e,fault=no-link EEPROMTest" becomes "8086_105e_fault_no_link_EEPROMTest", so rows
  // must differ in more than punctuation.
  std::string name = Describe(info.param);
  std::ranges::replace_if(
      name, [](unsigned char c) { return std::isalnum(c) == 0; }, '_');
  return name;
}

// GoogleTest finds this by its name and parameter types; without it a failing row would be printed
// as raw bytes.
void PrintTo(const SelfTestCase& row, std::ostream* out) { *out << Describe(row); }

}  // namespace inteltest
