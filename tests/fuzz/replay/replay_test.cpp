// Gives each fuzz target its seeds, among them every input that once showed a fault.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/zelcommon/files.h"
#include "tests/fuzz/targets/target.h"

namespace fuzz {

// Runs each file in a target's corpus folder through one instance of that target, as a separate
// test for each row of kTargets. PrintTo writes the row's name, which also becomes the name of the
// test.
void PrintTo(const TargetRow& row, std::ostream* out) { *out << row.name; }

namespace {

class FuzzSeeds : public testing::TestWithParam<TargetRow> {};

TEST_P(FuzzSeeds, BreakNothing) {
  const std::string folder = std::string(CORPUS_DIR "/") + GetParam().name + "/";
  std::vector<std::pair<std::string, std::string>> seeds;
  for (const std::string& name : ListDirectory(folder))
    seeds.emplace_back(name, ReadWholeFile(folder + name).value());

  const std::unique_ptr<Target> target = GetParam().make();
  int accepted = 0;
  // An exception fails the test under the seed's file name, and the remaining seeds still run.
  // Accepted inputs add one each.
  for (const auto& [name, input] : seeds) EXPECT_NO_THROW(accepted += target->Run(input)) << name;
  EXPECT_GT(accepted, 0) << "no seed gets past the first checks, so exploring would find little";
}

INSTANTIATE_TEST_SUITE_P(, FuzzSeeds, testing::ValuesIn(kTargets), testing::PrintToStringParamName());

}  // namespace
}  // namespace fuzz
