// One adapter on a machine of its own, open, with its model at hand.
#pragma once

#include <gmock/gmock.h>

#include <functional>
#include <stdexcept>

#include "tests/intel/support/selftest.h"

namespace inteltest {

template <typename Model>
class ModelBench {
 public:
  using Prepare = std::function<void(Model&)>;

  // Opens the machine's first adapter once `prepare` has had its model. Throws when that fails.
  ModelBench(const sim::MachineOptions& options, const Prepare& prepare, u32 initFlags = NAL_INIT_FULL)
      : machine(options),
        model(Prepared(machine.adapter<Model>(), prepare)),
        open(machine, AccessMode::kDriver, initFlags),
        handle(open.handle()) {
    if (open.status() != NAL_SUCCESS) throw std::runtime_error(Text(open.status()));
  }

  sim::Machine machine;
  Model& model;
  OpenAdapter open;
  NAL_ADAPTER_HANDLE handle;

 private:
  static Model& Prepared(Model& hardware, const Prepare& prepare) {
    if (prepare) prepare(hardware);
    return hardware;
  }
};

}  // namespace inteltest
