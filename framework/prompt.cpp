// The `diagPrompt` event, the reading of its answer, and the Super LED table.
#include "framework/prompt.h"

#include <utility>

#include "framework/naming.h"
#include "framework/testcomponent.h"
#include "platform/zelcommon/errors.h"
#include "platform/zelcommon/translate.h"

namespace {

constexpr struct {
  const char* caption;
  const char* image;
  const char* hotkey;
} kSuperLedRows[] = {
    {"Keyboard", "kbDevice.BMP", "k"},      {"Hard Drive", "HDSCSI.BMP", "h"},
    {"CDROM Drive", "cdrom.BMP", "c"},      {"Floppy Drive", "diskette.BMP", "f"},
    {"Tape Drive", "TAPE.BMP", "t"},        {"Zip Drive", "zipDrive.BMP", "z"},
    {"DVD Drive", "DVD.BMP", "v"},          {"Green Power LED", "PowerLed.BMP", "p"},
    {"Red Power LED", "PowerLed.BMP", "l"}, {"CDRW Drive", "CDRWM.BMP", "r"},
    {"DVDRW Drive", "DVD.BMP", "w"},        {"Combo Drive", "cdrom.BMP", "m"},
};

void AddOptions(XmlObject& event, const std::vector<std::string>& buttons, bool superLed) {
  const SuperLEDPrompt table;
  for (size_t i = 0; i < buttons.size(); ++i) {
    XmlObject option = XmlObject::WithTag(xmldef::option);
    option.SetAttribute(xmldef::caption, Translate(buttons[i]));
    if (superLed && i < table.hotkeys.size()) {
      option.SetAttribute(xmldef::hotkey, table.hotkeys[i]);
      option.SetAttribute(xmldef::image, table.images[i]);
    }
    event.AddObject(option);
  }
}

std::string ValueOf(const std::string& answerXml) {
  try {
    return XmlObject(answerXml).GetAttributeValue(xmldef::value);
  } catch (const ZelError&) {
    return "";
  }
}

}  // namespace

void Prompt::Set(std::string newTestName, std::string newDeviceName, std::string newTestCaption,
                 std::string newDeviceCaption, int newLoop, int newRecordNum, bool isSuperLedTest,
                 bool hasNoCaption) {
  testName = std::move(newTestName);
  deviceName = std::move(newDeviceName);
  testCaption = std::move(newTestCaption);
  deviceCaption = std::move(newDeviceCaption);
  loop = newLoop;
  recordNum = newRecordNum;
  superLedTest = isSuperLedTest;
  noCaption = hasNoCaption;
}

std::string Prompt::PromptUserText(const std::string& text, const std::vector<std::string>& choices,
                                   const std::string& type, const std::string& width,
                                   const std::string& height) {
  buttons = choices;

  XmlObject event = XmlObject::WithTag(xmldef::diagPrompt);
  event.SetAttribute(xmldef::test, testName);
  event.SetAttribute(xmldef::device, deviceName);
  event.SetAttribute(xmldef::type, type);
  event.SetAttribute(xmldef::width, width);
  event.SetAttribute(xmldef::height, height);
  event.SetAttribute(xmldef::loop, loop);
  event.SetAttribute(xmldef::recordNum, recordNum);
  if (superLedTest) event.SetAttribute(xmldef::titleCaption, Translate("Super LED Test"));
  if (noCaption) event.SetAttribute(xmldef::titleCaption, "  ");
  event.SetContent(text);
  AddOptions(event, buttons, superLedTest);

  WriteEventLog(Translate("Test Prompts User"),
                Label(deviceCaption, deviceName) + " - " + Label(testCaption, testName) + ";" + text);
  return ValueOf(GetPromptResponse(event.GetXmlString()));
}

void Prompt::WriteEventLog(const std::string& caption, const std::string& description) {
  if (pTestComponent != nullptr) pTestComponent->WriteEventLog(caption, description);
}

std::string Prompt::GetPromptResponse(const std::string& eventXml) {
  return pTestComponent ? pTestComponent->SendEventNotification(eventXml) : "";
}

void SuperLEDPrompt::getItems() {
  for (const auto& row : kSuperLedRows) {
    captions.push_back(Translate(row.caption));
    images.emplace_back(row.image);
    hotkeys.emplace_back(row.hotkey);
  }
}
