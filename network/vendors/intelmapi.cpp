// The Intel back-end: statuses become errors here.
#include "network/vendors/intelmapi.h"

#include "framework/scopeexit.h"
#include "intel/src/cudlapi.h"
#include "intel/src/nalos.h"
#include "intel/src/nalstatus.h"
#include "network/networkdevice.h"
#include "network/vendors/command.h"
#include "platform/zelcommon/errors.h"
#include "platform/zelcommon/streams.h"
#include "platform/zelcommon/text.h"
#include "platform/zelcommon/trace.h"

namespace {

// Frames at 10, 100, 1000 and 10000 Mb/s.
constexpr u32 kExternalLoopbackCounts[] = {10, 100, 1000, 10000};

// What a table row's call may use or fill in. `node` points into the adapter list, so a TestRun
// must not outlive that list.
struct TestRun {
  _ADAPTER_LIST* node;
  u32 cancel = 0;  // never set: a test runs to its end
  u32 failingRegister = 0;
  // Only the external loopback row passes this on; for the other tests it stays empty and so does
  // the message in their failure trace.
  char message[88] = "";
};
// The loopback call gets the buffer without its size, so this check is what keeps the buffer from
// becoming too small for the text.
static_assert(sizeof TestRun::message >= CUDL_EXTERNAL_LOOPBACK_TEXT_SIZE);

// One row for each test. The lambdas capture nothing, so they convert to plain function pointers
// and the table can be constexpr; whatever a call needs must come through TestRun.
struct IntelTest {
  MAPITestId id;
  NAL_STATUS (*call)(TestRun& run);
  const char* passedTrace;
  const char* failedTrace;  // a format for the status text and the message
  const char* failure;
};

// Rows are found by id, so their order is free. Each failedTrace must hold exactly two %s, because
// RunDiagnostics passes two strings. Both loopback rows throw the same failure text, and only the
// trace tells them apart.
constexpr IntelTest kTests[] = {
    {kMacRegisterTest,
     [](TestRun& run) { return CudlTestAdapterRegisters(run.node, &run.failingRegister, &run.cancel); },
     "Register test passed !\n", "Register Test Failed!- %s\nError Msg- %s \n",
     "Intel NIC Register test failed"},
    {kEepromTest, [](TestRun& run) { return CudlTestEeprom(run.node); }, "EEPROM test passed !\n",
     "EEPROM Test Failed!- %s\nError Msg- %s \n", "Intel NIC EEPROM test failed"},
    {kInterruptTest, [](TestRun& run) { return CudlTestAdapterInterrupt(run.node); },
     "Interrupt test passed !\n", "Interrupt Test Failed!- %s\nError Msg- %s \n",
     "Intel NIC Interrupt test failed"},
    {kPhyLoopbackTest, [](TestRun& run) { return CudlPreconfiguredPhyLoopbackTest(run.node, &run.cancel); },
     "PHY Loopback passed !\n", "PHY Loopback Test Failed!- %s\nError Msg- %s \n",
     "Intel NIC Loopback test failed"},
    {kExternalLoopbackTest,
     [](TestRun& run) {
       return CudlTestExternalLoopback(run.node, kExternalLoopbackCounts, run.message, nullptr);
     },
     "Ext Loopback passed !\n", "Ext Loopback Test Failed!- %s\nError Msg- %s \n",
     "Intel NIC Loopback test failed"},
    {kFifoTest, [](TestRun& run) { return CudlTestFifo(run.node, &run.cancel); }, "FIFO test passed !\n",
     "FIFO Test Failed!- %s\nError Msg- %s \n", "Intel NIC FIFO test failed"},
};

// Turns null into an empty text, since the result goes to %s and into std::string, and neither may
// be given null.
const char* TextOf(NAL_STATUS status) {
  const char* text = NalGetStatusCodeDescription(status);
  return text != nullptr ? text : "";
}

// A text counts by its leading decimal digits, and as 0 without any.
int NumberOf(const std::string& text) { return static_cast<int>(StringParseUtility::ParseLong(text)); }

}  // namespace

void IntelMAPI::Initialize() {
  ModuleTools tools;
  tools.Run({"insmod", "iqvlinux.ko"});  // When this fails, the layer tries the installed module.
  // The lambda limits the hold on SIGPIPE to the start itself; it is over before the messages are
  // collected.
  const NAL_STATUS status = [] {
    const SigpipeHeldBack held;  // The start prints its lines on standard output, and flushes them.
    return NalInitializeOs();
  }();
  // Comes before the status is looked at, so the messages are traced after a good start too. They
  // follow those of insmod, which keeps Said() in the order of events.
  tools.Add(NalGetToolMessages());
  if (status == NAL_SUCCESS) return;
  dbgprintf(" NalInitializeOs failed\n");
  // Cleans up here because the caller arranges its own Uninitialize only after Initialize has
  // returned. `status` already holds the reason, so the exit call cannot replace it.
  Uninitialize();
  // Without a connection, what the tools that should have loaded the driver said tells why.
  const std::string detail =
      status == AccessDenied() ? JoinDetails(TextOf(status), tools.Said()) : TextOf(status);
  throw ZelError("Could not initialize Intel Library", detail);
}

// A failed exit is only traced: this also runs from a ScopeExit while an error is on its way,
// where a second exception would end the process.
void IntelMAPI::Uninitialize() {
  const NAL_STATUS status = NalExitOs();
  ModuleTools().Add(NalGetToolMessages());
  dbgprintf("NalExitOs status- %s\n", TextOf(status));
}

uint32_t IntelMAPI::GenerateAdpaterNode(_ADAPTER_LIST** list) const {
  if (CudlGenerateAdapterList(CUDL_SCAN_SUPPORTED, false, list) != NAL_SUCCESS) {
    dbgprintf(" Failed to generate AdapterList\n");
    return kNoNode;
  }
  const NetworkDevice& device = *GetNetworkDevice();
  for (u32 index = 0; index < CudlGetNumberOfAdaptersInList(*list); ++index) {
    const NAL_DEVICE_LOCATION& location = *CudlGetDeviceLocationStruct(CudlGetNthAdapter(*list, index));
    const int bus = NumberOf(device.GetBus());
    const int dev = NumberOf(device.GetDev());
    const int func = NumberOf(device.GetFunc());
    dbgprintf("CUDL Bus: %d, Device Bus: %d \n", location.Bus, bus);
    dbgprintf("CUDL Dev: %d, Device Dev: %d \n", location.Device(), dev);
    dbgprintf("CUDL Func: %d, Device Func: %d \n", location.Function(), func);
    // All three numbers must agree. Two ports of one card may share bus 3 and device 0 and differ
    // only in the function, 0 or 1.
    if (location.Bus == bus && static_cast<int>(location.Device()) == dev &&
        static_cast<int>(location.Function()) == func) {
      return index;
    }
  }
  return kNoNode;
}

// Finds the adapter's node, initialises it, then looks up and runs the test. `result` stays
// untouched, as the table has no LED or speed test.
void IntelMAPI::RunDiagnostics(unsigned short testId, unsigned short& /*result*/) {
  _ADAPTER_LIST* list = nullptr;
  // Set up before the list is built, so the list is freed on every way out, including a throw. The
  // capture by reference makes it see the pointer as it is at that time.
  const ScopeExit freeList([&] { CudlFreeAdapterList(&list); });
  const uint32_t index = GenerateAdpaterNode(&list);
  // Must come before CudlGetNthAdapter, as kNoNode is no index into the list.
  if (index == kNoNode) {
    dbgprintf(" Couldn't find the adapter\n");
    throw ZelError("Could not find network Adapter through IntelMAPI");
  }

  TestRun run{CudlGetNthAdapter(list, index)};
  if (const NAL_STATUS status = CudlInitializeAdapter(NAL_INIT_FULL, run.node); status != NAL_SUCCESS) {
    dbgprintf("Adpater couldn't initialize:- %s\n", TextOf(status));
    throw ZelError("Could not initialize Network Adapter through IntelMAPI", TextOf(status));
  }

  // The lookup follows the initialisation, so even an id without a row fails when the adapter
  // cannot be initialised.
  const IntelTest* test = FindTestRow(kTests, testId);
  if (test == nullptr) {
    dbgprintf("Unsupported IntelMAPI test \n");
    return;
  }
  if (const NAL_STATUS status = test->call(run); status != NAL_SUCCESS) {
    // The format comes from the table's constants; the status text fills its first %s and the
    // message its second.
    dbgprintf(test->failedTrace, TextOf(status), run.message);
    throw ZelError(test->failure, TextOf(status));
  }
  dbgprintf("%s", test->passedTrace);
}
