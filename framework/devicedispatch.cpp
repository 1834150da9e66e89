// A device's tests and diagnoses: adding, finding and running them.
#include <algorithm>

#include "framework/device.h"
#include "framework/diagnosis.h"
#include "framework/failure.h"
#include "framework/naming.h"
#include "framework/test.h"
#include "framework/testcomponent.h"
#include "platform/zelcommon/timing.h"
#include "platform/zelcommon/translate.h"

namespace {

// The search goes front to back and compares names exactly, case included. The list keeps
// ownership, so the pointer is good only until that entry is replaced or the device goes.
template <class T>
T* FindNamed(const std::vector<std::unique_ptr<T>>& list, const std::string& name) {
  for (const auto& entry : list) {
    if (entry->GetName() == name) return entry.get();
  }
  return nullptr;
}

// An object that the list holds already stays where it is: taking it a second time would delete it twice.
template <class T>
void ReplaceNamesake(std::vector<std::unique_ptr<T>>& list, T* added) {
  if (std::ranges::any_of(list, [&](const auto& entry) { return entry.get() == added; })) return;
  // Ownership starts only after the check above, since an early return would otherwise delete an
  // object that the list still holds. From here on, a throw frees the new object.
  std::unique_ptr<T> owned(added);
  // The newcomer goes to the end and not into the old place: adding a new b to a, b, c gives a, c,
  // b. Pointers to the old b dangle afterwards.
  std::erase_if(list, [&](const auto& entry) { return entry->GetName() == added->GetName(); });
  list.push_back(std::move(owned));
}

std::string TestName(const XmlObject& command) { return command.GetAttributeValue(xmldef::test); }

ZelError TestNotFound(const XmlObject& command) { return ZelError("Test not found", TestName(command)); }

void SendDiagnosisProgress(const std::string& deviceName, size_t done, size_t of) {
  if (pTestComponent == nullptr) return;
  XmlObject event = XmlObject::WithTag(xmldef::diagUpdate);
  event.SetAttribute(xmldef::device, deviceName);
  // The division drops the fraction, so three diagnoses report 33, 66 and 100. The count must not
  // be zero; the loop in RunDiagnosis calls this only with at least one diagnosis in the list.
  event.SetAttribute(xmldef::percentComplete, static_cast<int>(done * 100 / of));
  pTestComponent->SendEventNotification(event.GetXmlString());
}

}  // namespace

void Device::AddTest(Test* test) {
  if (test == nullptr) return;
  ReplaceNamesake(tests, test);
  // The device owns the test by now, so it must not be deleted by the caller if this throws.
  // Adding a test that is held already runs this again.
  test->SetParameters();
}

void Device::AddTestAndId(Test* test, XmlObject& deviceXml) {
  AddTest(test);
  // The entry is taken after AddTest, so it is made once SetParameters has run.
  deviceXml.AddObject(XmlObject::ReadBack(test->CatalogEntry()));
}

void Device::AddDiagnosis(Diagnosis* diagnosis) {
  if (diagnosis != nullptr) ReplaceNamesake(diagnoses, diagnosis);
}

Test* Device::FindTest(const std::string& testName) const { return FindNamed(tests, testName); }

Diagnosis* Device::FindDiagnosis(const std::string& diagnosisName) const {
  return FindNamed(diagnoses, diagnosisName);
}

void Device::CancelTest(const XmlObject& command) {
  Test* test = FindTest(TestName(command));
  if (test == nullptr) throw TestNotFound(command);
  test->Cancel();
}

std::string Device::RunTest(XmlObject& command) {
  Test* test = FindTest(TestName(command));
  if (test == nullptr) throw BlameFrontEnd(TestNotFound(command));

  // Before the start is told: a cancel that the host sends while it hears of it is this run's. A blocked
  // run leaves the flag, as it leaves the rest of the test's state.
  if (!test->IsBlocked()) test->ForgetCancel();
  // The text is made before the run, so the start and end events carry the same subject even if
  // the test changes its labels.
  const std::string subject = Label(*this) + " - " + Label(*test);
  WriteEventLog(Translate("Test Started"), subject);
  Initialize();
  std::string resultXml = test->Run(command);
  Uninitialize();

  // The result is parsed only to get the state and content for the event log; the host receives
  // the test's text unchanged.
  const XmlObject result(resultXml);
  WriteEventLog(Translate("Test") + " " + Translate(result.GetAttributeValue(xmldef::currentState)),
                subject + ";" + result.GetContent());
  return resultXml;
}

std::string Device::RunDiagnosis(XmlObject& command) {
  const std::string deviceLabel = Label(*this);
  XmlObject report = XmlObject::WithTag("diagnosisResult");
  report.SetAttribute(xmldef::device, name);
  report.SetAttribute(xmldef::caption, TranslateWith("Device Diagnosis for %s", deviceLabel));

  const TickTimer timer;
  // Starting from true means that a device without diagnoses passes.
  bool allPassed = true;
  bool anyUnavailable = false;
  size_t done = 0;
  // A diagnosis must not add another to this device while it runs, as that would invalidate the
  // iteration.
  for (const auto& diagnosis : diagnoses) {
    const std::string subject = deviceLabel + " - " + Label(*diagnosis);
    WriteEventLog(Translate("Diagnosis Started"), subject);

    // A diagnosis whose body throws comes back as a failed result, so the remaining ones still
    // run.
    const XmlObject result = diagnosis->Run(command);
    const std::string state = result.GetAttributeValue(xmldef::currentState);
    // Any state but passed counts against the verdict, including one that the body never set.
    allPassed = allPassed && state == xmldef::passed;
    anyUnavailable = anyUnavailable || state == xmldef::unavailable;
    // Only the child elements move into the joint report; a diagnosis's own attributes, such as
    // its state and test time, are left behind.
    for (const XmlObject& finding : result.Objects()) report.AddObject(finding);

    WriteEventLog(Translate("Diagnosis Finished"), subject);
    SendDiagnosisProgress(name, ++done, diagnoses.size());
  }

  const char* verdict = allPassed ? xmldef::passed : xmldef::failed;
  // Unavailable outranks failed: the states passed, failed and unavailable together give
  // unavailable, in whatever order they came.
  report.SetAttribute(xmldef::currentState, anyUnavailable ? xmldef::unavailable : verdict);
  report.SetAttribute(xmldef::testTime, GetElapsedTimeString(timer.GetElapsedSeconds()));
  return report.GetXmlString();
}
