// The stand-in for Broadcom's management library. It knows simulated adapters only: any other
// adapter gets no handle, so nothing is ever reported about real hardware.
#include "platform/bmapi/bmapi.h"

#include <dlfcn.h>

#include <algorithm>
#include <vector>

#include "platform/bmapi/simulatedadapter.h"

namespace {

// Answers the library's calls from the fields of a simulated adapter. A function that takes a
// handle passes its own name and a piece of work to nested helpers: WithAdapter turns the handle
// into an adapter, Query checks the record, InDiagnosticMode the mode, and RunTest the driver's
// state and a set failure. The first check that fails gives the status. The user count and the
// list of interface names are shared by all calls, while diagnostic mode and suspension are kept
// in the adapter.
enum Status : uint32_t {
  kInvalidHandle = 4,
  kInvalidParameter = 5,
  kDriverNotLoaded = 20,
  kNicNotSupported = 36,
  kNotInitialized = 39,
  kUnsupportedVersion = 54,
  kEepromCorrupted = 58,
  kDriverNotSuspended = 64,
  kRegisterTestFailed = 65,
  kMiiTestFailed = 66,
  kMemoryTestFailed = 67,
  kInterruptTestFailed = 68,
  kCpuTestFailed = 69,
  kLoopbackTestFailed = 78,
  kNotInDiagnosticMode = 79,
  kAsfResetFailed = 81,
  kNoLinkForLoopback = 126,
  kFeatureNotAvailable = 200,
  kLedTestFailed = 205,
  kDiagnosticsRunning = 222,
};

using Adapter = BmapiSimulatedAdapter;

int users = 0;
std::vector<std::string> interfaces;  // a handle is a place in this list, from 1

Adapter* FindAdapter(const char* interfaceName) {
  // Looked up at run time, so the library also loads in a process without the simulator: dlsym
  // then gives null and no adapter is found. The decltype keeps the pointer's type in step with
  // the header.
  const auto find = reinterpret_cast<decltype(&BmapiFindSimulatedAdapter)>(
      dlsym(RTLD_DEFAULT, "BmapiFindSimulatedAdapter"));
  return find != nullptr ? find(interfaceName) : nullptr;
}

// The checks that every function with a handle makes before its own work.
template <typename Work>
uint32_t WithAdapter(const char* function, uint32_t handle, Work work) {
  if (users == 0) return kNotInitialized;
  // Handle 0 wraps to 4294967295 here and falls outside the list, so one comparison refuses it
  // together with handles that are too high.
  Adapter* adapter = handle - 1 < interfaces.size() ? FindAdapter(interfaces[handle - 1].c_str()) : nullptr;
  if (adapter == nullptr) return kInvalidHandle;
  // A set refusal comes before the work, and so before the checks of mode, driver and record. The
  // key is the exported function's name, which is why __func__ is taken outside the lambdas:
  // inside one it would name the lambda's operator.
  const auto refusal = adapter->refusals.find(function);
  return refusal != adapter->refusals.end() ? refusal->second : work(*adapter);
}

template <typename Work>
uint32_t InDiagnosticMode(const char* function, uint32_t handle, Work work) {
  return WithAdapter(function, handle, [&](Adapter& adapter) -> uint32_t {
    if (!adapter.inDiagnosticMode) return kNotInDiagnosticMode;
    return work(adapter);
  });
}

template <typename Record, typename Fill>
uint32_t Query(const char* function, uint32_t handle, Record* record, uint32_t version, Fill fill) {
  return WithAdapter(function, handle, [&](const Adapter& adapter) -> uint32_t {
    if (record == nullptr) return kInvalidParameter;
    // Refused before any field is written. One struct can have two valid versions:
    // BmapiGet5706FwInfo wants 3 and BmapiGet57710FwInfo wants 2 in a BmapiBootCodeInfo.
    if (record->version != version) return kUnsupportedVersion;
    return fill(adapter);
  });
}

template <size_t kSize>
void SetText(char (&field)[kSize], const std::string& text) {
  // In a field of 16, a text of 5 characters is followed by 11 zeros, while one of 20 is cut to 16
  // and has no terminator. The zeros also wipe what an earlier call left.
  std::fill(field + text.copy(field, kSize), field + kSize, '\0');
}

uint32_t FillBootCodes(const Adapter& adapter, bool rightKind, BmapiBootCodeInfo& record) {
  if (!rightKind) return kFeatureNotAvailable;
  SetText(record.boot_code_1, adapter.bootCode);
  SetText(record.boot_code_2, adapter.bootCode);
  SetText(record.pxe_code, adapter.pxeCode);
  return kBmapiOk;
}

enum class Driver { kSuspended, kRunning, kEither };

// The driver's state is checked before failsTests, so a test called in the wrong state reports
// that and not its own failure. The extra work runs only when all checks have passed.
uint32_t RunTest(const char* function, uint32_t handle, Driver needs, Status failure,
                 const std::function<uint32_t(Adapter&)>& more = {}) {
  return InDiagnosticMode(function, handle, [&](Adapter& adapter) -> uint32_t {
    if (needs == Driver::kSuspended && !adapter.driverSuspended) return kDriverNotSuspended;
    if (needs == Driver::kRunning && adapter.driverSuspended) return kDriverNotLoaded;
    if (adapter.failsTests) return failure;
    return more ? more(adapter) : kBmapiOk;
  });
}

// Sets the flag whatever it was, so a second suspend in a row succeeds as well. A resume has to
// come before BmapiUnInitDiag, which ends the mode needed here and leaves the flag alone.
uint32_t SetDriverSuspended(const char* function, uint32_t handle, bool suspended) {
  return InDiagnosticMode(function, handle, [&](Adapter& adapter) {
    adapter.driverSuspended = suspended;
    return kBmapiOk;
  });
}

}  // namespace

uint32_t BmapiGetVersion(uint32_t* major, uint32_t* minor, uint32_t* build) {
  if (major == nullptr || minor == nullptr || build == nullptr) return kInvalidParameter;
  *major = 6;
  *minor = *build = 0;
  return kBmapiOk;
}

uint32_t BmapiInitialize() {
  ++users;
  return kBmapiOk;
}

uint32_t BmapiUninitialize() {
  if (users == 0) return kNotInitialized;
  // Handles stay valid until the last user leaves; the numbering then starts at 1 again.
  if (--users == 0) interfaces.clear();
  return kBmapiOk;
}

uint32_t BmapiGetHandleByServiceName(const char* interfaceName, uint32_t* handle) {
  if (users == 0) return kNotInitialized;
  if (interfaceName == nullptr || handle == nullptr) return kInvalidParameter;
  if (FindAdapter(interfaceName) == nullptr) return kNicNotSupported;

  // A name asked for before gets its old handle. A new name's place is the old size of the list:
  // with one name listed, place is 1 and the handle 2.
  const size_t place = std::find(interfaces.begin(), interfaces.end(), interfaceName) - interfaces.begin();
  if (place == interfaces.size()) interfaces.emplace_back(interfaceName);
  // Goes through WithAdapter so that a set refusal applies here too; the caller's handle is
  // written only on success.
  return WithAdapter(__func__, place + 1, [&](const Adapter&) {
    *handle = place + 1;
    return kBmapiOk;
  });
}

uint32_t BmapiInitDiag(uint32_t handle) {
  return WithAdapter(__func__, handle, [](Adapter& adapter) -> uint32_t {
    if (adapter.inDiagnosticMode) return kDiagnosticsRunning;
    adapter.inDiagnosticMode = true;
    return kBmapiOk;
  });
}

uint32_t BmapiUnInitDiag(uint32_t handle) {
  return InDiagnosticMode(__func__, handle, [](Adapter& adapter) {
    adapter.inDiagnosticMode = false;
    return kBmapiOk;
  });
}

uint32_t BmapiSuspendDriverEx(uint32_t handle) { return SetDriverSuspended(__func__, handle, true); }

uint32_t BmapiResumeDriverEx(uint32_t handle) { return SetDriverSuspended(__func__, handle, false); }

uint32_t BmapiGetPhyNic(uint32_t handle, BmapiPhysicalAdapter* record) {
  return Query(__func__, handle, record, BmapiPhysicalAdapter::kVersion, [&](const Adapter& adapter) {
    record->kind = adapter.kind;
    return kBmapiOk;
  });
}

uint32_t BmapiGetBRCMNicInfoEx(uint32_t handle, BmapiAdapterInfo* record) {
  return Query(__func__, handle, record, BmapiAdapterInfo::kVersion, [&](const Adapter& adapter) {
    // A suspended driver makes the link look down, with speed 0, whatever the adapter's own
    // settings.
    const bool up = adapter.hasLink && !adapter.driverSuspended;
    record->link_status = up ? kBmapiLinkUp : kBmapiLinkDown;
    record->line_speed = up ? adapter.lineSpeed : 0;
    return kBmapiOk;
  });
}

uint32_t BmapiGet5706FwInfo(uint32_t handle, BmapiBootCodeInfo* record) {
  return Query(__func__, handle, record, BmapiBootCodeInfo::k5706Version, [&](const Adapter& adapter) {
    return FillBootCodes(adapter, adapter.kind == kBmapiKind5706 || adapter.kind == kBmapiKind5706Variant,
                         *record);
  });
}

uint32_t BmapiGet57710FwInfo(uint32_t handle, BmapiBootCodeInfo* record) {
  return Query(__func__, handle, record, BmapiBootCodeInfo::k57710Version, [&](const Adapter& adapter) {
    return FillBootCodes(adapter, adapter.kind == kBmapiKind57710, *record);
  });
}

uint32_t BmapiGetFirmwareInfo(uint32_t handle, BmapiFirmwareInfo* record) {
  return Query(__func__, handle, record, BmapiFirmwareInfo::kVersion, [&](const Adapter& adapter) {
    SetText(record->firmware, adapter.bootCode);
    SetText(record->pxe_code, adapter.pxeCode);
    return kBmapiOk;
  });
}

uint32_t BmapiGetASFTable(uint32_t handle, BmapiAsfTable* table) {
  // BmapiAsfTable has no version, so Query, which compares one, does not fit, and the null check
  // is made here.
  return WithAdapter(__func__, handle, [&](const Adapter& adapter) -> uint32_t {
    if (table == nullptr) return kInvalidParameter;
    SetText(table->firmware, adapter.asfFirmware);
    return kBmapiOk;
  });
}

uint32_t BmapiTestControlRegistersEx(uint32_t handle) {
  return RunTest(__func__, handle, Driver::kSuspended, kRegisterTestFailed);
}

uint32_t BmapiTestMIIRegistersEx(uint32_t handle) {
  return RunTest(__func__, handle, Driver::kSuspended, kMiiTestFailed);
}

uint32_t BmapiTestEEPROMEx(uint32_t handle) {
  return RunTest(__func__, handle, Driver::kEither, kEepromCorrupted);
}

uint32_t BmapiTestInternalMemoryEx(uint32_t handle) {
  return RunTest(__func__, handle, Driver::kSuspended, kMemoryTestFailed);
}

uint32_t BmapiTestInterruptEx(uint32_t handle) {
  return RunTest(__func__, handle, Driver::kRunning, kInterruptTestFailed);
}

uint32_t BmapiTestCPUEx(uint32_t handle) {
  return RunTest(__func__, handle, Driver::kSuspended, kCpuTestFailed);
}

uint32_t BmapiTestASF(uint32_t handle) {
  return RunTest(__func__, handle, Driver::kSuspended, kAsfResetFailed);
}

uint32_t BmapiTestLoopBackEx(uint32_t handle, uint16_t loopback) {
  return RunTest(__func__, handle, Driver::kEither, kLoopbackTestFailed,
                 [&](const Adapter& adapter) -> uint32_t {
                   // MAC and PHY loopback pass without link or plug. The external one, 3, needs
                   // both, and a value such as 2 gives kInvalidParameter.
                   if (loopback == kBmapiMacLoopback || loopback == kBmapiPhyLoopback) return kBmapiOk;
                   if (loopback != kBmapiExternalLoopback) return kInvalidParameter;
                   return adapter.hasPlug && adapter.hasLink ? kBmapiOk : kNoLinkForLoopback;
                 });
}

uint32_t BmapiTestLEDsEx(uint32_t handle, uint16_t blinks) {
  return RunTest(__func__, handle, Driver::kSuspended, kLedTestFailed, [&](const Adapter& adapter) {
    // Calling an empty std::function would throw; without a blink handler the test simply passes.
    if (adapter.blink) adapter.blink(blinks);
    return kBmapiOk;
  });
}
