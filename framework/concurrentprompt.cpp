// A question asked on a thread of its own, while the test goes on.
#include "framework/concurrentprompt.h"

#include <utility>

#include "framework/test.h"

ConcurrentPrompt::ConcurrentPrompt(Test* asker, std::string question, std::vector<std::string> choices,
                                   std::string promptType, std::string promptWidth, std::string promptHeight)
    : test(asker),
      text(std::move(question)),
      buttons(std::move(choices)),
      type(std::move(promptType)),
      width(std::move(promptWidth)),
      height(std::move(promptHeight)) {}

void ConcurrentPrompt::run() { result = test->PromptUser(text, buttons, type, width, height); }
