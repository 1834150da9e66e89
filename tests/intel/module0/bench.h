// One simulated gigabit adapter, open, with its model at hand.
#pragma once

#include <gmock/gmock.h>

#include <functional>
#include <string>

#include "intel/adapters/module0/i8254x_i.h"
#include "sim/models/gigabit/gigabit_adapter.h"
#include "tests/intel/support/selftest.h"

using Model = sim::gigabit::GigabitAdapter;
using inteltest::SelfTest;
using inteltest::Text;

struct Bench {
  using Prepare = std::function<void(Model&)>;

  // `device` is what follows "8086:"; `prepare` runs before the adapter is opened.
  explicit Bench(const std::string& device, const Prepare& prepare = {}, u32 initFlags = NAL_INIT_FULL)
      : machine({"8086:" + device}),
        model(Prepared(machine.adapter<Model>(), prepare)),
        open(machine, inteltest::AccessMode::kDriver, initFlags),
        handle(open.handle()) {
    EXPECT_EQ(Text(open.status()), "Success");
  }

  static Model& Prepared(Model& model, const Prepare& prepare) {
    if (prepare) prepare(model);
    return model;
  }

  u32 Read(u32 offset) const { return _NalReadMacReg(handle, offset); }

  sim::Machine machine;
  Model& model;
  inteltest::OpenAdapter open;
  NAL_ADAPTER_HANDLE handle;
};
