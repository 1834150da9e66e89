// Estimates the cable's length, and tunes the 82541's DSP and equaliser to it.
#include "intel/shared/e1000/82541_tuning.h"

#include "intel/shared/e1000/api.h"
#include "intel/shared/e1000/phy.h"
#include "intel/shared/e1000/steps.h"

using namespace e1000;

namespace {

// One register for each of the four wire pairs.
constexpr u32 kDspRegisters[] = {0x1171, 0x1271, 0x1471, 0x1871};
constexpr u16 kDspIndexMask = 0xC000;
constexpr u16 kDspIndexUntuned = 0x8000;
constexpr u32 kCableRegisters[] = {0x1172, 0x1272, 0x1472, 0x1872};
constexpr u32 kCableReadingMask = 0xFF80;

constexpr u32 kFfeRegister = 0x1F35;
constexpr u16 kFfeForShortCable = 0x0069;
constexpr u16 kFfeDefault = 0x002A;

constexpr u16 kLongCableMetres = 50;

struct CableStep {
  u32 last_reading;
  int metres;
};

constexpr CableStep kCableSteps[] = {{16, 5},  {23, 10},  {28, 20},   {35, 25},  {39, 30},
                                     {48, 40}, {55, 50},  {64, 60},   {70, 70},  {76, 80},
                                     {85, 90}, {99, 100}, {117, 110}, {127, 120}};

s32 SetDspIndex(e1000_hw* hw, u16 index) {
  for (u32 offset : kDspRegisters) E1000_TRY(ChangePhyBits(hw, offset, kDspIndexMask, index));
  return E1000_SUCCESS;
}

// Watches the idle errors for 20 ms, or for 100 ms once there is one.
s32 TuneFfeIfNoisy(e1000_hw* hw) {
  constexpr u32 kToleratedErrors = 5;
  u16 state = 0;
  E1000_TRY(e1000_read_phy_reg(hw, mii::GIGABIT_STATUS, &state));  // Clears the count.
  u32 errors = 0;
  for (u32 elapsed = 0; elapsed < (errors == 0 ? 20 : 100); ++elapsed) {
    Wait(1000_us);
    E1000_TRY(e1000_read_phy_reg(hw, mii::GIGABIT_STATUS, &state));
    errors += state & mii::kIdleErrorsMask;
    if (errors > kToleratedErrors) {
      hw->dev_spec._82541.ffe_config = FfeTuning::kActive;
      return e1000_write_phy_reg(hw, kFfeRegister, kFfeForShortCable);
    }
  }
  return E1000_SUCCESS;
}

s32 Tune(e1000_hw* hw) {
  auto& tuning = hw->dev_spec._82541;
  u16 speed = 0;
  u16 duplex = 0;
  E1000_TRY(E1000_EXPLAIN(e1000_get_speed_and_duplex(hw, &speed, &duplex),
                          "%s: Error getting link speed and duplex\n"));
  if (speed != 1000) return E1000_SUCCESS;
  E1000_TRY(hw->phy.ops.get_cable_length(hw));

  if (hw->phy.min_cable_length < kLongCableMetres) {
    return tuning.ffe_config == FfeTuning::kEnabled ? TuneFfeIfNoisy(hw) : E1000_SUCCESS;
  }
  if (tuning.dsp_config == DspTuning::kEnabled) {
    E1000_TRY(SetDspIndex(hw, 0));
    tuning.dsp_config = DspTuning::kActivated;
  }
  return E1000_SUCCESS;
}

// Runs `change` with the PHY held at gigabit speed, and restarts the negotiation after it.
template <typename Change>
s32 Retune(e1000_hw* hw, Change change) {
  constexpr u32 kGuardRegister = 0x2F5B;
  constexpr u16 kGuardWhileTuning = 0x0003;
  u16 saved = 0;
  E1000_TRY(e1000_read_phy_reg(hw, kGuardRegister, &saved));
  E1000_TRY(e1000_write_phy_reg(hw, kGuardRegister, kGuardWhileTuning));
  Wait(20_ms);
  E1000_TRY(e1000_write_phy_reg(hw, mii::CONTROL, mii::kSpeed1000 | mii::kFullDuplex));
  E1000_TRY(change());
  E1000_TRY(e1000_write_phy_reg(hw, mii::CONTROL,
                                mii::kSpeed100 | mii::kAutoneg | mii::kRestartAutoneg | mii::kFullDuplex));
  Wait(20_ms);
  return e1000_write_phy_reg(hw, kGuardRegister, saved);
}

s32 Untune(e1000_hw* hw) {
  auto& tuning = hw->dev_spec._82541;
  if (tuning.dsp_config == DspTuning::kActivated) {
    E1000_TRY(Retune(hw, [hw] { return SetDspIndex(hw, kDspIndexUntuned); }));
    tuning.dsp_config = DspTuning::kEnabled;
  }
  if (tuning.ffe_config == FfeTuning::kActive) {
    E1000_TRY(Retune(hw, [hw] { return e1000_write_phy_reg(hw, kFfeRegister, kFfeDefault); }));
    tuning.ffe_config = FfeTuning::kEnabled;
  }
  return E1000_SUCCESS;
}

}  // namespace

s32 e1000_get_cable_length_igp_82541(e1000_hw* hw) {
  constexpr u32 kOutOfRange = 127;
  constexpr u32 kShortCableSum = 200;
  constexpr int kTolerance = 10;
  u32 sum = 0;
  u32 lowest = kOutOfRange;
  for (u32 offset : kCableRegisters) {
    u16 value = 0;
    E1000_TRY(e1000_read_phy_reg(hw, offset, &value));
    const u32 reading = Field(value, kCableReadingMask);
    if (reading == 0 || reading >= kOutOfRange) return E1000_ERR_PHY;
    sum += reading;
    lowest = std::min(lowest, reading);
  }

  // On a short cable the lowest reading is left out.
  const u32 mean = sum < kShortCableSum ? (sum - lowest) / 3 : sum / 4;
  const int metres = std::find_if(std::begin(kCableSteps), std::end(kCableSteps), [mean](CableStep step) {
                       return mean <= step.last_reading;
                     })->metres;
  SetCableLength(hw, std::max(metres - kTolerance, 0), metres + kTolerance);
  return E1000_SUCCESS;
}

s32 e1000_config_dsp_after_link_change_82541(e1000_hw* hw, bool link_up) {
  return link_up ? Tune(hw) : Untune(hw);
}
