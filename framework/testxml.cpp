// A test's XML: its catalog entry, its progress events and its result.
#include "framework/device.h"
#include "framework/naming.h"
#include "framework/test.h"
#include "framework/testcomponent.h"
#include "platform/zelcommon/translate.h"
#include "platform/zelcommon/xmldef.h"

namespace {

constexpr struct {
  const char* attribute;
  bool TestFlags::*flag;
} kCatalogFlags[] = {
    {xmldef::interactive, &TestFlags::interactive},
    {xmldef::requiresMedia, &TestFlags::requiresMedia},
    {xmldef::requiresEquipment, &TestFlags::requiresEquipment},
    {xmldef::quick, &TestFlags::quick},
    {xmldef::complete, &TestFlags::complete},
    {xmldef::requiresWindow, &TestFlags::requiresWindow},
    {xmldef::localOnly, &TestFlags::localOnly},
    {xmldef::singleThread, &TestFlags::singleThread},
    {xmldef::destructive, &TestFlags::destructive},
    {xmldef::romTest, &TestFlags::romTest},
    {xmldef::fieldtest, &TestFlags::fieldtest},
};

XmlObject RetriesParameter() {
  XmlObject element = DescribedElement(xmldef::parameter, xmldef::retries, Translate("Retries"),
                                       Translate("Number of retries if test fails"));
  element.SetAttribute(xmldef::type, xmldef::int_x);
  element.SetAttribute(xmldef::min, 0);
  element.SetAttribute(xmldef::max, Test::kMostRetries);
  element.SetAttribute(xmldef::defaultValue, Test::kDefaultRetries);
  return element;
}

}  // namespace

XmlObject Test::CatalogEntry() const {
  XmlObject element = DescribedElement(xmldef::test, name, caption, description);
  const TestFlags& flags = *this;
  for (const auto& row : kCatalogFlags) element.SetAttribute(row.attribute, flags.*row.flag ? "1" : "0");
  if (runMeNow) element.SetAttribute(xmldef::runMeNow, "1");
  if (disableUITime > 0) element.SetAttribute(xmldef::disableUITime, disableUITime);
  if (!unavailable.empty()) element.SetAttribute(xmldef::unavailable, unavailable);
  if (!romTest) element.AddObject(RetriesParameter());
  element.AddObject(parameters.ToXml());
  return element;
}

XmlObject Test::CreateEventObject(const std::string& tag) const {
  XmlObject element = XmlObject::WithTag(tag);
  if (device != nullptr) element.SetAttribute(xmldef::device, device->GetName());
  element.SetAttribute(xmldef::test, name);
  element.SetAttribute(xmldef::percentComplete, percentComplete);
  element.SetAttribute(xmldef::currentState, GetStatus());
  element.SetAttribute(xmldef::loop, GetLoop());
  element.SetAttribute(xmldef::recordNum, GetRecordNum());
  element.SetAttribute(xmldef::OperationCaption, operationCaption);
  return element;
}

XmlObject Test::GetTestResult() {
  XmlObject text = XmlObject::WithTag(xmldef::output);
  text.SetContent(output.str());
  ClearOutput();

  XmlObject result = CreateEventObject(xmldef::testResult);
  result.AddObject(text);
  result.SetAttribute(xmldef::testTime, GetElapsedTimeString(timer.GetElapsedSeconds()));
  if (errorObject.GetTag() == xmldef::error) result.AddObject(errorObject);
  return result;
}

void Test::SetProgress(unsigned int done, unsigned int of) {
  percentComplete = of == 0 ? 100 : static_cast<int>(done * 100 / of);
  SendUpdate();
}

void Test::SetOperationCaption(const std::string& text) {
  operationCaption = text;
  SendUpdate();
}

void Test::SendUpdate() const {
  if (pTestComponent == nullptr) return;
  pTestComponent->SendEventNotification(CreateEventObject(xmldef::diagUpdate).GetXmlString());
}
