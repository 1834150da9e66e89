// One module-3 adapter on a machine of its own, seen from both sides.
#pragma once

#include "intel/adapters/module3/ixgbe_i.h"
#include "sim/models/ten_gigabit/ten_gigabit_adapter.h"
#include "tests/intel/support/bench.h"

namespace module3test {

namespace model = sim::ten_gigabit;
using inteltest::kPassed;
using inteltest::SelfTest;
using inteltest::Text;
using Model = model::TenGigabitAdapter;
using Preparation = std::function<void(Model&)>;

inline const std::string k82598 = "8086:10c6";
inline const std::string k82598Revision0 = "8086:10c6,rev=0";
inline const std::string k82598Copper = "8086:10c8";
inline const std::string k82598Sfp = "8086:10f1";
inline const std::string k82599 = "8086:10f8";
inline const std::string k82599Copper = "8086:10fa";
inline const std::string k82599Sfp = "8086:10fb";
inline const std::string k82599Prototype = "8086:f0c4";
inline const std::string kX540 = "8086:f0c2";
inline const std::string kVirtualFunction = "8086:10ed";

// When it goes, the test fails if software still holds a semaphore.
class Bench : public inteltest::ModelBench<Model> {
 public:
  explicit Bench(const std::string& description, const Preparation& prepare = {})
      : ModelBench({.adapters = {description}}, prepare) {}
  ~Bench() { EXPECT_FALSE(hardware.HoldsSemaphore()); }

  void Reset() { ASSERT_EQ(Text(NalResetAdapter(adapter)), kPassed); }

  // Returns the state of the link afterwards.
  NAL_LINK_STATE SetLoopback(u32 mode) {
    NAL_LINK_SETTINGS settings = adapter->LinkSettings;
    settings.LoopbackMode = mode;
    NAL_LINK_STATE state;
    EXPECT_EQ(Text(NalResetLink(adapter, &settings, &state)), kPassed);
    return state;
  }

  Model& hardware = ModelBench::model;
  _ADAPTER_LIST* node = open.node();
  NAL_ADAPTER_HANDLE adapter = handle;
  ixgbe_hw* hw = ixgbe::Hw(handle);
};

}  // namespace module3test
