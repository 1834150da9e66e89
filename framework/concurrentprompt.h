// A question asked on a thread of its own, while the test goes on.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "framework/thread.h"

class Test;

// The host's callback is called from that thread. Until the prompt has finished, its test must
// neither ask another question nor end its run.
class ConcurrentPrompt : public Thread {
 public:
  ConcurrentPrompt(Test* asker, std::string question, std::vector<std::string> choices,
                   std::string promptType, std::string promptWidth, std::string promptHeight);

  // Waits for the operator's answer, if the question is still open.
  ~ConcurrentPrompt() override { WaitForEnd(); }

  void run() override;

  // The index of the chosen button; 0 until IsFinished.
  int GetResult() const { return result; }

 private:
  std::atomic<int> result = 0;
  Test* test;
  std::string text;
  std::vector<std::string> buttons;
  std::string type;
  std::string width;
  std::string height;
};
