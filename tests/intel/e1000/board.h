// A gigabit adapter on a simulated machine, opened so that a test can call its controller code.
#pragma once

#include <functional>
#include <string>

#include "intel/adapters/module0/i8254x_i.h"
#include "intel/shared/e1000/access.h"
#include "intel/shared/e1000/api.h"
#include "intel/shared/e1000/phy_registers.h"
#include "sim/models/gigabit/gigabit_adapter.h"
#include "tests/intel/support/bench.h"

namespace e1000test {

using sim::gigabit::Cable;
using sim::gigabit::GigabitAdapter;

// A scan finds a card's later ports only behind its first.
inline sim::MachineOptions MachineWith(const std::string& device) {
  sim::MachineOptions options{{"8086:" + device}};
  if (device.find("pci=01:00.") != std::string::npos)
    options.adapters.push_back("8086:" + device.substr(0, 4) + ",pci=01:00.0");
  return options;
}

// `device` is the device ID, and any keys after it. `prepare` sees the model before it is opened.
template <typename Model>
class BasicBoard : public inteltest::ModelBench<Model> {
 public:
  explicit BasicBoard(const std::string& device, const std::function<void(Model&)>& prepare = {})
      : inteltest::ModelBench<Model>(MachineWith(device), prepare) {}

  // Resets and initialises the controller, which sets its link up.
  void Start() {
    ASSERT_EQ(e1000_reset_hw(hw), E1000_SUCCESS);
    ASSERT_EQ(e1000_init_hw(hw), E1000_SUCCESS);
  }

  s32 CheckLink() {
    hw->mac.get_link_status = true;
    return e1000_check_for_link(hw);
  }

  e1000_hw* hw = i8254x::Hw(this->handle);
};

using Board = BasicBoard<GigabitAdapter>;

// A PHY register by its offset, page * 32 + number.
inline u16 Peek(GigabitAdapter& model, u32 offset) { return model.phy().Peek(offset / 32, offset % 32); }
inline void Stick(GigabitAdapter& model, u32 offset, u16 mask, u16 value) {
  model.phy().StickBits({offset / 32, offset % 32, mask, value});
}

// Names a row of a table of tests after its adapter.
template <typename Row>
std::string RowName(const testing::TestParamInfo<Row>& info) {
  return std::string(info.param.device, 4) + "_" + std::to_string(info.index);
}

}  // namespace e1000test

// Makes a test of each row of an array of structures that have a `device`.
#define ROW_TEST(Suite, Name, rows)                                                                 \
  class Suite : public testing::TestWithParam<std::decay_t<decltype(rows[0])>> {};                  \
  INSTANTIATE_TEST_SUITE_P(, Suite, testing::ValuesIn(rows), e1000test::RowName<Suite::ParamType>); \
  TEST_P(Suite, Name)
