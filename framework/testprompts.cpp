// The ways in which a test asks the operator.
#include <cstdlib>

#include "framework/concurrentprompt.h"
#include "framework/device.h"
#include "framework/naming.h"
#include "framework/test.h"
#include "platform/zelcommon/text.h"
#include "platform/zelcommon/translate.h"

std::string Test::PromptUserText(const std::string& text, const std::vector<std::string>& buttons,
                                 const std::string& type, const std::string& width,
                                 const std::string& height) {
  if (!interactive) throw ZelError("Invalid Prompt: test is not interactive");

  std::string shown = text;
  if (currentTry > 1) shown += strprintf(" (%s #%d)", Translate("try").c_str(), currentTry);
  prompt->Set(name, device ? device->GetName() : "no device name", Label(*this),
              device ? device->GetCaption() : "no device caption", loop, recordNum, superLedTest, noCaption);

  SetStatus(xmldef::waitingForPrompt);
  std::string answer = prompt->PromptUserText(shown, buttons, type, width, height);
  SetStatus(xmldef::running);
  return answer;
}

int Test::PromptUser(const std::string& text, const std::vector<std::string>& buttons,
                     const std::string& type, const std::string& width, const std::string& height) {
  return std::atoi(PromptUserText(text, buttons, type, width, height).c_str());
}

int Test::PromptUser(const std::string& text, const std::string& first, const std::string& second,
                     const std::string& third, const std::string& fourth) {
  std::vector<std::string> buttons = {first};
  for (const std::string* button : {&second, &third, &fourth}) {
    if (!button->empty()) buttons.push_back(*button);
  }
  return PromptUser(text, buttons, kPromptType, kPromptWidth, kPromptHeight);
}

ConcurrentPrompt* Test::ConcurrentPromptUser(const std::string& text, const std::vector<std::string>& buttons,
                                             const std::string& type, const std::string& width,
                                             const std::string& height) {
  concurrentPrompts.push_back(std::make_unique<ConcurrentPrompt>(this, text, buttons, type, width, height));
  concurrentPrompts.back()->start();
  return concurrentPrompts.back().get();
}

ConcurrentPrompt* Test::startSuperLEDPrompt() {
  return ConcurrentPromptUser(Translate("Select the device that its LED is blinking"),
                              SuperLEDPrompt().captions, kPromptType, kPromptWidth, kPromptHeight);
}

std::string Test::SuperLEDResponseString(const ConcurrentPrompt* answered) {
  const SuperLEDPrompt table;
  const auto row = static_cast<size_t>(answered->GetResult());
  return row < table.captions.size() ? table.captions[row] : "";
}

void Test::SwitchPrompt(Prompt* replacement) {
  if (replacement == prompt.get()) return;
  prompt.reset(replacement ? replacement : new Prompt);
}
