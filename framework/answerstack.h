// The answers that the host has been given and has not released yet.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Last in, first out; safe to share between threads.
class AnswerStack {
 public:
  // Keeps a copy of the answer and returns it.
  char* Push(const std::string& answer);

  // Releases the calling thread's newest answer, so that a thread that cancels a test cannot pull the
  // result from under the thread that ran it. A thread that holds none releases the newest of all.
  void Pop();

 private:
  struct Answer {
    std::unique_ptr<char[]> text;
    std::thread::id thread;
  };

  std::mutex mutex_;
  std::vector<Answer> answers_;
};
