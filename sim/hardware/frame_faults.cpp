// The standard frame faults.
#include "sim/hardware/frame_faults.h"

namespace sim {

// Sends each frame through an optional tamper function, chosen here from the configuration; when
// both faults are set, dropping wins.
FrameFaults::FrameFaults(const AdapterConfig& config) {
  if (config.Has(Fault::kDropFrames)) {
    tamper_ = [](u64, std::vector<u8>&) { return false; };
  } else if (config.Has(Fault::kCorruptFrames)) {
    tamper_ = [](u64, std::vector<u8>& frame) {
      if (!frame.empty()) frame[frame.size() / 2] ^= 0x10;
      return true;
    };
  }
}

bool FrameFaults::Pass(std::vector<u8>& frame) {
  // Counted before tampering, so lost frames use up numbers too.
  const u64 number = frame_count_++;
  return !tamper_ || tamper_(number, frame);
}

}  // namespace sim
