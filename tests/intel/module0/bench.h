// One simulated gigabit adapter, open, with its model at hand.
#pragma once

#include <string>

#include "intel/adapters/module0/i8254x_i.h"
#include "sim/models/gigabit/gigabit_adapter.h"
#include "tests/intel/support/bench.h"

using Model = sim::gigabit::GigabitAdapter;
using inteltest::SelfTest;
using inteltest::Text;

struct Bench : inteltest::ModelBench<Model> {
  // `device` is what follows "8086:".
  explicit Bench(const std::string& device, const Prepare& prepare = {}, u32 initFlags = NAL_INIT_FULL)
      : ModelBench({.adapters = {"8086:" + device}}, prepare, initFlags) {}

  u32 Read(u32 offset) const { return _NalReadMacReg(handle, offset); }
};
