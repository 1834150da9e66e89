// The choice of a back-end, and the clean-up that each one needs.
#include "network/vendors/mapibasetest.h"

#include "framework/scopeexit.h"
#include "network/networkdevice.h"
#include "network/netxml.h"
#include "network/vendors/b57ldiag.h"
#include "network/vendors/bmapibackend.h"
#include "network/vendors/command.h"
#include "network/vendors/intelmapi.h"
#include "network/vendors/netxendiag.h"
#include "network/vendors/xdiag.h"
#include "platform/zelcommon/platform.h"
#include "platform/zelcommon/trace.h"
#include "platform/zelcommon/translate.h"

const ClassRegistrar<MAPIBaseTest> MAPIBaseTestClassRegistrar;

MAPIBaseTest::MAPIBaseTest(const std::string& testName, NetworkDevice* adapter, unsigned short testId,
                           const std::string& englishCaption, const std::string& englishDescription)
    : PersistentClass(testName, adapter), testId_(testId) {
  caption = Translate(englishCaption);
  description = Translate(englishDescription);
  interactive = quick = complete = singleThread = true;
}

void MAPIBaseTest::ReadAndWrite(ptstream& stream, direction dir, unsigned int /*version*/) {
  Test::ReadAndWrite(stream, dir, 0);
  Persist(stream, dir, testId_, reserved_);
}

NetworkDevice* MAPIBaseTest::GetNetworkDevice() const { return dynamic_cast<NetworkDevice*>(GetDevice()); }

bool MAPIBaseTest::DoRun(const XmlObject& /*command*/) {
  dbgprintf("Hello from MAPIBaseTest::DoRun()\n");
  const std::string manufacturer = GetNetworkDevice() != nullptr ? GetNetworkDevice()->GetManufacturer() : "";
  if (manufacturer == netxml::Broadcom) {
    RunBroadcomTest();
  } else if (manufacturer == netxml::Intel) {
    RunIntelTest();
  } else if (manufacturer == netxml::NetXen) {
    RunNetXenTest();
  } else {
    throw ZelError("This test is not supported for this device");
  }
  return true;
}

void MAPIBaseTest::RunBetweenHooks(NetMAPI& backEnd, unsigned short result) {
  BeginningOfTest(result);
  backEnd.RunDiagnostics(testId_, result);
  EndOfTest(result);
}

void MAPIBaseTest::RunBroadcomTest() {
  BMAPI backEnd(GetNetworkDevice());
  backEnd.Initialize();
  const ScopeExit uninitialize([&] { backEnd.Uninitialize(); });
  if (!kovIsFactory() || testId_ != kExternalLoopbackTest) {
    RunBetweenHooks(backEnd);
  } else if (backEnd.IsBCM57Family()) {
    RunB57ldiag(0);
  } else {
    RunXdiag(0);
  }
}

void MAPIBaseTest::RunIntelTest() {
  IntelMAPI backEnd(GetNetworkDevice());
  dbgprintf("Calling Intel Mgt API's\n");
  backEnd.Initialize();
  const ScopeExit uninitialize([&] { backEnd.Uninitialize(); });
  dbgprintf("IntelMAPI RunDiagnostics running..\n");
  RunBetweenHooks(backEnd);
}

// A program that the machine could not start leaves the verdict to the machine: what the back-end made of
// the missing answer says nothing of the adapter.
void MAPIBaseTest::RunNetXenTest() {
  dbgprintf("Calling NetXen Mgt API's\n");
  NetXenDiag backEnd(GetNetworkDevice());
  dbgprintf("NetXen RunDiagnostics running..\n");
  const StartRefusals refusals;
  try {
    RunBetweenHooks(backEnd);
  } catch (...) {
    refusals.ThrowIfAny();
    throw;
  }
  refusals.ThrowIfAny();
}

// Wherever the run fails, the adapter goes back to the operating system's driver. Without the
// diagnostic drivers' files the run ends before the swap, with the operating system's driver untouched.
// A start that the machine refused fails the run as the machine's, after the adapter is given back.
template <class BackEnd>
void MAPIBaseTest::RunOnDiagnosticDriver(unsigned short result) {
  BackEnd backEnd(GetNetworkDevice());
  BackEnd::RequireModuleFiles();
  const StartRefusals refusals;
  try {
    RunBetweenHooks(backEnd, result);
    refusals.ThrowIfAny();
  } catch (...) {
    backEnd.ResumeDriver();
    refusals.ThrowIfAny();
    throw;
  }
}

void MAPIBaseTest::RunXdiag(unsigned short result) {
  dbgprintf("Hello from MAPIBaseTest::RunXdiag()\n");
  RunOnDiagnosticDriver<Xdiag>(result);
}

void MAPIBaseTest::RunB57ldiag(unsigned short result) {
  dbgprintf("Hello from MAPIBaseTest::RunB57ldiag()\n");
  RunOnDiagnosticDriver<B57ldiag>(result);
}
