// Running one of the library's self-tests.
#include "network/vendors/bmapibackend.h"

#include <iterator>

#include "framework/scopeexit.h"
#include "network/networkdevice.h"
#include "network/vendors/bmapierrors.h"
#include "network/vendors/broadcomqueries.h"
#include "platform/bmapi/bmapi.h"
#include "platform/zelcommon/errors.h"
#include "platform/zelcommon/timing.h"
#include "platform/zelcommon/trace.h"

namespace {

// Mb/s, by the library's line speed.
constexpr unsigned short NICSpeed[] = {0, 10, 100, 1000};

void Require(const char* function, uint32_t status, const char* failure) {
  if (!BmapiSucceeded(function, status)) throw ZelError(failure, FindBmapiErrorMessage(status));
}

// What the operating system's driver must do before a test.
enum class DriverStep { kNone, kSuspend, kResume, kResumeAndWait, kSuspendIf5706 };

using TestCall = uint32_t (*)(uint32_t handle, unsigned short& result);

template <uint32_t (*kFunction)(uint32_t)>
uint32_t Plain(uint32_t handle, unsigned short& /*result*/) {
  return kFunction(handle);
}

template <BmapiLoopback kLoopback>
uint32_t Loopback(uint32_t handle, unsigned short& /*result*/) {
  return BmapiTestLoopBackEx(handle, kLoopback);
}

uint32_t Blink(uint32_t handle, unsigned short& result) { return BmapiTestLEDsEx(handle, result); }

uint32_t CheckLink(uint32_t handle, unsigned short& /*result*/) {
  BmapiAdapterInfo info;
  const uint32_t status = BmapiGetBRCMNicInfoEx(handle, &info);
  if (status == kBmapiOk && info.link_status != kBmapiLinkUp) throw ZelError("Did not detect an active link");
  return status;
}

uint32_t MeasureSpeed(uint32_t handle, unsigned short& result) {
  BmapiAdapterInfo info;
  if (const uint32_t status = BmapiGetBRCMNicInfoEx(handle, &info); status != kBmapiOk) return status;
  if (info.line_speed == 0 || info.line_speed >= std::size(NICSpeed))
    throw ZelError("Unable to detect link speed");
  result = NICSpeed[info.line_speed];
  return kBmapiOk;
}

struct LibraryTest {
  MAPITestId id;
  DriverStep step;
  TestCall call;
  const char* function;  // for the trace
  const char* failure;
};

constexpr char kLoopbackFailed[] = "Loopback test failed";
constexpr char kMemoryFailed[] = "Internal memory test failed";
constexpr char kNoCharacteristics[] = "Unable to get nic physical characteristics";

// clang-format off
constexpr LibraryTest kTests[] = {
    {kMacRegisterTest, DriverStep::kSuspend, Plain<BmapiTestControlRegistersEx>,
     "BmapiTestControlRegistersEx", "Register test failed"},
    {kMiiRegisterTest, DriverStep::kSuspend, Plain<BmapiTestMIIRegistersEx>,
     "BmapiTestMIIRegistersEx", "MII register test failed"},
    {kEepromTest, DriverStep::kNone, Plain<BmapiTestEEPROMEx>,
     "BmapiTestEEPROMEx", "EEPROM test failed"},
    {kInternalMemoryTest, DriverStep::kSuspend, Plain<BmapiTestInternalMemoryEx>,
     "BmapiTestInternalMemoryEx", kMemoryFailed},
    {kInterruptTest, DriverStep::kResume, Plain<BmapiTestInterruptEx>,
     "BmapiTestInterruptEx", "Interrupt test failed"},
    {kMacLoopbackTest, DriverStep::kSuspendIf5706, Loopback<kBmapiMacLoopback>,
     "BmapiTestLoopBackEx", kLoopbackFailed},
    {kPhyLoopbackTest, DriverStep::kSuspendIf5706, Loopback<kBmapiPhyLoopback>,
     "BmapiTestLoopBackEx", kLoopbackFailed},
    {kExternalLoopbackTest, DriverStep::kSuspendIf5706, Loopback<kBmapiExternalLoopback>,
     "BmapiTestLoopBackEx", kLoopbackFailed},
    {kCpuTest, DriverStep::kSuspend, Plain<BmapiTestCPUEx>,
     "BmapiTestCPUEx", "CPU test failed"},
    {kLedTest, DriverStep::kSuspend, Blink,
     "BmapiTestLEDsEx", "LED test failed"},
    {kAsfTest, DriverStep::kSuspend, Plain<BmapiTestASF>,
     "BmapiTestASF", "ASF test failed"},
    {kLinkTest, DriverStep::kResumeAndWait, CheckLink,
     "BmapiGetBRCMNicInfoEx", kNoCharacteristics},
    {kFifoTest, DriverStep::kSuspend, Plain<BmapiTestInternalMemoryEx>,
     "BmapiTestInternalMemoryEx", kMemoryFailed},
    {kSpeedTest, DriverStep::kResumeAndWait, MeasureSpeed,
     "BmapiGetBRCMNicInfoEx", kNoCharacteristics},
};
// clang-format on

// True when the driver is suspended now.
bool PrepareDriver(DriverStep step, unsigned int handle) {
  if (step == DriverStep::kSuspendIf5706)
    step = Is5706Nic(handle) ? DriverStep::kSuspend : DriverStep::kResumeAndWait;
  if (step == DriverStep::kSuspend) BMAPI::SuspendDriver(handle);
  if (step == DriverStep::kResume)
    Require("BmapiResumeDriverEx", BmapiResumeDriverEx(handle), "Unable to resume driver");
  if (step == DriverStep::kResumeAndWait) BMAPI::ResumeDriver(handle);
  return step == DriverStep::kSuspend;
}

}  // namespace

void BMAPI::TraceVersion() {
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t build = 0;
  BmapiGetVersion(&major, &minor, &build);
  dbgprintf("BMAPI version %u.%u.%u\n", major, minor, build);
}

void BMAPI::Initialize() {
  InitializeBmapiErrorMessages();
  TraceVersion();
  Require("BmapiInitialize", BmapiInitialize(), "Could not initialize BMAPI");
}

void BMAPI::Uninitialize() { BmapiSucceeded("BmapiUninitialize", BmapiUninitialize()); }

void BMAPI::RunDiagnostics(unsigned short testId, unsigned short& result) {
  unsigned int handle = 0;
  GetDeviceHandle(GetNetworkDevice()->GetInterface().c_str(), &handle);

  bool suspended = false;
  const ScopeExit cleanUp([&] {
    if (suspended && !BmapiSucceeded("BmapiResumeDriverEx", BmapiResumeDriverEx(handle)))
      ResumeDriver(handle);
    BmapiSucceeded("BmapiUnInitDiag", BmapiUnInitDiag(handle));
  });
  Require("BmapiInitDiag", BmapiInitDiag(handle), "Could not initialize BMAPI diag");

  const LibraryTest* test = FindTestRow(kTests, testId);
  if (test == nullptr) return;
  suspended = PrepareDriver(test->step, handle);
  Require(test->function, test->call(handle, result), test->failure);
}

void BMAPI::SuspendDriver(unsigned int handle) {
  Require("BmapiSuspendDriverEx", BmapiSuspendDriverEx(handle), "Unable to suspend driver");
}

void BMAPI::ResumeDriver(unsigned int handle) {
  constexpr int kLinkWaitSeconds = 30;
  BmapiSucceeded("BmapiResumeDriverEx", BmapiResumeDriverEx(handle));
  BmapiAdapterInfo info;
  for (int second = 0; second < kLinkWaitSeconds; ++second) {
    SleepMS(1000);
    if (BmapiSucceeded("BmapiGetBRCMNicInfoEx", BmapiGetBRCMNicInfoEx(handle, &info)) &&
        info.link_status != kBmapiLinkDown && info.line_speed != 0) {
      break;
    }
  }
  SleepMS(5000);
}
