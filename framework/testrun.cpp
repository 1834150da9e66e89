// One run of a test: its tries, and the states that it can end in.
#include <cctype>
#include <cstdlib>

#include "framework/device.h"
#include "framework/failure.h"
#include "framework/scopeexit.h"
#include "framework/test.h"
#include "platform/zelcommon/platform.h"
#include "platform/zelcommon/trace.h"
#include "platform/zelcommon/translate.h"
#include "platform/zelcommon/xmldef.h"

namespace {

int NumberAttribute(const XmlObject& command, const char* name) {
  return std::atoi(command.GetAttributeValue(name).c_str());
}

// Read wide, so that a huge number cannot wrap into the allowed range.
long long RequestedRetries(const XmlObject& command) {
  const std::string text = command.GetAttributeValue(xmldef::retries);
  const bool isNumber = !text.empty() && std::isdigit(static_cast<unsigned char>(text.front()));
  return isNumber ? std::strtoll(text.c_str(), nullptr, 10) : Test::kDefaultRetries;
}

}  // namespace

std::string Test::Run(XmlObject& command) {
  operationCaption.clear();
  superLedTest = command.GetAttributeValue(xmldef::superLedTest, "0") != "0";
  errorObject = XmlObject();
  if (device == nullptr) throw ZelError("Device not found");
  if (IsBlocked()) return Block();

  if (LocksDevice()) device->SetBusyFlag(true);
  const ScopeExit releaseDevice([this] {
    if (LocksDevice()) device->SetBusyFlag(false);
  });
  loop = NumberAttribute(command, xmldef::loop);
  recordNum = NumberAttribute(command, xmldef::recordNum);
  Begin();

  try {
    return RunSteps(command);
  } catch (const FrontendError& error) {
    SetErrorObject(BlameFrontEnd(error));
  } catch (const ZelError& error) {
    SetErrorObject(BlameStep(error, device, name));
  } catch (...) {
    return HandleError(ThrownText().value_or(""));
  }
  return Fail();
}

std::string Test::RunSteps(XmlObject& command) {
  const long long requested = romTest ? 0 : RequestedRetries(command);
  if (requested > kMostRetries) throw FrontendError(Translate(kParameterOutOfRange), "");
  retries = static_cast<int>(requested);

  timer.Start();
  DoSetup(command);
  cpu = 0;
  dbgprintf("%s\n", command.GetXmlString().c_str());
  SetParameters();
  parameters.Parse(command);

  const bool passed = RunTries(command);
  DoCleanup(command);
  if (canceled) return Abort();
  return passed ? Pass() : Fail();
}

bool Test::RunTries(XmlObject& command) {
  bool passed = false;
  for (int retry = 0; retry <= retries && !passed; ++retry) {
    currentTry = retry + 1;
    command.SetAttribute(xmldef::currentTry, currentTry);
    ClearOutput();
    if (canceled) break;
    try {
      passed = DoRun(command);
      RecordCpu();
    } catch (const ZelError& error) {
      RecordCpu();
      // As a plain ZelError: what goes wrong in a try is the test's failure, never the host's.
      if (retry == retries) throw ZelError(error);
    }
  }
  return passed;
}

// A try may have pinned the thread to one CPU; that is undone here.
void Test::RecordCpu() {
  cpu = kovGetCurrentCPU();
  dbgprintf("current test running on CPU %d\n", cpu);
  kovSetTaskAffinity(kovGetCpuAvailMask());
}

bool Test::DirectDoRun(const XmlObject& command) {
  SetParameters();
  parameters.Parse(command);
  return DoRun(command);
}

void Test::Begin() {
  SetStatus(xmldef::running);
  SetProgress(0, 100);
}

std::string Test::Block() {
  SetStatus(xmldef::blocked);
  SetProgress(0, 100);
  ClearOutput();
  return GetTestResult().GetXmlString();
}

std::string Test::Abort() {
  SetStatus(xmldef::canceled);
  return GetTestResult().GetXmlString();
}

std::string Test::Pass() {
  SetStatus(xmldef::passed);
  SetProgress(100, 100);
  return GetTestResult().GetXmlString();
}

std::string Test::Fail() {
  SetStatus(xmldef::failed);
  SetProgress(100, 100);
  XmlObject result = GetTestResult();
  if (result.FindFirstMatch(xmldef::error) == nullptr) {
    result.AddObject(ToElement(ZelError("Missing Error Description")));
  }
  return result.GetXmlString();
}

std::string Test::HandleError(const std::string& message) {
  SetErrorObject(InternalError(DescribeStep(device, name) + ", " + message));
  return Fail();
}

void Test::SetErrorObject(const ZelError& error) {
  errorObject = ToElement(error);
  std::string text;
  for (const std::string& part : {device ? device->GetDescription() : "", errorObject.GetContent()}) {
    if (!part.empty()) text += part + ", ";
  }
  errorObject.SetContent(text + Translate("Ran on CPU ") + std::to_string(cpu));
}
