// The answers that the host has been given and has not released yet.
#include "framework/answerstack.h"

#include <algorithm>

#include "platform/zelcommon/text.h"

char* AnswerStack::Push(const std::string& answer) {
  const std::lock_guard lock(mutex_);
  answers_.push_back({std::unique_ptr<char[]>(stringdup(answer)), std::this_thread::get_id()});
  return answers_.back().text.get();
}

void AnswerStack::Pop() {
  const std::lock_guard lock(mutex_);
  if (answers_.empty()) return;
  auto newest = std::find_if(answers_.rbegin(), answers_.rend(), [](const Answer& answer) {
    return answer.thread == std::this_thread::get_id();
  });
  if (newest == answers_.rend()) newest = answers_.rbegin();
  answers_.erase(std::prev(newest.base()));
}
