// The 82599's mailboxes, with the virtual functions' side left to a test.
#pragma once

#include <optional>
#include <vector>

#include "sim/hardware/register_file.h"

namespace sim::ten_gigabit {

class Mailboxes {
 public:
  explicit Mailboxes(RegisterFile& registers);
  Mailboxes(const Mailboxes&) = delete;
  Mailboxes& operator=(const Mailboxes&) = delete;

  // What a virtual function does.
  void Send(u32 vf, const std::vector<u32>& words);
  void Reset(u32 vf);
  // From now on every message is acknowledged and answered with these words.
  void AnswerWith(std::vector<u32> words) { answer_ = std::move(words); }
  // The physical function gets this mailbox's lock no more.
  void HoldLock(u32 vf);

  // The first words of the physical function's last message.
  std::vector<u32> LastMessage(size_t words) const { return {message_.data(), message_.data() + words}; }

 private:
  void Deliver(u32 vf);

  RegisterFile& registers_;
  std::vector<u32> message_;
  std::optional<std::vector<u32>> answer_;
};

}  // namespace sim::ten_gigabit
