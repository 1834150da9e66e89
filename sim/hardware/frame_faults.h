// What a faulty data path does to the frames that pass through it.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "sim/adapter_config.h"

namespace sim {

class FrameFaults {
 public:
  // May change the frame; returns false to lose it. Frames are numbered from 0.
  using Tamper = std::function<bool(u64 number, std::vector<u8>& frame)>;

  // `corrupt-frames` flips a bit in the middle of every frame and `drop-frames` loses every frame.
  explicit FrameFaults(const AdapterConfig& config);

  void set_tamper(Tamper tamper) { tamper_ = std::move(tamper); }
  u64 frame_count() const { return frame_count_; }

  // Passes a frame (without its check sequence) through; false when it is lost.
  bool Pass(std::vector<u8>& frame);

 private:
  Tamper tamper_;
  u64 frame_count_ = 0;
};

}  // namespace sim
