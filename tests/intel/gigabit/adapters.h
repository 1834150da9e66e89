// The gigabit adapters that the tables of self-tests run on.
#pragma once

#include "sim/models/gigabit/gigabit_adapter.h"
#include "tests/intel/support/selftest.h"

namespace gigabittest {

using Adapters = std::vector<std::string>;

// One device of each of the 25 controller types, oldest first. All are copper but the 82542.
inline const Adapters kEachType = {"8086:1000", "8086:1004", "8086:1008", "8086:100e", "8086:100f",
                                   "8086:1026", "8086:1010", "8086:1079", "8086:1013", "8086:1076",
                                   "8086:1019", "8086:1075", "8086:105e", "8086:107d", "8086:108b",
                                   "8086:10d3", "8086:150c", "8086:1096", "8086:1049", "8086:10bd",
                                   "8086:10de", "8086:10ea", "8086:10a7", "8086:10c9", "8086:150e"};

// The IFE PHY, the 82578 and a PHY behind SGMII.
inline const Adapters kOtherPhys = {"8086:104c", "8086:10ef", "8086:1511"};

// Fibre and SerDes devices, one for each way of bringing the link up or of looping it.
inline const Adapters kFibre = {"8086:1001", "8086:1011", "8086:1028", "8086:105f",
                                "8086:1060", "8086:1098", "8086:10a9", "8086:10c9,media=fibre",
                                "8086:150f"};

template <typename Row, typename... Lists>
std::vector<Row> Join(std::vector<Row> rows, const Lists&... lists) {
  (rows.insert(rows.end(), lists.begin(), lists.end()), ...);
  return rows;
}

inline sim::gigabit::GigabitAdapter& ModelOf(sim::Machine& machine) {
  return machine.adapter<sim::gigabit::GigabitAdapter>();
}

}  // namespace gigabittest
