// A question to the operator, asked through the host's callback.
#pragma once

#include <string>
#include <vector>

// The look of every ordinary prompt.
inline constexpr char kPromptType[] = "button";
inline constexpr char kPromptWidth[] = "500";
inline constexpr char kPromptHeight[] = "200";

// Every test owns one, and fills it in before each question.
class Prompt {
 public:
  virtual ~Prompt() = default;

  void Set(std::string newTestName, std::string newDeviceName, std::string newTestCaption,
           std::string newDeviceCaption, int newLoop, int newRecordNum, bool isSuperLedTest,
           bool hasNoCaption);

  // Waits for as long as the host does. Returns the `value` of its answer: the index of the chosen
  // button, or the empty text when the answer is missing or malformed.
  std::string PromptUserText(const std::string& text, const std::vector<std::string>& choices,
                             const std::string& type, const std::string& width, const std::string& height);

  // The two ways to the host. Without a component they do nothing.
  virtual void WriteEventLog(const std::string& caption, const std::string& description);
  virtual std::string GetPromptResponse(const std::string& eventXml);

 private:
  std::string testName;
  std::string deviceName;
  std::string testCaption;
  std::string deviceCaption;
  int loop = 0;
  int recordNum = 0;
  bool superLedTest = false;  // The options carry the hotkeys and images of the Super LED table.
  bool noCaption = false;     // The title is blank.
  std::vector<std::string> buttons;
};

// The devices whose LEDs an operator can be asked to tell apart, as three parallel lists.
class SuperLEDPrompt {
 public:
  SuperLEDPrompt() { getItems(); }

  std::vector<std::string> captions;  // Translated.
  std::vector<std::string> images;
  std::vector<std::string> hotkeys;

 private:
  void getItems();
};
